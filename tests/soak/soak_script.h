#pragma once
// The soak's player: a seeded random input script for a long session of the beta. It drives,
// aims, charges and fires, blows new winds, and moves the pointer over the whole screen (into
// the scrolling margins and out of the window) while carving with the left button, so that the
// view travels over the whole map and the ground is cut everywhere in time.

#include <cstdint>
#include <string>

namespace soak {

// The script (the scripted input format) of `frames` frames from `seed`.
std::string randomScript(int64_t frames, uint32_t seed);

}  // namespace soak
