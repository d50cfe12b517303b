#pragma once
// Where an effect is heard: its volume and stereo pan follow where it happens relative to
// the view, so a blast off screen to the right is quieter and on the right.

namespace kzt {

// The part of the world on screen, in world pixels.
struct SoundView {
    float left = 0, top = 0, width = 1, height = 1;
};

struct SoundPlacement {
    float volume = 1;  // 0 to 1
    float pan = 0;     // -1 left, 0 centre, 1 right
};

// Full volume anywhere on screen, then falling with the distance beyond the screen's edges
// (measured in half views: a quarter of full volume one half view out). The pan follows the
// offset from the view's centre: kEdgePan at the screen's left or right edge, wholly one side
// a little further out.
SoundPlacement placeSound(float x, float y, const SoundView& view);

constexpr float kEdgePan = 0.7f;

}  // namespace kzt
