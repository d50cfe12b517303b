#include "tests/tools/tool_run.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "engine/package_file.h"
#include "tests/support/test_support.h"

namespace tool_run {

namespace {

std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

Result run(const std::string& program, const std::vector<std::string>& args) {
    testing_support::TempDir capture;
    std::string command = quote(program);
    for (const std::string& arg : args) command += " " + quote(arg);
    command += " >" + quote((capture / "out").string()) + " 2>" + quote((capture / "err").string());
    const int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = testing_support::readFile(capture / "out");
    r.err = testing_support::readFile(capture / "err");
    return r;
}

std::map<std::string, std::string> readPackage(const std::filesystem::path& path) {
    std::map<std::string, std::string> members;
    kzt::PackageFile package;
    const std::string directory = path.parent_path().string() + "/";
    if (!package.open(path.filename().string().c_str(), directory.c_str())) {
        ADD_FAILURE() << "the package reader refuses " << path;
        return members;
    }
    for (int32_t i = 0; i < package.count(); ++i) {
        uint8_t* data = nullptr;
        const int32_t size = package.readData(i, &data, true);
        EXPECT_GT(size, 0) << package.entry(i).name;
        if (size > 0) {
            members[package.entry(i).name] =
                std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
        }
        std::free(data);
    }
    return members;
}

}  // namespace tool_run
