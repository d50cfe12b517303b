#pragma once
// Output files that are either whole or absent: the bytes go to a temporary file beside the
// target, which is renamed over it only once every byte is written.

#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` as the file `path` through "<path>.tmp<process id>" renamed into place. On
// failure the temporary file is removed, `path` is untouched and `error` names the file, the
// step that failed and the system's reason.
bool writeOutputFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace platform
