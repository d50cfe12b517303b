#pragma once
// A short shake of the drawn picture when an explosion goes off near the view. It moves
// only what is drawn; the view the game keeps, and everything simulated, stay where they are.

#include <cstdint>

#include "engine/sound_placement.h"

namespace shellcast {

class ScreenShake {
  public:
    static constexpr float kMaxPixels = 4.0f;
    static constexpr float kSeconds = 0.3f;  // a shake has died away after this long
    // Explosions heard at less than this volume (see kzt::placeSound) are too far to shake.
    static constexpr float kNearVolume = 0.5f;

    // An explosion at world point (x, y), seen from `view`: on screen it shakes fully,
    // just beyond the edges less, further away not at all.
    void explosion(float x, float y, const kzt::SoundView& view);
    void advance(float seconds);
    // The picture's offset now, in whole pixels, at most kMaxPixels either way.
    int32_t offsetX() const;
    int32_t offsetY() const;

  private:
    float amplitude() const;

    float strength_ = 0;    // 0 to 1, of the latest shake
    float age_ = kSeconds;  // seconds since it began
};

}  // namespace shellcast
