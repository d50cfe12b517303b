#pragma once
// Reading a whole package in tests. Kept apart from test_support.h: it links the engine's
// package reader, whose log object would open "debug.log" in every test program using it.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// The members of a package in index order, (name, bytes), as the engine's reader reads them
// (names folded to lower case). When the reader refuses the package or a member, the current
// test fails and what could be read is returned.
std::vector<std::pair<std::string, std::string>> readPackageMembers(
    const std::filesystem::path& path);

}  // namespace testing_support
