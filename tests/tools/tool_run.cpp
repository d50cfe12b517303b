#include "tests/tools/tool_run.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "engine/package_file.h"
#include "tests/support/package_members.h"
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
    const auto members = testing_support::readPackageMembers(path);
    return {members.begin(), members.end()};
}

}  // namespace tool_run
