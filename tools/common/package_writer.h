#pragma once
// Writes package files in the engine's format: the tools' side of engine/package_file.h.

#include <string>
#include <vector>

namespace tools {

struct PackageMember {
    std::string name;   // file name without directory, at most 127 bytes
    std::string bytes;  // the member's data
};

// The whole package as bytes. Refuses (returns false with `error` set to a message naming the
// reason) what the format cannot hold: a name over 127 bytes or empty, no members, an index
// that puts the data area beyond offset 65,535, sizes that overflow 32 bits.
bool buildPackage(const std::vector<PackageMember>& members, std::string* bytes,
                  std::string* error);

// Builds the package and writes it to `path` through a temporary file renamed into place, so
// a failed write leaves no partial package. False with `error` naming the file and reason.
bool writePackage(const std::string& path, const std::vector<PackageMember>& members,
                  std::string* error);

}  // namespace tools
