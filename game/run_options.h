#pragma once
// Command-line additions for headless runs, tests and tools. With none of them the game
// behaves exactly as it always does: a window, real time, real input.

#include <cstdint>
#include <string>

#include "game/match_settings.h"
#include "platform/window/letterbox.h"

namespace shellcast {

struct RunOptions {
    bool headless = false;      // no window: the headless window and presenter
    int64_t frames = 0;         // stop after this many frames, as if Escape were pressed (0: never)
    double fixedFrameTime = 0;  // seconds per frame of the fixed-step clock (0: real time)
    std::string inputScript;    // scripted input source
    std::string recordFile;     // the session's input recorded as a script, written at exit
    int64_t screenshotEvery = 0;  // a PNG every N frames into screenshotDir (0: none)
    std::string screenshotDir;
    int64_t screenshotAtFrame = -1;  // one PNG of this frame into screenshotFile (-1: none)
    std::string screenshotFile;
    std::string dumpMask;       // at exit: the collision mask as a binary PGM
    std::string dumpState;      // at exit: players, shot, wind, view and strength as JSON
    int64_t loseDeviceAt = -1;  // make the device lost before this frame (-1: never)
    int64_t seed = -1;          // seed of the random numbers (-1: the current time)
    bool mute = false;          // start with the sound off (M turns it on)
    int64_t volume = 80;        // master volume of the sound, 0 to 100
    std::string dumpSounds;     // at exit: one line per sound effect started
    bool noShake = false;       // no screen shake on explosions
    bool match = false;         // play a match (turns, damage, computer opponents)
    MatchSettings matchSettings;
    // The map played: Data/Mapas/<map>.map.
    std::string map = "Mapa Teste";
    // The window's starting size on the screen (0: 640x480). Headless, a simulated window:
    // the scripted pointer is given in its pixels and mapped through the bars.
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    // How the picture is scaled to the window.
    platform::ScaleMode scaling = platform::ScaleMode::Linear;
};

}  // namespace shellcast
