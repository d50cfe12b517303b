/*
 * Serialises package members into the engine's package layout in memory and writes the result
 * through replaceFile. buildPackage checks every limit of the format before it writes a byte, then
 * emits the header, an index of sizes and names, and the members' data in index order.
 * writePackage adds only the file step, and prefixes each failure with the path.
 */
#include "tools/common/package_writer.h"

#include <cstdint>
#include <cstring>

#include "tools/common/file_io.h"

namespace tools {

namespace {

constexpr char kMagic[] = "[KZTPKGFILE]";
constexpr char kVersion = 100;  // version 1.0
// 12 magic bytes, one version byte, a 32-bit member count and a 16-bit data offset.
constexpr size_t kHeaderSize = 19;
constexpr size_t kMaxNameLength = 127;
constexpr size_t kMaxDataOffset = 65535;  // the header's 16-bit field

// Least significant byte first: 0x12345678 becomes 78 56 34 12.
void putLe32(std::string& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(v >> shift));
}

void putLe16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

bool buildPackage(const std::vector<PackageMember>& members, std::string* bytes,
                  std::string* error) {
    if (members.empty()) {
        *error = "a package needs at least one member";
        return false;
    }
    // The data area starts right after the index; the reader takes every member's offset from
    // it, so both it and the end of the file must fit the format's integers.
    uint64_t dataOffset = kHeaderSize;
    uint64_t total = 0;
    for (const PackageMember& m : members) {
        if (m.name.empty()) {
            *error = "a member needs a name";
            return false;
        }
        if (m.name.size() > kMaxNameLength) {
            *error = "member name \"" + m.name + "\" is " + std::to_string(m.name.size()) +
                     " bytes long; names hold at most 127 bytes";
            return false;
        }
        if (m.name.find_first_of("/\\") != std::string::npos) {
            *error = "member name \"" + m.name + "\" must not contain a directory part";
            return false;
        }
        // Each index entry is a 32-bit size, a one-byte name length and the name. For a map
        // package, 15 tile names of 6 bytes take 165 bytes, fundo.tga takes 14 and mask.raw 13, so
        // the data starts at 19 + 192 = 211.
        dataOffset += 5 + m.name.size();
        total += m.bytes.size();
    }
    if (dataOffset > kMaxDataOffset) {
        *error = "the index of " + std::to_string(members.size()) +
                 " members puts the data at offset " + std::to_string(dataOffset) +
                 ", beyond the format's limit of 65535";
        return false;
    }
    if (dataOffset + total > static_cast<uint64_t>(INT32_MAX)) {
        *error = "the members' sizes (" + std::to_string(total) +
                 " bytes) overflow the format's 32-bit offsets";
        return false;
    }

    std::string out;
    out.reserve(static_cast<size_t>(dataOffset + total));
    // The 12 characters of the magic, without the string's terminating NUL.
    out.append(kMagic, 12);
    out.push_back(kVersion);
    putLe32(out, static_cast<uint32_t>(members.size()));
    putLe16(out, static_cast<uint16_t>(dataOffset));
    for (const PackageMember& m : members) {
        putLe32(out, static_cast<uint32_t>(m.bytes.size()));
        out.push_back(static_cast<char>(m.name.size()));
        out += m.name;
    }
    // No offset is stored for each member, so the data must follow in exactly the order of the
    // index.
    for (const PackageMember& m : members) out += m.bytes;
    *bytes = std::move(out);
    return true;
}

bool writePackage(const std::string& path, const std::vector<PackageMember>& members,
                  std::string* error) {
    std::string bytes;
    std::string reason;
    if (!buildPackage(members, &bytes, &reason)) {
        *error = "cannot write " + path + ": " + reason;
        return false;
    }

    ReplaceFailure failure{};
    // The message carries the system's error text for the step that failed.
    if (!replaceFile(path, bytes, &failure)) {
        *error = "cannot write " + path + ": " + std::strerror(failure.errorNumber);
        return false;
    }
    return true;
}

}  // namespace tools
