#pragma once
// Whole files for the tools: reading one, and replacing one so that it holds either its old
// content or all of the new one (the new content goes to a temporary file beside it, which is
// then renamed over it).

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

// replaceFile for the plain file name `name` inside the open directory `directoryFd`. The
// temporary file is created new (never through a link or over an existing file), and the
// rename replaces a link at `name` rather than writing where it points.
bool replaceFileAt(int directoryFd, const std::string& name, const std::string& bytes,
                   ReplaceFailure* failure);

// Whole-file reading; false with `error` naming the file and the reason.
bool readFileBytes(const std::string& path, std::string* bytes, std::string* error);
// replaceFile with the failure told in `error`, naming the file, the step and the reason.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace tools
