#pragma once
// Shared pieces of the fuzz targets: scratch files for readers that take a path, and a log
// that does not grow without bound over millions of runs.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

// A directory of this process's own under the temporary directory, made on first use and
// removed with its content when the process ends.
const std::filesystem::path& scratchDirectory();

// Writes `bytes` to `name` in the scratch directory and returns its path.
std::filesystem::path writeScratchFile(std::string_view name, std::string_view bytes);

// The fuzzer's input as text.
inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Opens "debug.log" in the working directory, as the programs do, and starts it afresh once
// it has grown past a few megabytes. Call at the start of a run.
void keepLogSmall();

}  // namespace fuzz
