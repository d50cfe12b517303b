#pragma once
// Running a built tool from a test: its exit status and what it wrote, and reading the
// members of a package it made.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tool_run {

struct Result {
    int status = -1;  // exit code; -1 when the tool did not exit normally
    std::string out, err;
};

struct Options {
    // Where the tool runs; empty: the test's working directory.
    std::filesystem::path workingDirectory;
    // When positive, the largest file the tool may write, in bytes: a write beyond it fails
    // with EFBIG, as on a full disk.
    long fileSizeLimit = 0;
};

// Runs `program` with `args` (passed as they are, no shell involved).
Result run(const std::string& program, const std::vector<std::string>& args,
           const Options& options = {});

// Opens `path` with the engine's package reader (so it passes the reader's checks) and
// returns its members by name; fails the current test and returns nothing otherwise.
std::map<std::string, std::string> readPackage(const std::filesystem::path& path);

}  // namespace tool_run
