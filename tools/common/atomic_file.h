#pragma once
// Replacing a file whole: the new content goes to a temporary file beside it, which is then
// renamed over it, so the file holds either its old content or all of the new one.

#include <string>

namespace tools {

// The step of a replacement that failed and the system's error number for it.
struct ReplaceFailure {
    const char* step;  // "cannot create", "write failed" or "cannot rename into place"
    int errorNumber;
};

// Writes `bytes` to `path` through "<path>.tmp<process id>" renamed into place. On failure
// the temporary file is removed, `path` is untouched and `failure` says what went wrong.
bool replaceFile(const std::string& path, const std::string& bytes, ReplaceFailure* failure);

}  // namespace tools
