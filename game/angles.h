#pragma once
// Angles of the game, in single precision as the game computes with them.

namespace shellcast {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kQuarterPi = 0.7853982f;
inline constexpr float kFiveQuarterPi = 3.926991f;
inline constexpr float kHalfPi = 1.5707964f;

// Degrees to radians, in single precision.
inline float toRadians(float degrees) {
    return degrees / 180.0f * kPi;
}

}  // namespace shellcast
