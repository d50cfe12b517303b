/*
 * Test helpers: raw file reading and writing, capture of lines appended to the shared debug.log,
 * uniquely named temporary directories, and a working-directory switch that is undone on
 * destruction.
 */
#include "tests/support/test_support.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "engine/debug_log.h"
#include "platform/files/cp1252.h"

namespace testing_support {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// The test program's own log: opened in the working directory by the first capture, kept open
// until the program ends, as the game keeps its log open while it runs.
size_t openLogLength() {
    // The function-local static builds the log once, at the first LogCapture, and keeps it until
    // exit; the length read after it is the capture's starting offset.
    static const kzt::DebugLog log;
    return readFile("debug.log").size();
}

}  // namespace

LogCapture::LogCapture() : start_(openLogLength()) {}

std::vector<std::string> LogCapture::lines() const {
    const std::string all = readFile("debug.log");
    std::vector<std::string> result;
    // Clamped so that a log shorter than at capture time yields no lines instead of an
    // out-of-range substr.
    size_t pos = std::min(start_, all.size());
    while (pos < all.size()) {
        size_t end = all.find("\r\n", pos);
        if (end == std::string::npos) end = all.size();
        // A last line without CR LF is still returned whole; pos then passes the end and the loop
        // stops.
        result.push_back(platform::cp1252ToUtf8(all.substr(pos, end - pos)));
        pos = end + 2;
    }
    return result;
}

bool LogCapture::contains(std::string_view line) const {
    for (const std::string& l : lines()) {
        if (l == line) return true;
    }
    return false;
}

TempDir::TempDir() {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    // Retries with another random suffix until the name is unused; the process id keeps concurrent
    // test programs apart.
    do {
        path_ =
            base / ("shellcast-test-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
    } while (std::filesystem::exists(path_));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
    std::filesystem::current_path(previous_);
}

}  // namespace testing_support
