#pragma once
// What the game takes from its graphics package (Data/gfx.kpf).

#include <cstdint>

namespace shellcast {

// The largest width and height of a picture of the graphics package. The game's own are at
// most 256 pixels on a side; 1024 leaves room for finer art, and bounds what any member can
// cost, whatever its header declares, to 4 MiB of pixels.
inline constexpr uint32_t kMaxGfxPictureSide = 1024;

}  // namespace shellcast
