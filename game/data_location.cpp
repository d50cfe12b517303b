#include "game/data_location.h"

#include <unistd.h>

#include <strings.h>
#include <cstdlib>
#include <system_error>

#include "engine/debug_log.h"

namespace fs = std::filesystem;

namespace shellcast {

namespace {

constexpr const char* kDataDirectoryName = "Data";
constexpr const char* kApplicationDirectory = "shellcast";

// An XDG base directory: the variable when it holds an absolute path (relative ones are
// ignored), else `fallback` under $HOME; empty when neither is known.
fs::path xdgBaseDirectory(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && fs::path(value).is_absolute()) return value;
    const char* home = std::getenv("HOME");
    if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / fallback;
    return {};
}

fs::path executableDirectory() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path{} : executable.parent_path();
}

// The game's paths ignore A-Z case, so "data/" serves as well as "Data/".
bool holdsDataDirectory(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (::strcasecmp(it->path().filename().c_str(), kDataDirectoryName) == 0 &&
            it->is_directory(ec)) {
            return true;
        }
    }
    return false;
}

bool isWritableDirectory(const fs::path& dir) {
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

fs::path findDataRoot(const DataSearch& search) {
    if (!search.dataOption.empty()) return search.workingDirectory / search.dataOption;
    std::vector<fs::path> candidates{search.workingDirectory};
    if (!search.dataHome.empty()) candidates.push_back(search.dataHome / kApplicationDirectory);
    candidates.insert(candidates.end(), search.installedDirectories.begin(),
                      search.installedDirectories.end());
    for (const fs::path& candidate : candidates) {
        if (holdsDataDirectory(candidate)) return candidate;
    }
    return search.workingDirectory;
}

}  // namespace

DataSearch processDataSearch(const fs::path& dataOption) {
    DataSearch search;
    search.dataOption = dataOption;
    std::error_code ec;
    search.workingDirectory = fs::current_path(ec);
    search.dataHome = xdgBaseDirectory("XDG_DATA_HOME", ".local/share");
    search.stateHome = xdgBaseDirectory("XDG_STATE_HOME", ".local/state");
    const fs::path beside = executableDirectory();
    if (!beside.empty()) {
        search.installedDirectories.push_back(beside.parent_path() / "share" /
                                              kApplicationDirectory);
    }
    search.installedDirectories.push_back(SHELLCAST_INSTALLED_DATA_DIR);
    search.isWritable = isWritableDirectory;
    return search;
}

DataLocation locateData(const DataSearch& search) {
    DataLocation location;
    location.root = findDataRoot(search);
    // Without --data the log stays where the user started the game, wherever the data is.
    const fs::path wanted = search.dataOption.empty() ? search.workingDirectory : location.root;
    const bool useState = !search.isWritable(wanted) && !search.stateHome.empty();
    location.logDirectory = useState ? search.stateHome / kApplicationDirectory : wanted;
    return location;
}

bool enterDataLocation(const DataLocation& location, std::string* error) {
    std::error_code ec;
    fs::current_path(location.root, ec);
    if (ec) {
        *error = "cannot enter the data directory " + location.root.string() + ": " + ec.message();
        return false;
    }
    // In the root the engine opens its log as it always has; elsewhere it is told where. A log
    // that cannot be created is no reason to stop: the game runs without one, as before.
    if (location.logDirectory != location.root) {
        fs::create_directories(location.logDirectory, ec);
        kzt::setLogDirectory(location.logDirectory.string());
    }
    return true;
}

std::string dataLookupHelp() {
    return std::string(
               "Data: --data DIR, else Data/ in the working directory, else\n"
               "  $XDG_DATA_HOME/shellcast (default ~/.local/share/shellcast), else\n"
               "  PREFIX/share/shellcast for the program in PREFIX/bin, else\n  ") +
           SHELLCAST_INSTALLED_DATA_DIR +
           ".\ndebug.log: in the working directory (with --data, in DIR) when it is writable,\n"
           "  else in $XDG_STATE_HOME/shellcast (default ~/.local/state/shellcast).";
}

}  // namespace shellcast
