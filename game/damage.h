#pragma once
// The damage a shell does in a match: by the distance from the impact to the middle of a
// vehicle, 400 energy at the point of impact down to none at 60 pixels.

#include <cmath>
#include <cstdint>

#include "game/player.h"

namespace shellcast {

inline constexpr float kDamageRadius = 60.0f;
inline constexpr float kFullDamage = 400.0f;
inline constexpr int32_t kFullEnergy = 1000;
// The middle of a vehicle lies this far above its contact point (the hull of its picture).
inline constexpr float kVehicleMiddleHeight = 20.0f;

// round(400 * (1 - d / 60)) for d < 60, else 0.
inline int32_t damageAt(float distance) {
    if (!(distance < kDamageRadius)) return 0;
    return static_cast<int32_t>(std::lround(kFullDamage * (1.0f - distance / kDamageRadius)));
}

// The distance from (x, y) to the middle of `player`'s vehicle.
inline float distanceToVehicle(const Player& player, float x, float y) {
    return std::hypot(x - player.x, y - (player.y - kVehicleMiddleHeight));
}

// The damage a shell striking at (x, y) does to `player`: no more than the energy it has left.
inline int32_t damageTo(const Player& player, float x, float y) {
    const int32_t damage = damageAt(distanceToVehicle(player, x, y));
    return damage < player.energy ? damage : player.energy;
}

}  // namespace shellcast
