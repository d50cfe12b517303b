/*
 * Reads whole files and replaces files in one step. replaceFile opens the target's directory and
 * hands it to replaceFileAt, which writes a new file beside the target and renames it over the
 * target within that directory. writeFileAtomically turns a failure into a message made of the
 * path, the step and the system's error text.
 */
#include "tools/common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tools {

namespace {

// Writes all of `bytes` to `fd`, retrying interrupted and partial writes; false with errno set.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried, and a partial write just advances `done`.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool replaceFileAt(int directoryFd, const std::string& name, const std::string& bytes,
                   ReplaceFailure* failure) {
    const std::string temporary = name + ".tmp" + std::to_string(::getpid());
    constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as for any new file
    // O_EXCL fails rather than reuse an existing file with the temporary name, and O_NOFOLLOW
    // refuses a symbolic link there.
    const int fd = ::openat(directoryFd, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
        *failure = {"cannot create", errno};
        return false;
    }
    const bool written = writeAll(fd, bytes);
    // Saved before close, which may change errno.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        *failure = {"write failed", written ? errno : writeErrno};
        ::unlinkat(directoryFd, temporary.c_str(), 0);
        return false;
    }
    if (::renameat(directoryFd, temporary.c_str(), directoryFd, name.c_str()) != 0) {
        *failure = {"cannot rename into place", errno};
        ::unlinkat(directoryFd, temporary.c_str(), 0);
        return false;
    }
    return true;
}

bool replaceFile(const std::string& path, const std::string& bytes, ReplaceFailure* failure) {
    const std::filesystem::path target(path);
    // A bare name such as "out.kpf" is taken relative to ".".
    const std::filesystem::path parent = target.has_parent_path() ? target.parent_path() : ".";
    const int directoryFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that cannot be opened is reported as the create step.
    if (directoryFd < 0) {
        *failure = {"cannot create", errno};
        return false;
    }
    const bool replaced = replaceFileAt(directoryFd, target.filename().string(), bytes, failure);
    ::close(directoryFd);
    return replaced;
}

bool readFileBytes(const std::string& path, std::string* bytes, std::string* error) {
    std::error_code ec;
    // The error_code overload does not throw, and if the check itself fails, fopen reports the
    // problem.
    if (std::filesystem::is_directory(path, ec)) {
        *error = path + ": is a directory";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    // Cleared only once the file is open, so a failed open leaves `bytes` as it was. After a read
    // error it holds what was read.
    bytes->clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        *error = path + ": read error";
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
    ReplaceFailure failure{};
    if (replaceFile(path, bytes, &failure)) return true;
    *error = path + ": " + failure.step + ": " + std::strerror(failure.errorNumber);
    return false;
}

}  // namespace tools
