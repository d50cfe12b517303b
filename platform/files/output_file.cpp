/*
 * Writes a file whole or not at all. The bytes go to a temporary file whose name carries the
 * process id, and that file is renamed over the target only after the write, flush and close all
 * succeed. Any failure removes the temporary file and reports the reason through fail.
 */
#include "platform/files/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// `error` must not be null; the function always returns false, so callers can return its result
// directly.
bool fail(const std::string& path, const char* step, int errorNumber, std::string* error) {
    *error = path + ": " + step + ": " + std::strerror(errorNumber);
    return false;
}

}  // namespace

bool writeOutputFile(const std::string& path, std::string_view bytes, std::string* error) {
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return fail(path, "cannot create", errno, error);
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    // Saved before fclose, which can change errno; when the write itself succeeded, the close's
    // own errno is reported instead.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        const int reason = written ? errno : writeErrno;
        std::remove(temporary.c_str());
        return fail(path, "write failed", reason, error);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int reason = errno;
        std::remove(temporary.c_str());
        return fail(path, "cannot rename into place", reason, error);
    }
    return true;
}

}  // namespace platform
