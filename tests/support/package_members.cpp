/*
 * Reads every member of a package file through the engine's reader into (name, bytes) pairs,
 * failing the current test for a refused package or an unreadable member.
 */
#include "tests/support/package_members.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "engine/package_file.h"

namespace testing_support {

std::vector<std::pair<std::string, std::string>> readPackageMembers(
    const std::filesystem::path& path) {
    std::vector<std::pair<std::string, std::string>> members;
    kzt::PackageFile package;
    // The reader takes the file name and its directory separately, the directory ending in a
    // slash.
    const std::string directory = path.parent_path().string() + "/";
    if (!package.open(path.filename().string().c_str(), directory.c_str())) {
        ADD_FAILURE() << "the package reader refuses " << path;
        return members;
    }
    for (int32_t i = 0; i < package.count(); ++i) {
        uint8_t* data = nullptr;
        const int32_t size = package.readData(i, &data, true);
        // A size of zero or less counts as failure, so an empty member is reported as unreadable.
        if (size <= 0) {
            ADD_FAILURE() << "cannot read member " << package.entry(i).name << " of " << path;
        } else {
            members.emplace_back(
                package.entry(i).name,
                std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)));
        }
        // Freed whether or not the read succeeded; free on a null pointer does nothing.
        std::free(data);
    }
    return members;
}

}  // namespace testing_support
