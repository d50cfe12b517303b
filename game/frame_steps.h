#pragma once
// A frame's time cut into world steps. A long frame (a stall, a dragged window, a suspended
// process) is split into equal steps of at most kLongestWorldStep, so that a shell or a falling
// vehicle never moves far enough in one step to pass through thin ground. At ordinary frame
// times a frame is one step of the whole frame time, exactly as before.
//
// The controls of a frame act once: what was pressed in the frame (Enter's new wind, Space
// starting a charge) goes to the first step only; what is held (driving, aiming, charging,
// carving) acts in every step, for that step's time.

#include <cstdint>
#include <functional>

#include "game/controls.h"

namespace shellcast {

inline constexpr float kLongestWorldStep = 1.0f / 30.0f;

struct FrameSteps {
    int32_t count = 1;
    float dt = 0.0f;  // the time of each step
};

// The steps of a frame of `frameTime` seconds: one when it is at most kLongestWorldStep (or not
// a positive number), else the fewest equal steps no longer than that.
FrameSteps splitFrame(float frameTime);

// The controls of a step after the frame's first: the held controls without the presses.
Controls heldControls(const Controls& controls);

// Calls `step(dt, controls)` for each step of a frame of `frameTime` seconds, with the frame's
// controls for the first step and their held part for the others.
void forEachWorldStep(float frameTime, const Controls& controls,
                      const std::function<void(float, const Controls&)>& step);

}  // namespace shellcast
