// The program's entry on Linux: reads the command line, then hands over to WinMain.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/app.h"
#include "game/run_options.h"
#include "game/run_support.h"

namespace {

// The directory the program was started in, before --data moved it.
std::filesystem::path& startDirectory() {
    static std::filesystem::path dir;
    return dir;
}

// Every file the game opens, and its log, live in the working directory, and the engine's
// logs open while static objects are built, before main. So --data DIR takes effect here,
// ahead of every other static constructor (priority 101 runs first).
__attribute__((constructor(101))) void enterDataDirectory(int argc, char** argv) {
    std::error_code ignored;
    startDirectory() = std::filesystem::current_path(ignored);
    for (int i = 1; i < argc; ++i) {
        const char* dir = nullptr;
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            dir = argv[i + 1];
        } else if (std::strncmp(argv[i], "--data=", 7) == 0) {
            dir = argv[i] + 7;
        }
        if (dir != nullptr && ::chdir(dir) != 0) {
            std::fprintf(stderr, "shellcast: cannot enter the data directory %s: %s\n", dir,
                         std::strerror(errno));
            std::_Exit(2);
        }
    }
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
std::string fromStartDirectory(const std::string& path) {
    if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
    return (startDirectory() / path).string();
}

}  // namespace

int main(int argc, char** argv) {
    shellcast::RunOptions& options = shellcast::runOptions();
    std::string dataDir;
    std::pair<int64_t, std::string> every{0, ""};
    std::pair<int64_t, std::string> at{-1, ""};

    CLI::App app{
        "KZT Shellcast beta: drive, aim, charge and fire shells over a destructible "
        "landscape.\nWith no options the game opens its window and plays in real time.",
        "shellcast"};
    app.add_option("--data", dataDir, "Run in DIR, where Data/ is found and debug.log is written")
        ->type_name("DIR");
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
    options.inputScript = fromStartDirectory(options.inputScript);
    options.screenshotEvery = every.first;
    options.screenshotDir = fromStartDirectory(every.second);
    options.screenshotAtFrame = at.second.empty() ? -1 : at.first;
    options.screenshotFile = fromStartDirectory(at.second);
    options.dumpMask = fromStartDirectory(options.dumpMask);
    options.dumpState = fromStartDirectory(options.dumpState);
    std::string scriptError;
    if (!shellcast::loadRunInput(&scriptError)) {
        std::fprintf(stderr, "shellcast: %s\n", scriptError.c_str());
        return 2;
    }

    static int instance;  // stand-in for the program's instance handle
    constexpr int kShowNormal = 1;
    return shellcast::WinMain(&instance, nullptr, "", kShowNormal);
}
