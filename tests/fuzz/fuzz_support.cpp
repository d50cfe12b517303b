/*
 * Gives fuzz targets a per-process scratch directory and a debug log of bounded size. The
 * directory is made on first use by a function-local static, so its destructor removes it with all
 * its content at process exit. writeScratchFile creates files there and aborts on any failure.
 * keepLogSmall keeps one DebugLog alive across runs and recreates it once debug.log passes the
 * limit.
 */
#include "tests/fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "engine/debug_log.h"

namespace fuzz {

namespace {

// 4 << 20 is 4 MiB.
constexpr std::uintmax_t kLogLimit = 4u << 20;  // bytes

class ScratchDirectory {
  public:
    ScratchDirectory() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base ? base : "/tmp") + "/fuzz.XXXXXX";
        // mkdtemp rewrites the XXXXXX in pattern's own buffer, so the created name is read back
        // from pattern. Without the directory no target can run, hence the abort.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("fuzz: cannot make a scratch directory");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchDirectory() {
        // Removal errors go into the error_code overload instead of throwing from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& scratchDirectory() {
    static const ScratchDirectory directory;
    return directory.path();
}

std::filesystem::path writeScratchFile(std::string_view name, std::string_view bytes) {
    const std::filesystem::path path = scratchDirectory() / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // fclose is checked too, since buffered bytes may only fail to reach the file at close. A
    // short write also aborts.
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::perror("fuzz: cannot write a scratch file");
        std::abort();
    }
    return path;
}

void keepLogSmall() {
    // The engine's log is one shared file, opened (truncated) by the first DebugLog
    // constructed and closed by the first one destroyed.
    static std::optional<kzt::DebugLog> log;
    std::error_code ec;
    // A failed file_size sets ec and falls through, as does a size of 4 MiB or more. The old log
    // is reset before emplace, so the shared file is closed first and then reopened truncated.
    if (log && std::filesystem::file_size("debug.log", ec) < kLogLimit && !ec) return;
    log.reset();
    log.emplace();
}

}  // namespace fuzz
