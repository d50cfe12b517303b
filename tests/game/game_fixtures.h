#pragma once
// Small terrains built in code for the game's tests, and a device-less battlefield holding one
// with the players standing on it.

#include <cstdint>
#include <utility>
#include <vector>

#include "game/battlefield.h"
#include "game/environment.h"
#include "game/player_list.h"
#include "game/shell_flight.h"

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

// Prepares `terrain` without a graphics device and gives it `mask` as its loaded map.
void useMask(shellcast::Battlefield& terrain, const Mask& mask);

// Gravity 9.8 and no wind.
shellcast::Environment calmEnvironment();

// A device-less battlefield holding `mask` as its loaded map, the forces acting on it, and a
// player list standing on it.
class Field {
  public:
    explicit Field(const Mask& mask);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    shellcast::Battlefield& terrain() { return terrain_; }
    shellcast::PlayerList& players() { return players_; }
    // Calm until a test changes it.
    shellcast::Environment& environment() { return environment_; }

    // One step of `dt` seconds as the world takes it: every player, then the shell.
    shellcast::ShellState step(float dt);
    // `steps` such steps.
    void run(int steps, float dt);

  private:
    shellcast::Battlefield terrain_;
    shellcast::PlayerList players_{terrain_};
    shellcast::Environment environment_ = calmEnvironment();
};

// Mask bytes that differ between two masks, as (x, y) pairs.
std::vector<std::pair<int32_t, int32_t>> differences(const uint8_t* a, const uint8_t* b);

}  // namespace game_fixtures
