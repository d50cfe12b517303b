#pragma once
// kpf's commands, each returning the process's exit status (0, or 1 after saying why on
// standard error).

#include <string>
#include <vector>

namespace kpf {

// Packs `files` into the package `output`; each member is named after its file.
int pack(const std::string& output, const std::vector<std::string>& files);
// Prints the members of `package`: name, size and data offset.
int list(const std::string& package);
// Writes the members named in `wanted` (all when empty) into files in `directory`, which is
// created when missing. Symbolic links are never followed: a link among the directory's
// components or at a member's file name is refused.
int extract(const std::string& package, const std::vector<std::string>& wanted,
            const std::string& directory);
// Checks `package` as the game does and reads every member.
int verify(const std::string& package);

}  // namespace kpf
