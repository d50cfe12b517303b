#pragma once
// Where a run finds its data and writes its log. The game opens "Data\..." relative to its
// working directory, so a run works in the directory that holds Data/: the one given with
// --data, else the working directory when it has Data/, else the user's data directory, else
// the installed one. debug.log goes where the user runs the game (or into --data DIR) when
// that directory is writable, else into the user's state directory.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace shellcast {

// Everything the lookup depends on, gathered once so that it can be tested on made-up places.
struct DataSearch {
    std::filesystem::path dataOption;        // --data DIR; empty when not given
    std::filesystem::path workingDirectory;  // where the game was started
    std::filesystem::path dataHome;          // $XDG_DATA_HOME or ~/.local/share; empty if unknown
    std::filesystem::path stateHome;         // $XDG_STATE_HOME or ~/.local/state; empty if unknown
    std::vector<std::filesystem::path> installedDirectories;  // share/shellcast candidates
    std::function<bool(const std::filesystem::path&)> isWritable;
};

struct DataLocation {
    std::filesystem::path root;          // holds Data/; the run's working directory
    std::filesystem::path logDirectory;  // receives debug.log
};

// The search of this process: its environment, working directory and executable's location.
// The installed directories are share/shellcast beside the executable's bin/ directory, then
// the one of the configured install prefix.
DataSearch processDataSearch(const std::filesystem::path& dataOption);

// Picks the data root and the log directory (see the file comment). When no candidate holds
// Data/, the working directory is the root, so the run fails as it would without the lookup.
DataLocation locateData(const DataSearch& search);

// Makes `location` current: enters its root, creates its log directory when missing and points
// the engine's log there. False, with the reason in `error`, when the root cannot be entered.
bool enterDataLocation(const DataLocation& location, std::string* error);

// The --help paragraph that explains the lookup order and where debug.log goes.
std::string dataLookupHelp();

}  // namespace shellcast
