/*
 * Writes the new content to a temporary file named after the target plus the process id, then
 * renames it over the target. Every failure records the step and its errno and removes the
 * temporary file.
 */
#include "tools/common/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tools {

bool replaceFile(const std::string& path, const std::string& bytes, ReplaceFailure* failure) {
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        *failure = {"cannot create", errno};
        return false;
    }
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    // Saved now because fclose may change errno before it is reported.
    const int writeErrno = errno;
    if (std::fclose(file) != 0 || !written) {
        *failure = {"write failed", written ? errno : writeErrno};
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        *failure = {"cannot rename into place", errno};
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace tools
