// Byte-grid filling and pixel counting on top of the shared disc rasteriser.

#include "engine/disc.h"

#include <cstddef>
#include <cstring>

namespace kzt {

// Each run is written with one memset at row y times pitch plus x0, x1 - x0 + 1 bytes long; the
// clipped walk keeps every run inside the grid.
void fillDiscBytes(uint8_t* bytes, int32_t width, int32_t height, int32_t pitch, int32_t cx,
                   int32_t cy, int32_t radius, uint8_t value) {
    if (bytes == nullptr) return;
    forEachDiscSpanClipped(cx, cy, radius, width, height, [&](int32_t y, int32_t x0, int32_t x1) {
        std::memset(bytes + static_cast<std::ptrdiff_t>(y) * pitch + x0, value,
                    static_cast<size_t>(x1 - x0 + 1));
    });
}

// Sums the inclusive run lengths over every row, without clipping.
int64_t discPixelCount(int32_t radius) {
    int64_t pixels = 0;
    forEachDiscSpan(0, 0, radius, [&](int64_t, int64_t x0, int64_t x1) { pixels += x1 - x0 + 1; });
    return pixels;
}

}  // namespace kzt
