#pragma once
// A whole map in one picture, as a player sees it while scrolling over it.

#include <cstdint>

#include "tools/common/canvas.h"

namespace tools {

// Each pixel of the 1280x768 terrain over the background pixel that shows behind it when the
// 640x480 view is centred there (the background scrolls at half speed, stretched to 960x768).
// Terrain pixels with alpha >= `threshold` are ground and drawn; the result is opaque.
Canvas renderMapPreview(const Canvas& terrain, const Canvas& background, uint8_t threshold = 128);

}  // namespace tools
