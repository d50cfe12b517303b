#include "tools/common/map_preview.h"

#include <algorithm>

#include "tools/common/map_package.h"

namespace tools {

Canvas renderMapPreview(const Canvas& terrain, const Canvas& background, uint8_t threshold) {
    Canvas out(kMapWidth, kMapHeight);
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) {
            // The view that centres the 640x480 screen on this pixel, clamped as the game
            // clamps it, and the background pixel drawn behind it then.
            int vx = std::clamp(320 - x, -640, 0), vy = std::clamp(240 - y, -288, 288);
            float bx = x + vx / 2 + 1, by = y + vy / 2 + 145;
            int sx = std::clamp(static_cast<int>(bx / 960.0f * background.width()), 0,
                                background.width() - 1);
            int sy = std::clamp(static_cast<int>(by / 768.0f * background.height()), 0,
                                background.height() - 1);
            Rgba c = background.at(sx, sy);
            const Rgba& t = terrain.at(x, y);
            if (t.a >= threshold) c = t;
            c.a = 255;
            out.at(x, y) = c;
        }
    }
    return out;
}

}  // namespace tools
