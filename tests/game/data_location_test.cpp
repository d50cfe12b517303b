/*
 * Checks how the game picks the directory that holds its Data and the directory that receives its
 * log. Each lookup case builds a made-up machine in a temporary directory, fills a DataSearch with
 * its places and a fake isWritable test, and compares the result of locateData. Further tests
 * check the reading of HOME and the XDG base variables through processDataSearch, the installed
 * directory beside the running program, and enterDataLocation switching the working directory and
 * redirecting the debug log.
 */
#include "game/data_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "engine/debug_log.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::ScopedWorkingDirectory;
using testing_support::TempDir;

namespace {

// The places of one made-up machine, all under a temporary directory, named by short words:
// "work" (where the game is started), "home" (the user's data home, searched in
// home/shellcast), "beside" and "prefix" (the installed directories, in that order), "state"
// (the state home) and "mine" (a directory given with --data).
struct Places {
    TempDir top;
    // Maps a place's short name to its path under the temporary directory; "home/shellcast" is the
    // search location inside the data home "home".
    fs::path operator()(const std::string& name) const {
        if (name == "home/shellcast") return top / "home" / "shellcast";
        return top / name;
    }
};

struct LookupCase {
    const char* name;
    // Only these places get a Data subdirectory, while all six places are always created.
    std::set<std::string> withData;  // places that hold a Data/ directory
    std::string dataOption;          // "" for none; "mine" is relative to "work", "/mine" absolute
    std::set<std::string> readOnly;  // places that cannot be written
    // Leaves both dataHome and stateHome empty in the search.
    bool knownHomes;                 // false: neither data home nor state home is known
    std::string expectedRoot;
    std::string expectedLog;
};

// The expected order is the working directory, the data home, then the installed directories;
// --data overrides all of them even when it holds no Data. The log goes to the working directory
// or to the --data directory, and to the state home when that place is read-only.
const LookupCase kLookupCases[] = {
    {"DataInTheWorkingDirectory",
     {"work", "home/shellcast", "beside"},
     "",
     {},
     true,
     "work",
     "work"},
    {"UserDataBeforeInstalled",
     {"home/shellcast", "beside", "prefix"},
     "",
     {},
     true,
     "home/shellcast",
     "work"},
    {"InstalledBesideTheProgram", {"beside", "prefix"}, "", {}, true, "beside", "work"},
    {"InstalledUnderThePrefix", {"prefix"}, "", {}, true, "prefix", "work"},
    {"UnknownDataHomeIsSkipped", {"home/shellcast", "prefix"}, "", {}, false, "prefix", "work"},
    {"NoDataAnywhereStaysInTheWorkingDirectory", {}, "", {}, true, "work", "work"},
    {"DataOptionWinsOverEverything", {"work", "mine"}, "mine", {}, true, "mine", "mine"},
    {"DataOptionIsTakenEvenWithoutData", {"work"}, "mine", {}, true, "mine", "mine"},
    {"AbsoluteDataOption", {}, "/mine", {}, true, "mine", "mine"},
    {"ReadOnlyWorkingDirectoryLogsIntoState",
     {"prefix"},
     "",
     {"work"},
     true,
     "prefix",
     "state/shellcast"},
    {"ReadOnlyDataOptionLogsIntoState",
     {"mine"},
     "mine",
     {"mine"},
     true,
     "mine",
     "state/shellcast"},
    {"ReadOnlyWithoutStateHomeKeepsTheWorkingDirectory",
     {"prefix"},
     "",
     {"work"},
     false,
     "prefix",
     "work"},
    {"InstalledDataDoesNotNeedAWritablePlace", {"prefix"}, "", {"prefix"}, true, "prefix", "work"},
};

class DataLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(DataLookup, PicksRootAndLogDirectory) {
    const LookupCase& c = GetParam();
    Places at;
    for (const char* dir : {"work", "home/shellcast", "beside", "prefix", "state", "mine"}) {
        fs::create_directories(at(dir));
    }
    for (const std::string& place : c.withData) fs::create_directories(at(place) / "Data");

    shellcast::DataSearch search;
    search.workingDirectory = at("work");
    // The absolute form names the path directly; the relative form "../mine" is resolved against
    // "work", a sibling of "mine", not against the test's own working directory.
    if (c.dataOption == "/mine") {
        search.dataOption = at("mine");
    } else if (!c.dataOption.empty()) {
        search.dataOption = "../" + c.dataOption;
    }
    if (c.knownHomes) {
        search.dataHome = at("home");
        search.stateHome = at("state");
    }
    search.installedDirectories = {at("beside"), at("prefix")};
    // Compared with fs::equivalent because the directory handed in may be spelled differently, for
    // example through "work/../mine".
    search.isWritable = [&](const fs::path& dir) {
        for (const std::string& place : c.readOnly) {
            if (fs::equivalent(dir, at(place))) return false;
        }
        return true;
    };

    const shellcast::DataLocation location = shellcast::locateData(search);
    // Compared as files rather than as text, since the root may keep the relative spelling of the
    // option.
    EXPECT_TRUE(fs::equivalent(location.root, at(c.expectedRoot))) << location.root;
    EXPECT_EQ(location.logDirectory.lexically_normal(),
              (c.expectedLog == "state/shellcast" ? at("state") / "shellcast" : at(c.expectedLog))
                  .lexically_normal());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataLookup, testing::ValuesIn(kLookupCases),
                         [](const testing::TestParamInfo<LookupCase>& info) {
                             // Each instance is named after its case, so a failure names the
                             // scenario.
                             return std::string(info.param.name);
                         });

// What counts as a data directory: names are matched as the game's paths are (A-Z case
// ignored), and a file called Data is not a directory.
TEST(DataLookupDirectory, LowerCaseDataCountsAndAFileDoesNot) {
    Places at;
    fs::create_directories(at("work"));
    fs::create_directories(at("prefix") / "data");
    testing_support::writeFile(at("work") / "Data", "not a directory");
    shellcast::DataSearch search;
    search.workingDirectory = at("work");
    search.installedDirectories = {at("prefix")};
    search.isWritable = [](const fs::path&) { return true; };
    // The working directory holds only a file named Data, so the lookup moves on to prefix, whose
    // lowercase data directory counts.
    EXPECT_EQ(shellcast::locateData(search).root, at("prefix"));
}

// Sets an environment variable (or unsets it, for nullopt) for the lifetime of the object.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is saved before anything changes, so the destructor can restore it or
        // unset it again.
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Copying is deleted so the variable is restored exactly once.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> previous_;
};

struct EnvironmentCase {
    const char* name;
    // nullopt unsets the variable, while "" sets it to the empty string; the two cases test
    // different inputs.
    std::optional<std::string> home, dataHome, stateHome;
    std::string expectedData, expectedState;  // "" for unknown
};

// Absolute XDG values are used as given; empty or relative ones fall back to HOME's .local/share
// and .local/state. A relative HOME gives nothing, yet an absolute XDG_STATE_HOME still counts.
const EnvironmentCase kEnvironmentCases[] = {
    {"XdgVariablesWin", "/h", "/x/data", "/x/state", "/x/data", "/x/state"},
    {"HomeDefaults", "/h", std::nullopt, std::nullopt, "/h/.local/share", "/h/.local/state"},
    {"EmptyVariablesFallBackToHome", "/h", "", "", "/h/.local/share", "/h/.local/state"},
    {"RelativeVariablesAreIgnored", "/h", "rel/data", "rel/state", "/h/.local/share",
     "/h/.local/state"},
    {"NothingKnown", std::nullopt, std::nullopt, std::nullopt, "", ""},
    {"RelativeHomeIsIgnored", "h", std::nullopt, "/x/state", "", "/x/state"},
};

class DataLookupEnvironment : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(DataLookupEnvironment, ReadsTheBaseDirectories) {
    const EnvironmentCase& c = GetParam();
    const ScopedEnvironment home("HOME", c.home);
    const ScopedEnvironment data("XDG_DATA_HOME", c.dataHome);
    const ScopedEnvironment state("XDG_STATE_HOME", c.stateHome);
    const shellcast::DataSearch search = shellcast::processDataSearch("");
    EXPECT_EQ(search.dataHome, fs::path(c.expectedData));
    EXPECT_EQ(search.stateHome, fs::path(c.expectedState));
    EXPECT_EQ(search.workingDirectory, fs::current_path());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataLookupEnvironment, testing::ValuesIn(kEnvironmentCases),
                         [](const testing::TestParamInfo<EnvironmentCase>& info) {
                             return std::string(info.param.name);
                         });

// The installed directory next to the program comes first: PREFIX/bin/x looks in
// PREFIX/share/shellcast.
TEST(DataLookupEnvironment, LooksBesideTheProgramFirst) {
    // /proc/self/exe is the Linux link to the running test binary; a binary at P/bin/x should make
    // P/share/shellcast the first installed directory.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const shellcast::DataSearch search = shellcast::processDataSearch("");
    ASSERT_GE(search.installedDirectories.size(), 2u);
    EXPECT_EQ(search.installedDirectories.front(),
              program.parent_path().parent_path() / "share" / "shellcast");
}

TEST(DataLookupEnter, EntersTheRootAndSendsTheLogToItsDirectory) {
    Places at;
    fs::create_directories(at("prefix"));
    // Restores the test's working directory afterwards, since enterDataLocation changes it.
    const ScopedWorkingDirectory restore(fs::current_path());
    std::string error;
    ASSERT_TRUE(shellcast::enterDataLocation({at("prefix"), at("state") / "shellcast"}, &error))
        << error;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), at("prefix")));
    {
        // The log lives only inside this block, so its write is finished before the file is read
        // below.
        const kzt::DebugLog log;
        log.Write("hello");
    }
    // Resets the global log directory so later tests do not write into this temporary directory.
    kzt::setLogDirectory("");
    EXPECT_NE(readFile(at("state") / "shellcast" / "debug.log").find("> hello\r\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(at("prefix") / "debug.log"));
}

TEST(DataLookupEnter, AMissingRootIsAnErrorNamingIt) {
    Places at;
    const ScopedWorkingDirectory restore(fs::current_path());
    std::string error;
    // Neither the root nor the log directory exists, and the error message must name the missing
    // root's path.
    EXPECT_FALSE(shellcast::enterDataLocation({at("gone"), at("gone")}, &error));
    EXPECT_NE(error.find(at("gone").string()), std::string::npos) << error;
}

}  // namespace
