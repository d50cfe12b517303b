/*
 * Maps Windows-style relative paths onto the native file system. nativePath only rewrites
 * separators. resolvePath first tries that exact path; when it is missing, it rebuilds the path
 * one component at a time, replacing each missing component with a directory entry that matches it
 * up to ASCII case. openFile is fopen on the resolved path.
 */
#include "platform/files/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <strings.h>

namespace platform {

std::string nativePath(std::string_view windowsPath) {
    std::string path(windowsPath);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // A lone "./" is kept, and only one leading "./" is removed.
    if (path.starts_with("./") && path.size() > 2) path.erase(0, 2);
    return path;
}

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Finds an entry of `dir` whose name equals `name` ignoring ASCII case; empty when none does.
std::string findIgnoringCase(const std::string& dir, const std::string& name) {
    DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
    if (handle == nullptr) return {};
    std::string found;
    // When several entries differ only in case, the first one readdir returns wins.
    while (dirent* entry = ::readdir(handle)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(handle);
    return found;
}

}  // namespace

std::string resolvePath(std::string_view windowsPath) {
    const std::string exact = nativePath(windowsPath);
    if (exact.empty() || exists(exact)) return exact;

    // `prefix` is the part resolved so far, ending in '/' (or empty for the working directory).
    std::string prefix = exact.front() == '/' ? "/" : "";
    size_t start = prefix.size();
    // Example: "data\\GFX.kpf" where only "Data/gfx.kpf" exists resolves "data" to "Data", then
    // "GFX.kpf" to "gfx.kpf" inside "Data/", giving "Data/gfx.kpf". Empty components from doubled
    // slashes are skipped.
    while (start < exact.size()) {
        size_t end = exact.find('/', start);
        if (end == std::string::npos) end = exact.size();
        const std::string component = exact.substr(start, end - start);
        if (!component.empty()) {
            std::string name = component;
            if (!exists(prefix + component)) {
                name = findIgnoringCase(prefix.empty() ? "." : prefix, component);
                if (name.empty()) return exact;
            }
            prefix += name;
            if (end < exact.size()) prefix += '/';
        }
        start = end + 1;
    }
    return prefix;
}

std::FILE* openFile(std::string_view windowsPath, const char* mode) {
    return std::fopen(resolvePath(windowsPath).c_str(), mode);
}

}  // namespace platform
