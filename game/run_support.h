#pragma once
// What the command-line options add around the game itself: the fixed-step clock, the
// scripted input, the seed, screenshots, the frame limit, a simulated device loss, and the
// mask and state dumps at exit. With no options, none of it changes anything.

#include <cstdint>
#include <string>

#include "engine/graphics_device.h"
#include "engine/input_devices.h"
#include "game/battlefield.h"
#include "game/player_list.h"
#include "platform/window/window.h"

namespace shellcast {

// Reads and checks the input script of the run options; false with `error` naming the file
// and line when it cannot be used.
bool loadRunInput(std::string* error);
// The seed of the random numbers: the option's, or the current time in seconds.
int64_t runSeed();
// Gives the graphics device the fixed-step clock when the run asks for one.
void useRunClock(kzt::GraphicsDevice& graphics);
// Gives the input devices the scripted source when the run has a script.
void useRunInput(kzt::InputDevices& input, platform::Window* window);

// Around every frame of the message loop.
void beforeFrame(kzt::GraphicsDevice& graphics, platform::Window& window);
void afterFrame(platform::Window& window);

// The collision mask as a binary PGM (ground black, free space white).
bool writeMaskPgm(const std::string& path, const Battlefield& battlefield);
// Players, shot, wind, view and strength as a JSON object.
bool writeStateJson(const std::string& path, const PlayerList& players);
// The dumps the run options ask for, written after the loop.
void writeExitDumps(const Battlefield& battlefield, const PlayerList& players);

}  // namespace shellcast
