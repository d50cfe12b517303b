// kpf's commands: list, extract, pack and verify package files.
//
// Reading goes through the engine's own reader, so kpf accepts and refuses exactly what the
// game does. The reader reports its reasons to "debug.log" in the working directory; kpf reads
// the lines it added there and shows them on standard error.

#include "tools/kpf/kpf_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/package_file.h"
#include "platform/files/cp1252.h"
#include "platform/files/paths.h"
#include "tools/common/file_io.h"
#include "tools/common/package_writer.h"

namespace fs = std::filesystem;

namespace kpf {
namespace {

constexpr int kFailure = 1;

// Reads the warnings that the engine's reader writes to the log, from the point this object
// was made.
class ReaderLog {
  public:
    ReaderLog() : path_(platform::resolvePath(".\\debug.log")), start_(length()) {}

    // The warnings written since construction, in UTF-8 for the terminal. The log holds
    // Windows-1252 text, but `keepAsIs` (the package path as typed, already in the terminal's
    // encoding) passed through the reader unchanged, so it is left as it is.
    std::vector<std::string> warnings(const std::string& keepAsIs) const {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(start_));
        std::vector<std::string> found;
        std::string line;
        const std::string prefix = ">WARNING: ";
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind(prefix, 0) != 0) continue;
            found.push_back(toTerminal(line.substr(prefix.size()), keepAsIs));
        }
        return found;
    }

  private:
    uintmax_t length() const {
        std::error_code ec;
        const uintmax_t size = fs::file_size(path_, ec);
        return ec ? 0 : size;
    }

    static std::string toTerminal(const std::string& line, const std::string& keepAsIs) {
        if (keepAsIs.empty()) return platform::cp1252ToUtf8(line);
        std::string out;
        size_t pos = 0;
        for (size_t at; (at = line.find(keepAsIs, pos)) != std::string::npos;
             pos = at + keepAsIs.size()) {
            out += platform::cp1252ToUtf8(line.substr(pos, at - pos)) + keepAsIs;
        }
        return out + platform::cp1252ToUtf8(line.substr(pos));
    }

    std::string path_;
    uintmax_t start_;
};

// Prints the reader's reasons for a failure, or says that they could not be found.
void reportReaderFailure(const ReaderLog& log, const std::string& package,
                         const std::string& what) {
    const std::vector<std::string> reasons = log.warnings(package);
    if (reasons.empty()) {
        std::cerr << "kpf: " << package << ": " << what
                  << " (the reader's reason could not be read from debug.log)\n";
        return;
    }
    for (const std::string& reason : reasons) {
        std::cerr << "kpf: " << package << ": " << reason << "\n";
    }
}

// Opens `package` with the engine's reader; on failure prints the reader's reason.
bool openPackage(kzt::PackageFile& reader, const std::string& package) {
    const ReaderLog log;
    if (reader.open(package.c_str(), "")) return true;
    reportReaderFailure(log, package, "not a valid package");
    return false;
}

std::string memberName(const kzt::PackageEntry& entry) {
    return platform::cp1252ToUtf8(entry.name);
}

// ---- pack ----

// Reads a file to pack; false after saying why not.
bool readWholeFile(const std::string& path, std::string* bytes) {
    std::string error;
    if (tools::readFileBytes(path, bytes, &error)) return true;
    std::cerr << "kpf: cannot read " << error << "\n";
    return false;
}

}  // namespace

int pack(const std::string& output, const std::vector<std::string>& files) {
    std::vector<tools::PackageMember> members;
    std::map<std::string, std::string> seen;  // folded stored name -> the file that gave it
    for (const std::string& file : files) {
        const std::string base = fs::path(file).filename().string();
        // Member names are Windows-1252, as the game's texts are.
        const std::string name = platform::utf8ToCp1252(base);
        if (base.empty() || platform::cp1252ToUtf8(name) != base) {
            std::cerr << "kpf: cannot pack " << file
                      << ": its name cannot be written in the Windows-1252 code page\n";
            return kFailure;
        }
        const auto [it, fresh] = seen.emplace(kzt::foldName(name), file);
        if (!fresh) {
            std::cerr << "kpf: cannot pack " << file << ": " << it->second
                      << " gives the same member name (names ignore A-Z case)\n";
            return kFailure;
        }
        tools::PackageMember member{name, {}};
        if (!readWholeFile(file, &member.bytes)) return kFailure;
        members.push_back(std::move(member));
    }
    std::string error;
    if (!tools::writePackage(output, members, &error)) {
        std::cerr << "kpf: " << error << "\n";
        return kFailure;
    }
    return 0;
}

// ---- list ----

namespace {

// Characters of UTF-8 text, for lining up columns on the terminal.
size_t columns(const std::string& utf8) {
    size_t n = 0;
    for (char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string padded(const std::string& utf8, size_t width) {
    return utf8 + std::string(width - std::min(width, columns(utf8)), ' ');
}

}  // namespace

int list(const std::string& package) {
    kzt::PackageFile reader;
    if (!openPackage(reader, package)) return kFailure;
    size_t width = 4;
    for (int32_t i = 0; i < reader.count(); ++i) {
        width = std::max(width, columns(memberName(reader.entry(i))));
    }
    std::printf("%s %10s %10s\n", padded("NAME", width).c_str(), "SIZE", "OFFSET");
    for (int32_t i = 0; i < reader.count(); ++i) {
        const kzt::PackageEntry& entry = reader.entry(i);
        std::printf("%s %10d %10d\n", padded(memberName(entry), width).c_str(), entry.size,
                    entry.offset);
    }
    return 0;
}

// ---- extract ----

namespace {

// A member name that is safe to use as a file name inside the target directory.
bool safeFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// An open directory, closed on destruction; invalid (-1) when opening failed.
class DirectoryFd {
  public:
    explicit DirectoryFd(int fd) : fd_(fd) {}
    ~DirectoryFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    DirectoryFd(const DirectoryFd&) = delete;
    DirectoryFd& operator=(const DirectoryFd&) = delete;
    DirectoryFd(DirectoryFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    DirectoryFd& operator=(DirectoryFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }

  private:
    int fd_;
};

bool isSymbolicLink(int directoryFd, const std::string& name) {
    struct stat status {};
    return ::fstatat(directoryFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(status.st_mode);
}

// Opens `directory` one component at a time, creating the missing ones, without following a
// symbolic link anywhere on the way. Invalid after saying why on standard error.
DirectoryFd openTargetDirectory(const std::string& directory) {
    const fs::path path(directory);
    DirectoryFd current(::open(path.is_absolute() ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) {
        std::cerr << "kpf: cannot open the directory to extract into: " << std::strerror(errno)
                  << "\n";
        return current;
    }
    fs::path walked = path.root_path();
    for (const fs::path& component : path.relative_path()) {
        const std::string name = component.string();
        if (name.empty() || name == ".") continue;
        walked /= component;
        constexpr mode_t kNewDirectoryMode = 0777;  // narrowed by the umask
        if (::mkdirat(current.get(), name.c_str(), kNewDirectoryMode) != 0 && errno != EEXIST) {
            std::cerr << "kpf: cannot create directory " << walked.string() << ": "
                      << std::strerror(errno) << "\n";
            return DirectoryFd(-1);
        }
        DirectoryFd next(
            ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            const int openErrno = errno;
            if (isSymbolicLink(current.get(), name)) {
                std::cerr << "kpf: cannot extract into " << directory << ": " << walked.string()
                          << " is a symbolic link, which kpf does not follow\n";
            } else {
                std::cerr << "kpf: cannot open directory " << walked.string() << ": "
                          << std::strerror(openErrno) << "\n";
            }
            return DirectoryFd(-1);
        }
        current = std::move(next);
    }
    return current;
}

// The member's bytes; false after saying why. The reader refuses to read an empty member;
// its file is simply empty.
bool readMember(kzt::PackageFile& reader, const std::string& package, int32_t index,
                std::string* bytes) {
    const kzt::PackageEntry& entry = reader.entry(index);
    bytes->clear();
    if (entry.size == 0) return true;
    const ReaderLog log;
    uint8_t* buffer = nullptr;
    const int32_t size = reader.readData(index, &buffer, true);
    if (size != entry.size || buffer == nullptr) {
        std::free(buffer);
        reportReaderFailure(log, package, "member " + memberName(entry) + " could not be read");
        return false;
    }
    bytes->assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    std::free(buffer);
    return true;
}

// Writes member `index` into the open directory `directoryFd` (shown as `directory`) through
// a temporary file renamed into place, so a failed write leaves no partial file; a symbolic
// link at the member's name is refused, not followed.
bool extractMember(kzt::PackageFile& reader, const std::string& package, int32_t index,
                   int directoryFd, const std::string& directory) {
    const std::string name = memberName(reader.entry(index));
    if (!safeFileName(name)) {
        std::cerr << "kpf: " << package << ": member " << index << " has the name \"" << name
                  << "\", which is not a plain file name; not extracted\n";
        return false;
    }
    const std::string target = (fs::path(directory) / name).string();
    if (isSymbolicLink(directoryFd, name)) {
        std::cerr << "kpf: " << package << ": member \"" << name << "\" not extracted: " << target
                  << " is a symbolic link, which kpf does not follow\n";
        return false;
    }
    std::string bytes;
    if (!readMember(reader, package, index, &bytes)) return false;
    tools::ReplaceFailure failure{};
    if (!tools::replaceFileAt(directoryFd, name, bytes, &failure)) {
        std::cerr << "kpf: " << package << ": member \"" << name << "\" not extracted: " << target
                  << ": " << failure.step << ": " << std::strerror(failure.errorNumber) << "\n";
        return false;
    }
    return true;
}

}  // namespace

int extract(const std::string& package, const std::vector<std::string>& wanted,
            const std::string& directory) {
    kzt::PackageFile reader;
    if (!openPackage(reader, package)) return kFailure;

    std::vector<int32_t> indices;
    bool ok = true;
    if (wanted.empty()) {
        // Of several members with one name only the first counts: it is the one the game reads.
        std::map<std::string, int32_t> first;
        for (int32_t i = 0; i < reader.count(); ++i) {
            const auto [it, fresh] = first.emplace(reader.entry(i).name, i);
            if (fresh) {
                indices.push_back(i);
            } else {
                std::cerr << "kpf: " << package << ": member " << i << " \""
                          << memberName(reader.entry(i)) << "\" has the name of member "
                          << it->second << ", which is the one extracted\n";
            }
        }
    } else {
        for (const std::string& name : wanted) {
            const int32_t index = reader.findIndex(platform::utf8ToCp1252(name).c_str(), false);
            if (index < 0) {
                std::cerr << "kpf: " << package << ": no member named \"" << name << "\"\n";
                ok = false;
            } else {
                indices.push_back(index);
            }
        }
    }

    const DirectoryFd target = openTargetDirectory(directory);
    if (!target.valid()) return kFailure;
    for (int32_t index : indices) {
        if (!extractMember(reader, package, index, target.get(), directory)) ok = false;
    }
    return ok ? 0 : kFailure;
}

// ---- verify ----

int verify(const std::string& package) {
    kzt::PackageFile reader;
    if (!openPackage(reader, package)) return kFailure;
    int64_t bytes = 0;
    std::map<std::string, int32_t> first;
    for (int32_t i = 0; i < reader.count(); ++i) {
        const kzt::PackageEntry& entry = reader.entry(i);
        const auto [it, fresh] = first.emplace(entry.name, i);
        if (!fresh) {
            std::cout << "note: member " << i << " \"" << memberName(entry)
                      << "\" is hidden by member " << it->second << " of the same name\n";
        }
        if (entry.size == 0) {
            std::cout << "note: member " << i << " \"" << memberName(entry)
                      << "\" is empty; the game treats it as missing\n";
            continue;
        }
        const ReaderLog log;
        uint8_t* buffer = nullptr;
        const int32_t size = reader.readData(i, &buffer, true);
        std::free(buffer);
        if (size != entry.size) {
            reportReaderFailure(log, package, "member " + memberName(entry) + " could not be read");
            return kFailure;
        }
        bytes += size;
    }
    std::cout << package << ": ok, " << reader.count() << " member"
              << (reader.count() == 1 ? "" : "s") << ", " << bytes << " bytes of data\n";
    return 0;
}

}  // namespace kpf
