// The program's entry: reads the command line, enters the data directory, then builds the game
// and runs it.

#include <CLI/CLI.hpp>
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
    const shellcast::DataLocation location =
        shellcast::locateData(shellcast::processDataSearch(dir));
    std::string error;
    if (shellcast::enterDataLocation(location, &error)) return true;
    std::fprintf(stderr, "shellcast: %s\n", error.c_str());
    return false;
}

// A whole number of at least `least`; CLI11's own range checks print their bounds in full.
CLI::Validator wholeNumberFrom(long long least) {
    return CLI::Validator(
        [least](std::string& text) -> std::string {
            try {
                size_t used = 0;
                const long long value = std::stoll(text, &used);
                if (used == text.size() && value >= least) return {};
            } catch (const std::exception&) {
            }
            return "'" + text + "' is not a whole number of " + std::to_string(least) + " or more";
        },
        "");
}

// Paths on the command line are relative to where the program was started.
std::string fromStartDirectory(const std::filesystem::path& start, const std::string& path) {
    if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
    return (start / path).string();
}

}  // namespace

int main(int argc, char** argv) {
    shellcast::RunOptions options;
    std::string dataDir;
    std::pair<int64_t, std::string> every{0, ""};
    std::pair<int64_t, std::string> at{-1, ""};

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
        ->check(CLI::Range(1e-6, 10.0));
    app.add_option("--input", options.inputScript, "Play the scripted input of SCRIPT")
        ->type_name("SCRIPT");
    app.add_option("--screenshot-every", every, "Save a PNG every N frames into DIR")
        ->type_name("N DIR");
    app.add_option("--screenshot-at", at, "Save the picture of frame FRAME as the PNG FILE")
        ->type_name("FRAME FILE");
    app.add_option("--dump-mask", options.dumpMask,
                   "At exit, write the collision mask as a binary PGM (ground black)")
        ->type_name("FILE");
    app.add_option("--dump-state", options.dumpState,
                   "At exit, write players, shot, wind, view and strength as JSON")
        ->type_name("FILE");
    app.add_option("--seed", options.seed,
                   "Seed the random numbers with N instead of the current time")
        ->type_name("N")
        ->check(wholeNumberFrom(0));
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

    try {
        app.parse(argc, argv);
        if (every.first < 0 || (at.first < 0 && !at.second.empty())) {
            throw CLI::ValidationError("screenshot frames must not be negative");
        }
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "shellcast: %s\nRun with --help for more information.\n",
                     error.what());
        return 2;
    }
    std::error_code ignored;
    const std::filesystem::path start = std::filesystem::current_path(ignored);
    options.inputScript = fromStartDirectory(start, options.inputScript);
    options.screenshotEvery = every.first;
    options.screenshotDir = fromStartDirectory(start, every.second);
    options.screenshotAtFrame = at.second.empty() ? -1 : at.first;
    options.screenshotFile = fromStartDirectory(start, at.second);
    options.dumpMask = fromStartDirectory(start, options.dumpMask);
    options.dumpState = fromStartDirectory(start, options.dumpState);

    if (!enterDataDirectory(dataDir)) return 2;

    shellcast::RunHarness harness(std::move(options));
    std::string scriptError;
    if (!harness.loadInput(&scriptError)) {
        std::fprintf(stderr, "shellcast: %s\n", scriptError.c_str());
        return 2;
    }

    shellcast::Game game(harness);
    return game.run();
}
