/*
 * Wraps the game's frame loop with what the run options ask for. It loads and bounds an input
 * script, fixes the seed, installs a fixed-step clock and a scripted, live or recording input
 * source, and saves screenshots and forces device loss around frames. loadInput is expected before
 * seed and useInput, because both read the parsed script events. beforeFrame and afterFrame
 * bracket each frame and share the framesRun_ counter. After the loop, writeExitDumps and
 * writeRecording turn the world and the recorder's contents into files, and each failure is
 * reported on standard error.
 */
#include "game/run_harness.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/files/cp1252.h"
#include "platform/files/output_file.h"
#include "platform/gfx/headless_presenter.h"

namespace shellcast {

namespace {

// Writes the picture last shown in the window as a PNG; false (with a message) when it could
// not be written.
bool saveScreenshot(platform::Window& window, const std::string& path) {
    // lastFrame only has a picture once keepLastFrame is on, which beforeFrame turns on at frame 0
    // when screenshots are asked for.
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    std::string png;
    if (!window.lastFrame(&pixels, &width, &height) ||
        !gfx::encodePng(pixels.data(), width, height, width, &png)) {
        std::fprintf(stderr, "shellcast: cannot write the screenshot %s: no picture\n",
                     path.c_str());
        return false;
    }
    std::string error;
    if (platform::writeOutputFile(path, png, &error)) return true;
    std::fprintf(stderr, "shellcast: cannot write the screenshot %s\n", error.c_str());
    return false;
}

// Writes one dump at exit; false (with a message) when it could not be written.
bool saveDump(const char* what, const std::string& path, const std::string& bytes) {
    std::string error;
    if (platform::writeOutputFile(path, bytes, &error)) return true;
    std::fprintf(stderr, "shellcast: cannot write the %s %s\n", what, error.c_str());
    return false;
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

bool RunHarness::loadInput(std::string* error) {
    const std::string& path = options_.inputScript;
    // An empty path means no script: success, with no events.
    if (path.empty()) return true;
    std::error_code status;
    // Rejects missing paths and directories before opening; the error code's message is added when
    // the check itself failed.
    if (!std::filesystem::is_regular_file(path, status)) {
        *error = path + ": the input script is not a regular file";
        if (status) *error += " (" + status.message() + ")";
        return false;
    }
    // kMaxInputScriptBytes >> 20 turns 64 << 20 bytes back into 64 for the message.
    const std::string tooLarge = path + ": the input script is larger than " +
                                 std::to_string(kMaxInputScriptBytes >> 20) + " MiB";
    // When the size cannot be read, status is set and this check is skipped; the read loop below
    // still enforces the limit.
    if (std::filesystem::file_size(path, status) > kMaxInputScriptBytes && !status) {
        *error = tooLarge;
        return false;
    }
    // The limit holds for what is read too, should the file grow meanwhile.
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char chunk[1 << 16];
    // A final partial chunk makes read fail but leaves gcount above zero, so the loop still
    // appends it; the loop stops once a read yields nothing.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxInputScriptBytes) {
            *error = tooLarge;
            return false;
        }
    }
    // Without eof, the loop ended on a read error rather than at the end of the file.
    if (!in.eof()) {
        *error = path + ": cannot read the input script";
        return false;
    }
    return platform::parseInputScript(text, path, &scriptEvents_, error);
}

int64_t RunHarness::seed() {
    // Each source is tried only while seed_ is still negative, so a negative option or script seed
    // falls through to the next. Once set, later calls return the same value, which writeRecording
    // also stores.
    if (seed_ < 0) seed_ = options_.seed;
    if (seed_ < 0) seed_ = platform::scriptSeed(scriptEvents_);
    if (seed_ < 0) seed_ = static_cast<int64_t>(std::time(nullptr));
    return seed_;
}

void RunHarness::useClock(kzt::GraphicsDevice& graphics) {
    // Zero or negative keeps the device's real-time clock; the harness owns the clock and the
    // device only gets its pointer.
    if (options_.fixedFrameTime <= 0) return;
    fixedClock_ = std::make_unique<platform::FixedStepClock>(options_.fixedFrameTime);
    graphics.UseClock(fixedClock_.get());
}

void RunHarness::useInput(kzt::InputDevices& input, platform::Window* window) {
    platform::InputSource* source = nullptr;
    // A script comes first; a recording without a script wraps the window's live source. The
    // recorder sits in front of whichever source is used, so it sees exactly what the game gets.
    // With neither, the devices keep their own source.
    if (!options_.inputScript.empty()) {
        scriptedInput_ = std::make_unique<platform::ScriptedInputSource>(scriptEvents_, window);
        source = scriptedInput_.get();
    }
    if (!options_.recordFile.empty()) {
        if (source == nullptr) {
            liveInput_ = platform::createInputSourceFor(window);
            source = liveInput_.get();
        }
        // When the window gives no live source, nothing is recorded.
        if (source != nullptr) {
            recorder_ = std::make_unique<platform::RecordingInputSource>(*source);
            source = recorder_.get();
        }
    }
    if (source != nullptr) input.UseSource(source);
}

float RunHarness::frameTime(const kzt::GraphicsDevice& graphics) {
    float seconds = static_cast<float>(graphics.GetFrameTime());
    // The script may replace the device's measure, and the recorder stores the final value, so a
    // replay of the recording runs with the same durations.
    if (scriptedInput_ != nullptr) scriptedInput_->frameTime(&seconds);
    if (recorder_ != nullptr) recorder_->recordFrameTime(seconds);
    return seconds;
}

void RunHarness::beforeFrame(kzt::GraphicsDevice& graphics, platform::Window& window) {
    // Turned on at the first frame only, so the window keeps each shown picture for afterFrame's
    // screenshots.
    if (framesRun_ == 0 && (options_.screenshotEvery > 0 || options_.screenshotAtFrame >= 0)) {
        window.keepLastFrame(true);
    }
    // framesRun_ counts finished frames, so loseDeviceAt = 5 loses the device before the sixth
    // frame is drawn.
    if (framesRun_ == options_.loseDeviceAt && graphics.GetDevice() != nullptr) {
        graphics.GetDevice()->simulateDeviceLoss();
    }
}

bool RunHarness::afterFrame(platform::Window& window) {
    const RunOptions& options = options_;
    // frame is the number of the frame just finished; the counter already points at the next one.
    const int64_t frame = framesRun_++;
    // After a failed screenshot the series stops: one message, not one per frame.
    if (options.screenshotEvery > 0 && frame % options.screenshotEvery == 0 &&
        !screenshotSeriesFailed_) {
        std::error_code ignored;
        // Errors are ignored here; if the directory is missing, the screenshot write fails and is
        // reported then.
        std::filesystem::create_directories(options.screenshotDir, ignored);
        char name[32];
        // With screenshotEvery = 10, frames 0, 10 and 20 become frame000000.png, frame000010.png
        // and frame000020.png.
        std::snprintf(name, sizeof name, "frame%06lld.png", static_cast<long long>(frame));
        if (!saveScreenshot(window,
                            (std::filesystem::path(options.screenshotDir) / name).string())) {
            screenshotSeriesFailed_ = true;
            outputFailed_ = true;
        }
    }
    if (frame == options.screenshotAtFrame && !saveScreenshot(window, options.screenshotFile)) {
        outputFailed_ = true;
    }
    // With frames = 3, the third call raises framesRun_ to 3 and returns true; frames = 0 never
    // stops the run.
    return options.frames > 0 && framesRun_ == options.frames;
}

std::string maskPgm(const Battlefield& battlefield) {
    // Writes the PGM header (P5, width, height, maximum 255), then one byte per cell, row by row.
    // A mask byte of 0 is ground and becomes black; any other value becomes white, and with no
    // mask every cell is white.
    const uint8_t* mask = battlefield.mask();
    std::ostringstream out(std::ios::binary);
    out << "P5\n" << Battlefield::kWidth << ' ' << Battlefield::kHeight << "\n255\n";
    std::vector<char> row(Battlefield::kWidth);
    for (int32_t y = 0; y < Battlefield::kHeight; ++y) {
        for (int32_t x = 0; x < Battlefield::kWidth; ++x) {
            const bool solid = mask != nullptr && mask[y * Battlefield::kWidth + x] == 0;
            row[static_cast<size_t>(x)] = solid ? 0 : static_cast<char>(255);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return std::move(out).str();
}

namespace {

// A JSON name of a roster index, or null.
std::string jsonName(const World& world, int32_t index) {
    const Player* player = world.players().playerAt(index);
    return player == nullptr ? "null" : jsonString(player->name);
}

// The "match" object: what a match has reached, or all null and false outside one.
std::string matchJson(const World& world, const Match* match) {
    std::string out = "{\"on\": ";
    // Outside a match each field takes its neutral value, so the object has the same keys either
    // way.
    if (match == nullptr) {
        return out +
               "false, \"turn\": 0, \"active\": null, \"over\": false, \"winner\": null, "
               "\"draw\": false, \"difficulty\": null}";
    }
    out += "true, \"turn\": " + std::to_string(match->turn());
    out +=
        ", \"active\": " + (match->over() ? std::string("null") : jsonName(world, match->active()));
    out += std::string(", \"over\": ") + (match->over() ? "true" : "false");
    out += ", \"winner\": " + jsonName(world, match->winner());
    out += std::string(", \"draw\": ") + (match->draw() ? "true" : "false");
    out +=
        std::string(", \"difficulty\": \"") + difficultyName(match->settings().difficulty) + "\"}";
    return out;
}

}  // namespace

std::string stateJson(const World& world, const View& view, const Match* match) {
    const PlayerList& list = world.players();
    const Environment& wind = world.environment();
    std::ostringstream out;
    // Nine significant digits instead of the stream's default six.
    out.precision(9);
    out << "{\n  \"players\": [";
    // Players appear in roster order; inPlay is the negation of outOfPlay.
    for (int32_t i = 0; i < list.count(); ++i) {
        const Player& p = *list.playerAt(i);
        out << (i == 0 ? "\n" : ",\n") << "    {\"name\": " << jsonString(p.name)
            << ", \"x\": " << p.x << ", \"y\": " << p.y << ", \"airborne\": " << int{p.airborne}
            << ", \"facing\": " << p.facing << ", \"aim\": " << p.aim << ", \"tilt\": " << p.tilt
            << ", \"shownTilt\": " << p.shownTilt << ", \"vehicle\": " << p.vehicle
            << ", \"character\": " << p.character << ", \"energy\": " << p.energy
            << ", \"inPlay\": " << (p.outOfPlay ? "false" : "true") << "}";
    }
    const Shot& shot = list.shot();
    out << "\n  ],\n  \"shot\": {\"active\": " << int{shot.active} << ", \"x\": " << shot.x
        << ", \"y\": " << shot.y << "},\n  \"wind\": {\"x\": " << wind.windX
        << ", \"y\": " << wind.windY << ", \"speed\": " << wind.windSpeed
        << ", \"angle\": " << wind.windAngle << "},\n  \"view\": {\"x\": " << view.x
        << ", \"y\": " << view.y << "},\n  \"strength\": " << world.strength()
        << ",\n  \"lastHumanStrength\": " << list.lastHumanStrength()
        << ",\n  \"match\": " << matchJson(world, match) << "\n}\n";
    return std::move(out).str();
}

bool RunHarness::writeExitDumps(const World& world, const View& view, const Match* match) const {
    const RunOptions& options = options_;
    bool written = true;
    if (!options.dumpMask.empty()) {
        // saveDump runs before the &&, so a failed first dump does not skip the second; written
        // ends false if either failed.
        written = saveDump("mask dump", options.dumpMask, maskPgm(world.battlefield())) && written;
    }
    if (!options.dumpState.empty()) {
        written =
            saveDump("state dump", options.dumpState, stateJson(world, view, match)) && written;
    }
    return written;
}

namespace {

// The options besides --input that a replay of this run needs: the map and the match's.
std::string replayOptions(const RunOptions& options) {
    std::string text;
    // Only a map that differs from the default is repeated.
    if (options.map != RunOptions().map) text += " --map \"" + options.map + "\"";
    if (!options.match) return text;
    const MatchSettings& match = options.matchSettings;
    text += std::string(" --match --difficulty ") + difficultyName(match.difficulty);
    // A computers-only match needs no count of humans.
    if (match.computersOnly) return text + " --computers-only";
    return text + " --humans " + std::to_string(match.humans);
}

}  // namespace

bool RunHarness::writeRecording() const {
    // No recorder means no recording was asked for, which counts as success.
    if (recorder_ == nullptr) return true;
    const int64_t frames = recorder_->frames();
    std::string text = "# shellcast input recording, " + std::to_string(frames) +
                       " frames; replay: shellcast --input FILE" + replayOptions(options_);
    // The seed goes on frame 0, so seed() in a replay of this file takes it from the script.
    text += "\n0 seed " + std::to_string(seed_) + "\n" + recorder_->events();
    // The session ends after its last frame, however it ended.
    if (frames > 0) text += std::to_string(frames - 1) + " quit\n";
    return saveDump("recording", options_.recordFile, text);
}

}  // namespace shellcast
