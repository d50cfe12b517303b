#include "engine/sound_placement.h"

#include <algorithm>
#include <cmath>

namespace kzt {

namespace {

constexpr float kFalloff = 3.0f;  // volume 1 / (1 + kFalloff * half views beyond the edge)

}  // namespace

SoundPlacement placeSound(float x, float y, const SoundView& view) {
    const float halfWidth = std::max(view.width, 1.0f) / 2;
    const float halfHeight = std::max(view.height, 1.0f) / 2;
    // Offsets from the centre in half views: -1 and 1 are the screen's edges.
    const float across = (x - (view.left + halfWidth)) / halfWidth;
    const float down = (y - (view.top + halfHeight)) / halfHeight;
    const float beyond =
        std::hypot(std::max(std::fabs(across) - 1, 0.0f), std::max(std::fabs(down) - 1, 0.0f));
    return {1 / (1 + kFalloff * beyond), std::clamp(kEdgePan * across, -1.0f, 1.0f)};
}

}  // namespace kzt
