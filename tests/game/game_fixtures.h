#pragma once
// Small terrains built in code for the game's tests, and a device-less battlefield holding one.

#include <cstdint>
#include <vector>

#include "game/battlefield.h"

namespace game_fixtures {

constexpr int32_t kWidth = shellcast::Battlefield::kWidth;
constexpr int32_t kHeight = shellcast::Battlefield::kHeight;

// A collision mask: 1 = free, 0 = solid.
class Mask {
  public:
    explicit Mask(uint8_t fill = 1) : bytes_(static_cast<size_t>(kWidth) * kHeight, fill) {}
    // Sets the half-open rectangle x0 <= x < x1, y0 <= y < y1 (clipped to the map).
    Mask& fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t value);
    Mask& solid(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return fill(x0, y0, x1, y1, 0); }
    // Every row from `surface` down solid.
    Mask& floor(int32_t surface) { return solid(0, surface, kWidth, kHeight); }
    uint8_t at(int32_t x, int32_t y) const { return bytes_[static_cast<size_t>(y) * kWidth + x]; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

// A battlefield prepared without a graphics device, holding `mask` as its loaded map, and set
// as the game objects' battlefield for its lifetime.
class Field {
  public:
    explicit Field(const Mask& mask);
    ~Field();
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;
    shellcast::Battlefield& operator*() { return field_; }
    shellcast::Battlefield* operator->() { return &field_; }

  private:
    shellcast::Battlefield field_;
};

// Sets the game objects' environment: gravity 9.8, no wind, the given frame time, no HUD
// objects, the wobble at rest.
void calmEnvironment(float frameTime);

// Mask bytes that differ between two masks, as (x, y) pairs.
std::vector<std::pair<int32_t, int32_t>> differences(const uint8_t* a, const uint8_t* b);

}  // namespace game_fixtures
