/*
 * Turns explosions into a decaying offset of the drawn picture. explosion sets a strength from how
 * loud the blast would sound at the view, and advance ages it. The offsets swing on sine and
 * cosine waves whose size falls quadratically to zero over kSeconds.
 */
#include "game/screen_shake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace shellcast {

namespace {

// Two unrelated rates, so the picture wanders rather than moving along a line.
constexpr float kRateX = 37.0f, kRateY = 29.0f;  // swings per second
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

void ScreenShake::explosion(float x, float y, const kzt::SoundView& view) {
    const float closeness = kzt::placeSound(x, y, view).volume;
    if (closeness < kNearVolume) return;
    // Keeps the stronger of the new blast and what is left of the current shake, so a faint blast
    // never cuts a strong one short.
    strength_ = std::max(closeness, amplitude() / kMaxPixels);
    age_ = 0;
}

void ScreenShake::advance(float seconds) {
    age_ = std::min(age_ + seconds, kSeconds);
}

float ScreenShake::amplitude() const {
    const float left = 1.0f - age_ / kSeconds;
    return kMaxPixels * strength_ * left * left;
}

int32_t ScreenShake::offsetX() const {
    return static_cast<int32_t>(std::lround(amplitude() * std::sin(kTwoPi * kRateX * age_)));
}

int32_t ScreenShake::offsetY() const {
    return static_cast<int32_t>(std::lround(amplitude() * std::cos(kTwoPi * kRateY * age_)));
}

}  // namespace shellcast
