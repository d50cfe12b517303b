// The program's entry: reads the command line, enters the data directory, then builds the game
// and runs it.

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "game/data_location.h"
#include "game/game.h"
#include "game/run_harness.h"
#include "game/run_options.h"

namespace {

// Every file the game opens lives in its data directory, which becomes the working directory
// before the game exists: --data DIR, else the first place that holds Data/ (see
// game/data_location.h). False (with a message) when the directory cannot be entered.
bool enterDataDirectory(const std::string& dir) {
    // The search is built from the --data value, which is empty when the option is absent, and is
    // resolved before anything is entered.
    const shellcast::DataLocation location =
        shellcast::locateData(shellcast::processDataSearch(dir));
    std::string error;
    if (shellcast::enterDataLocation(location, &error)) return true;
    std::fprintf(stderr, "shellcast: %s\n", error.c_str());
    return false;
}

// The range of fixed frame times, in seconds.
constexpr double kShortestFrameTime = 1e-6;
constexpr double kLongestFrameTime = 10.0;

// `text` as a whole number of at least `least`; false when it is none or out of range.
bool parseWholeNumber(const std::string& text, long long least, long long* value) {
    try {
        size_t used = 0;
        *value = std::stoll(text, &used);
        // Checking `used` refuses trailing characters: for "12abc" stoll stops after 2 characters,
        // so the text is refused.
        return used == text.size() && *value >= least;
    } catch (const std::exception&) {
        // stoll throws std::invalid_argument for text with no number and std::out_of_range beyond
        // long long; both become a refusal.
        return false;
    }
}

std::string notAWholeNumber(const std::string& text, long long least) {
    return "'" + text + "' is not a whole number of " + std::to_string(least) + " or more";
}

// A whole number of at least `least`; CLI11's own range checks print their bounds in full.
CLI::Validator wholeNumberFrom(long long least) {
    // CLI11 takes an empty string as acceptance and any other string as the error message; the
    // empty description adds nothing to the option's help.
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            long long value = 0;
            return parseWholeNumber(text, least, &value) ? std::string()
                                                         : notAWholeNumber(text, least);
        },
        "");
}

// "WxH": the window's size on the screen, each side 1 to 16384.
bool parseWindowSize(const std::string& text, int32_t* width, int32_t* height) {
    constexpr long kMaxSide = 16384;
    // The text splits at the first 'x'. For "640x480x2" the height part is "480x2", which fails
    // the digit check.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const auto side = [&](const std::string& part, int32_t* value) {
        // Limiting each part to five digits keeps std::stol from throwing before the range check,
        // since 99999 always fits.
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos ||
            part.size() > 5) {
            return false;
        }
        const long v = std::stol(part);
        *value = static_cast<int32_t>(v);
        return v >= 1 && v <= kMaxSide;
    };
    return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

// A frame time: a finite number of seconds from kShortestFrameTime to kLongestFrameTime
// (which refuses NaN, infinities, zero and negative times).
CLI::Validator frameTime() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            try {
                size_t used = 0;
                // std::stod also accepts "nan" and "inf", which is why isfinite is tested as well
                // as the bounds.
                const double value = std::stod(text, &used);
                if (used == text.size() && std::isfinite(value) && value >= kShortestFrameTime &&
                    value <= kLongestFrameTime) {
                    return {};
                }
            } catch (const std::exception&) {
            }
            return "'" + text + "' is not a number of seconds from 0.000001 to 10";
        },
        "");
}

// Refuses an explicitly empty value such as --record "" instead of taking it as a path.
CLI::Validator nonEmptyPath() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return text.empty() ? "an empty path names no file" : std::string();
        },
        "");
}

// The value pair of --screenshot-every (N DIR) or --screenshot-at (FRAME FILE): a count of at
// least `least` and a path that is not empty.
void parseCountAndPath(const char* option, const std::pair<std::string, std::string>& value,
                       long long least, int64_t* count) {
    // A count is required: at least 1 for --screenshot-every and at least 0 for --screenshot-at.
    long long parsed = 0;
    if (!parseWholeNumber(value.first, least, &parsed)) {
        // CLI::ValidationError is a CLI::ParseError, so main's handler prints it like CLI11's own
        // errors and exits with 2.
        throw CLI::ValidationError(option, notAWholeNumber(value.first, least));
    }
    if (value.second.empty()) throw CLI::ValidationError(option, "an empty path names no file");
    *count = parsed;
}

// Paths on the command line are relative to where the program was started.
std::string fromStartDirectory(const std::filesystem::path& start, const std::string& path) {
    // Empty and absolute paths come back unchanged; with start /work, "shots" becomes
    // "/work/shots".
    if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
    return (start / path).string();
}

}  // namespace

int main(int argc, char** argv) {
    shellcast::RunOptions options;
    std::string dataDir;
    std::pair<std::string, std::string> every;
    std::pair<std::string, std::string> at;
    // "linear" is also the default that capture_default_str shows in the help.
    std::string windowSize, scale = "linear";

    CLI::App app{
        "KZT Shellcast beta: drive, aim, charge and fire shells over a destructible "
        "landscape.\nWith no options the game opens its window and plays in real time.",
        "shellcast"};
    app.add_option("--data", dataDir, "Run in DIR, where Data/ is found and debug.log is written")
        ->type_name("DIR");
    app.footer(shellcast::dataLookupHelp());
    app.add_flag("--headless", options.headless, "No window: draw into memory (tests, demos)");
    app.add_option("--frames", options.frames, "Stop after N frames, as if Escape were pressed")
        ->type_name("N")
        ->check(wholeNumberFrom(1));
    app.add_option("--fixed-frame-time", options.fixedFrameTime,
                   "Every frame lasts S seconds (deterministic runs)")
        ->type_name("S")
        ->check(frameTime());
    app.add_option("--input", options.inputScript, "Play the scripted input of SCRIPT")
        ->type_name("SCRIPT")
        ->check(nonEmptyPath());
    app.add_option("--record", options.recordFile,
                   "Record the session's input, frame times and seed as a script for --input")
        ->type_name("FILE")
        ->check(nonEmptyPath());
    // The two-value options are kept as raw strings and checked by hand after parsing.
    CLI::Option* everyOption =
        app.add_option("--screenshot-every", every, "Save a PNG every N frames into DIR")
            ->type_name("N DIR");
    CLI::Option* atOption =
        app.add_option("--screenshot-at", at, "Save the picture of frame FRAME as the PNG FILE")
            ->type_name("FRAME FILE");
    app.add_option("--dump-mask", options.dumpMask,
                   "At exit, write the collision mask as a binary PGM (ground black)")
        ->type_name("FILE")
        ->check(nonEmptyPath());
    app.add_option("--dump-state", options.dumpState,
                   "At exit, write players, shot, wind, view and strength as JSON")
        ->type_name("FILE")
        ->check(nonEmptyPath());
    app.add_option("--seed", options.seed,
                   "Seed the random numbers with N instead of the current time")
        ->type_name("N")
        ->check(wholeNumberFrom(0));
    app.add_option("--map", options.map, "Play the map Data/Mapas/NAME.map")
        ->type_name("NAME")
        ->capture_default_str()
        ->check(
            [](const std::string& name) -> std::string {
                // Refusing '/' and '\' keeps the name a plain file name under Data/Mapas.
                if (name.empty() || name.find_first_of("/\\") != std::string::npos) {
                    return "'" + name + "' is not a map name (a file name without .map)";
                }
                return {};
            },
            "");
    app.add_option("--window", windowSize,
                   "Open the window at W x H pixels on the screen (the picture stays 640x480, "
                   "scaled with bars); headless: the simulated window the pointer is given in")
        ->type_name("WxH")
        ->check(
            [](const std::string& text) -> std::string {
                int32_t w = 0, h = 0;
                if (parseWindowSize(text, &w, &h)) return {};
                return "'" + text + "' is not a window size WxH with sides of 1 to 16384";
            },
            "");
    app.add_option("--scale", scale,
                   "Scale the picture to the window: linear, nearest, or integer (the largest "
                   "whole multiple that fits, centred)")
        ->type_name("MODE")
        ->capture_default_str()
        ->check(CLI::IsMember({"linear", "nearest", "integer"}));
    app.add_option("--lose-device-at", options.loseDeviceAt,
                   "Make the graphics device lost before frame FRAME (testing)")
        ->type_name("FRAME")
        ->check(wholeNumberFrom(0));

    app.add_flag("--match", options.match,
                 "Play a match: turns, damage, computer opponents, a winner");
    app.add_option("--difficulty", options.matchSettings.difficulty,
                   "How well the computers aim in a match (default normal)")
        ->type_name("easy|normal|hard")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, shellcast::Difficulty>{{"easy", shellcast::Difficulty::Easy},
                                                         {"normal", shellcast::Difficulty::Normal},
                                                         {"hard", shellcast::Difficulty::Hard}}));
    app.add_flag("--computers-only", options.matchSettings.computersOnly,
                 "In a match, a computer plays \"Jogador 01\" too");
    app.add_option("--humans", options.matchSettings.humans,
                   "In a match, the first N combatants are people taking turns at the keyboard")
        ->type_name("N")
        ->check(CLI::Range(1, 9));
    app.add_flag("--mute", options.mute, "Start with the sound off (M turns it on and off)");
    app.add_option("--volume", options.volume, "Master volume of the sound, 0 to 100 (default 80)")
        ->type_name("N")
        ->check(CLI::Range(0, 100));
    app.add_option("--dump-sounds", options.dumpSounds,
                   "At exit, write one line per sound started: frame, name, volume, pan")
        ->type_name("FILE");
    app.add_flag("--no-shake", options.noShake, "Do not shake the picture on explosions");

    try {
        app.parse(argc, argv);
        // An Option is true once it was given on the command line, so the pair is checked only
        // then.
        if (*everyOption) {
            parseCountAndPath("--screenshot-every", every, 1, &options.screenshotEvery);
        }
        if (*atOption) parseCountAndPath("--screenshot-at", at, 0, &options.screenshotAtFrame);
    } catch (const CLI::CallForHelp& help) {
        // app.exit prints the help and returns the exit status.
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "shellcast: %s\nRun with --help for more information.\n",
                     error.what());
        // Every command-line, data-directory or script failure in main ends with status 2.
        return 2;
    }
    std::error_code ignored;
    // The error_code overload does not throw: on failure start is empty, and `start / path` leaves
    // a relative path as it is.
    const std::filesystem::path start = std::filesystem::current_path(ignored);
    // These paths must be made absolute before enterDataDirectory changes the working directory;
    // otherwise they would be resolved inside the data directory.
    options.inputScript = fromStartDirectory(start, options.inputScript);
    options.recordFile = fromStartDirectory(start, options.recordFile);
    // An absent --screenshot-every leaves every.second empty, and it stays empty here.
    options.screenshotDir = fromStartDirectory(start, every.second);
    options.screenshotFile = fromStartDirectory(start, at.second);
    options.dumpMask = fromStartDirectory(start, options.dumpMask);
    options.dumpState = fromStartDirectory(start, options.dumpState);
    if (!windowSize.empty())
        parseWindowSize(windowSize, &options.windowWidth, &options.windowHeight);
    // The IsMember check limits scale to the three names this lookup is given.
    options.scaling = *platform::scaleModeNamed(scale);
    options.dumpSounds = fromStartDirectory(start, options.dumpSounds);

    // The data directory is entered only after every command-line path has been made absolute.
    if (!enterDataDirectory(dataDir)) return 2;

    // The options are moved into the harness, so `options` must not be used after this line.
    shellcast::RunHarness harness(std::move(options));
    std::string scriptError;
    // The input script is loaded after the data directory is entered; its error goes to stderr.
    if (!harness.loadInput(&scriptError)) {
        std::fprintf(stderr, "shellcast: %s\n", scriptError.c_str());
        return 2;
    }

    // The game runs against the harness, and run's result becomes the exit status.
    shellcast::Game game(harness);
    return game.run();
}
