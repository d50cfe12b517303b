/*
 * Holds the helpers behind the test terrains: Mask rectangles, loading a mask into a battlefield
 * that has no device, and a Field that steps players and then the shell in world order. The
 * differences helper compares two mask buffers.
 */
#include "tests/game/game_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace game_fixtures {

Mask& Mask::fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t value) {
    // Clamping clips rectangles to the map. When x0 >= x1 or y0 >= y1, nothing is written.
    x0 = std::clamp(x0, 0, kWidth);
    x1 = std::clamp(x1, 0, kWidth);
    y0 = std::clamp(y0, 0, kHeight);
    y1 = std::clamp(y1, 0, kHeight);
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) bytes_[static_cast<size_t>(y) * kWidth + x] = value;
    }
    return *this;
}

void useMask(shellcast::Battlefield& terrain, const Mask& mask) {
    // A null device lets the battlefield work without textures.
    EXPECT_TRUE(terrain.init(640, 480, nullptr));
    EXPECT_TRUE(terrain.useMask(mask.bytes().data(), static_cast<int32_t>(mask.bytes().size())));
}

shellcast::Environment calmEnvironment() {
    shellcast::Environment environment;
    environment.gravity = 9.8f;
    environment.windX = 0.0f;
    environment.windY = 0.0f;
    environment.windSpeed = 0.0f;
    environment.windAngle = 0.0f;
    return environment;
}

Field::Field(const Mask& mask) {
    useMask(terrain_, mask);
}

shellcast::ShellState Field::step(float dt) {
    // Players settle first, so the shell is tested against their new positions.
    players_.settleAll(environment_, dt);
    return players_.stepShot(environment_, dt);
}

void Field::run(int steps, float dt) {
    for (int i = 0; i < steps; ++i) step(dt);
}

std::vector<std::pair<int32_t, int32_t>> differences(const uint8_t* a, const uint8_t* b) {
    std::vector<std::pair<int32_t, int32_t>> result;
    // Both buffers must hold kWidth*kHeight bytes in row-major order.
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            if (a[i] != b[i]) result.emplace_back(x, y);
        }
    }
    return result;
}

}  // namespace game_fixtures
