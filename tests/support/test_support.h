#pragma once
// Helpers for the tests: reading what the engine wrote to "debug.log", and scratch files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The whole content of a file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Writes `bytes` to `path`, creating parent directories.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// Opens the test program's log (once), then remembers the length of "debug.log"; lines() returns
// the lines written since then, without their CR LF ends, converted to UTF-8 so tests compare with
// our sources.
class LogCapture {
  public:
    LogCapture();
    std::vector<std::string> lines() const;
    // True when some line written since construction equals `line` exactly.
    bool contains(std::string_view line) const;

  private:
    size_t start_;
};

// A fresh directory under the system's temporary directory, removed with its content on
// destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Changes the working directory for the lifetime of the object.
class ScopedWorkingDirectory {
  public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& dir);
    ~ScopedWorkingDirectory();

  private:
    std::filesystem::path previous_;
};

}  // namespace testing_support
