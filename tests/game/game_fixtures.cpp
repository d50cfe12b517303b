#include "tests/game/game_fixtures.h"

#include <algorithm>

#include "game/game_objects.h"

namespace game_fixtures {

Mask& Mask::fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t value) {
    x0 = std::clamp(x0, 0, kWidth);
    x1 = std::clamp(x1, 0, kWidth);
    y0 = std::clamp(y0, 0, kHeight);
    y1 = std::clamp(y1, 0, kHeight);
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) bytes_[static_cast<size_t>(y) * kWidth + x] = value;
    }
    return *this;
}

Field::Field(const Mask& mask) {
    field_.init(640, 480, nullptr);
    field_.useMask(mask.bytes().data(), static_cast<int32_t>(mask.bytes().size()));
    shellcast::setBattlefield(&field_);
}

Field::~Field() {
    shellcast::setBattlefield(nullptr);
}

void calmEnvironment(float frameTime) {
    shellcast::setEnvironment(9.8f, 0.0f, 0.0f, 0.0f, 0.0f, frameTime);
    shellcast::setHudObjects(nullptr, nullptr, nullptr);
    shellcast::resetWobble();
}

std::vector<std::pair<int32_t, int32_t>> differences(const uint8_t* a, const uint8_t* b) {
    std::vector<std::pair<int32_t, int32_t>> result;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            if (a[i] != b[i]) result.emplace_back(x, y);
        }
    }
    return result;
}

}  // namespace game_fixtures
