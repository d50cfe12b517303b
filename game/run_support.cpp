/*
 * Applies the run options through free functions. One shared RunOptions comes from runOptions(),
 * and file-local script events, scripted source, clock and frame counter are shared between the
 * calls. loadRunInput must run before useRunInput, which builds its source from the parsed events.
 * beforeFrame and afterFrame bracket each frame and read the counter, and afterFrame posts the
 * quit message at the frame limit. writeExitDumps writes the mask and state files after the loop
 * and reports failures on standard error.
 */
#include "game/run_support.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "game/app.h"
#include "game/run_options.h"
#include "platform/clock/clock.h"
#include "platform/files/cp1252.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/input/scripted_input.h"

namespace shellcast {

RunOptions& runOptions() {
    // A function-local static is built on first use, so every caller shares the same object.
    static RunOptions options;
    return options;
}

namespace {

// These live for the whole run; the graphics and input devices are only given raw pointers to the
// clock and the scripted source.
std::vector<platform::ScriptEvent> scriptEvents;
std::unique_ptr<platform::ScriptedInputSource> scriptedInput;
std::unique_ptr<platform::FixedStepClock> fixedClock;
int64_t framesRun = 0;

// Writes the picture last shown in the window as a PNG; a failure is reported once per file.
void saveScreenshot(platform::Window& window, const std::string& path) {
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    if (!window.lastFrame(&pixels, &width, &height) ||
        !gfx::writePngFile(path, pixels.data(), width, height, width)) {
        std::fprintf(stderr, "shellcast: cannot write the screenshot %s\n", path.c_str());
    }
}

// A JSON string of a Windows-1252 name.
std::string jsonString(const std::string& cp1252) {
    std::string out = "\"";
    for (char c : platform::cp1252ToUtf8(cp1252)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

bool loadRunInput(std::string* error) {
    const std::string& path = runOptions().inputScript;
    if (path.empty()) return true;
    // Reads the whole file into one string and hands it to the parser, which fills scriptEvents.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot read the input script";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::parseInputScript(text, path, &scriptEvents, error);
}

int64_t runSeed() {
    const int64_t seed = runOptions().seed;
    // Any negative seed option, -1 by default, falls back to the current time in seconds.
    return seed >= 0 ? seed : static_cast<int64_t>(std::time(nullptr));
}

void useRunClock(kzt::GraphicsDevice& graphics) {
    if (runOptions().fixedFrameTime <= 0) return;
    fixedClock = std::make_unique<platform::FixedStepClock>(runOptions().fixedFrameTime);
    graphics.UseClock(fixedClock.get());
}

void useRunInput(kzt::InputDevices& input, platform::Window* window) {
    // Without a script, the input devices keep their own source.
    if (runOptions().inputScript.empty()) return;
    scriptedInput = std::make_unique<platform::ScriptedInputSource>(scriptEvents, window);
    input.UseSource(scriptedInput.get());
}

void beforeFrame(kzt::GraphicsDevice& graphics, platform::Window& window) {
    const RunOptions& options = runOptions();
    // Turned on at the first frame only, so lastFrame has a picture for the screenshots.
    if (framesRun == 0 && (options.screenshotEvery > 0 || options.screenshotAtFrame >= 0)) {
        window.keepLastFrame(true);
    }
    if (framesRun == options.loseDeviceAt && graphics.GetDevice() != nullptr) {
        graphics.GetDevice()->simulateDeviceLoss();
    }
}

void afterFrame(platform::Window& window) {
    const RunOptions& options = runOptions();
    const int64_t frame = framesRun++;
    // With screenshotEvery = 5, frames 0, 5 and 10 are saved as frame000000.png, frame000005.png
    // and frame000010.png.
    if (options.screenshotEvery > 0 && frame % options.screenshotEvery == 0) {
        std::error_code ignored;
        std::filesystem::create_directories(options.screenshotDir, ignored);
        char name[32];
        std::snprintf(name, sizeof name, "frame%06lld.png", static_cast<long long>(frame));
        saveScreenshot(window, (std::filesystem::path(options.screenshotDir) / name).string());
    }
    if (frame == options.screenshotAtFrame) saveScreenshot(window, options.screenshotFile);
    // With frames = 3, the quit message goes out after the third frame, ending the loop as Escape
    // would.
    if (options.frames > 0 && framesRun == options.frames) postQuitMessage(0);
}

bool writeMaskPgm(const std::string& path, const Battlefield& battlefield) {
    const uint8_t* mask = battlefield.mask();
    // Truncates any existing file; the stream state at the end reports any failed write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "P5\n" << Battlefield::kWidth << ' ' << Battlefield::kHeight << "\n255\n";
    std::vector<char> row(Battlefield::kWidth);
    for (int32_t y = 0; y < Battlefield::kHeight; ++y) {
        for (int32_t x = 0; x < Battlefield::kWidth; ++x) {
            // A mask byte of 0 is ground, written black (0); anything else, or no mask at all, is
            // white (255).
            const bool solid = mask != nullptr && mask[y * Battlefield::kWidth + x] == 0;
            row[static_cast<size_t>(x)] = solid ? 0 : static_cast<char>(255);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}

bool writeStateJson(const std::string& path, const PlayerList& list) {
    // Players and the shot come from the list; the wind, view and strength values are read from
    // names outside this function.
    std::ofstream out(path, std::ios::trunc);
    if (!out) return false;
    out.precision(9);
    out << "{\n  \"players\": [";
    for (int32_t i = 0; i < list.count(); ++i) {
        const Player& p = *list.playerAt(i);
        out << (i == 0 ? "\n" : ",\n") << "    {\"name\": " << jsonString(p.name)
            << ", \"x\": " << p.x << ", \"y\": " << p.y << ", \"airborne\": " << int{p.airborne}
            << ", \"facing\": " << p.facing << ", \"aim\": " << p.aim << ", \"tilt\": " << p.tilt
            << ", \"shownTilt\": " << p.shownTilt << ", \"vehicle\": " << p.vehicle
            << ", \"character\": " << p.character << "}";
    }
    const Shot& shot = list.shot();
    out << "\n  ],\n  \"shot\": {\"active\": " << int{shot.active} << ", \"x\": " << shot.x
        << ", \"y\": " << shot.y << "},\n  \"wind\": {\"x\": " << windX << ", \"y\": " << windY
        << ", \"speed\": " << windSpeed << ", \"angle\": " << windAngle
        << "},\n  \"view\": {\"x\": " << viewX << ", \"y\": " << viewY
        << "},\n  \"strength\": " << strength
        << ",\n  \"lastHumanStrength\": " << list.lastHumanStrength() << "\n}\n";
    return static_cast<bool>(out);
}

void writeExitDumps(const Battlefield& battlefield, const PlayerList& players) {
    const RunOptions& options = runOptions();
    // Each dump is tried on its own; a failure prints a message and does not stop the other dump.
    if (!options.dumpMask.empty() && !writeMaskPgm(options.dumpMask, battlefield)) {
        std::fprintf(stderr, "shellcast: cannot write the mask dump %s\n",
                     options.dumpMask.c_str());
    }
    if (!options.dumpState.empty() && !writeStateJson(options.dumpState, players)) {
        std::fprintf(stderr, "shellcast: cannot write the state dump %s\n",
                     options.dumpState.c_str());
    }
}

}  // namespace shellcast
