#pragma once
// Angles of the game, in single precision as the game computes with them.

#include <numbers>

namespace shellcast {

inline constexpr float kPi = std::numbers::pi_v<float>;  // 3.1415927
inline constexpr float kQuarterPi = kPi / 4.0f;
inline constexpr float kFiveQuarterPi = 5.0f * kPi / 4.0f;
inline constexpr float kHalfPi = kPi / 2.0f;

// Degrees to radians, in single precision.
inline float toRadians(float degrees) {
    return degrees / 180.0f * kPi;
}

}  // namespace shellcast
