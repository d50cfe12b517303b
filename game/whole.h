#pragma once
// Conversion of the game's float coordinates to whole pixels.

#include <cstdint>

namespace shellcast {

// Truncates toward zero. Values beyond +-2^30 saturate there (and NaN gives 0), so a player
// falling through an empty map for hours, or a huge view offset, never overflows the pixel
// arithmetic that follows (offsets of a few dozen pixels, view offsets).
inline int32_t wholePixel(double value) {
    constexpr double kLimit = 1073741824.0;
    if (!(value == value)) return 0;
    if (value > kLimit) return static_cast<int32_t>(kLimit);
    if (value < -kLimit) return -static_cast<int32_t>(kLimit);
    return static_cast<int32_t>(value);
}

}  // namespace shellcast
