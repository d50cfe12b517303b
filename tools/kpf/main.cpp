// kpf: lists, extracts, packs and verifies package files.
//
// Reading goes through the engine's own reader, so kpf accepts and refuses exactly what the
// game does. The reader reports its reasons to "debug.log" in the working directory; kpf reads
// the lines it added there and shows them on standard error.

#include <CLI/CLI.hpp>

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
#include <vector>

#include "engine/debug_log.h"
#include "engine/package_file.h"
#include "platform/files/cp1252.h"
#include "platform/files/paths.h"
#include "tools/common/file_io.h"
#include "tools/common/package_writer.h"

namespace fs = std::filesystem;

namespace tools {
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

int pack(const std::string& output, const std::vector<std::string>& files) {
    std::vector<PackageMember> members;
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
        PackageMember member{name, {}};
        if (!readWholeFile(file, &member.bytes)) return kFailure;
        members.push_back(std::move(member));
    }
    std::string error;
    if (!writePackage(output, members, &error)) {
        std::cerr << "kpf: " << error << "\n";
        return kFailure;
    }
    return 0;
}

// ---- list ----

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

// A member name that is safe to use as a file name inside the target directory.
bool safeFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool extractMember(kzt::PackageFile& reader, const std::string& package, int32_t index,
                   const fs::path& directory) {
    const kzt::PackageEntry& entry = reader.entry(index);
    const std::string name = memberName(entry);
    if (!safeFileName(name)) {
        std::cerr << "kpf: " << package << ": member " << index << " has the name \"" << name
                  << "\", which is not a plain file name; not extracted\n";
        return false;
    }
    std::string bytes;
    // The reader refuses to read an empty member; its file is simply empty.
    if (entry.size > 0) {
        const ReaderLog log;
        uint8_t* buffer = nullptr;
        const int32_t size = reader.readData(index, &buffer, true);
        if (size != entry.size || buffer == nullptr) {
            std::free(buffer);
            reportReaderFailure(log, package, "member " + name + " could not be read");
            return false;
        }
        bytes.assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
        std::free(buffer);
    }
    const fs::path target = directory / name;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "kpf: cannot write " << target.string() << ": " << std::strerror(errno)
                  << "\n";
        return false;
    }
    return true;
}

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

    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        std::cerr << "kpf: cannot create directory " << directory << ": " << ec.message() << "\n";
        return kFailure;
    }
    for (int32_t index : indices) {
        if (!extractMember(reader, package, index, directory)) ok = false;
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

}  // namespace
}  // namespace tools

int main(int argc, char** argv) {
    const kzt::DebugLog log;  // the reader's reasons go to debug.log while kpf runs
    CLI::App app{
        "kpf: lists, extracts, packs and verifies KZT package files (.kpf, .map).\n"
        "Packages are read with the game's own reader, which reports its reasons in\n"
        "debug.log in the working directory; kpf shows them on standard error.",
        "kpf"};
    app.require_subcommand(1);

    std::string package;
    std::string output;
    std::vector<std::string> files;
    std::vector<std::string> members;
    std::string directory = ".";

    CLI::App* pack = app.add_subcommand(
        "pack", "Pack FILES into the package OUT; each member is named after its file.");
    pack->add_option("OUT", output, "the package to write (replaced if it exists)")->required();
    pack->add_option("FILES", files, "the files to pack, in member order")->required();

    CLI::App* list =
        app.add_subcommand("list", "List the members of PKG: name, size and data offset.");
    list->add_option("PKG", package, "the package")->required();

    CLI::App* extract = app.add_subcommand(
        "extract",
        "Extract members of PKG (all of them when none is named) into files.\n"
        "Names are looked up ignoring A-Z case; files get the names the game sees\n"
        "(A-Z in lower case).");
    extract->add_option("PKG", package, "the package")->required();
    extract->add_option("MEMBER", members, "members to extract");
    extract->add_option("-C,--directory", directory,
                        "directory to write into (created if missing; default: .)");

    CLI::App* verify = app.add_subcommand(
        "verify",
        "Check PKG's header, index and length as the game does and read every member;\n"
        "exits with status 1 and the reader's reason when the package is refused.");
    verify->add_option("PKG", package, "the package")->required();

    CLI11_PARSE(app, argc, argv);

    if (*pack) return tools::pack(output, files);
    if (*list) return tools::list(package);
    if (*extract) return tools::extract(package, members, directory);
    return tools::verify(package);
}
