/*
 * Cuts a frame's time into equal world steps and runs them: splitFrame picks the count and step
 * time, and forEachWorldStep gives the first step the full controls and later steps only their
 * held part.
 */
#include "game/frame_steps.h"

#include <cmath>

namespace shellcast {

namespace {

// A bound on the steps of one frame, so that an absurd frame time cannot overflow the count.
constexpr double kMostStepsPerFrame = 1.0e6;

}  // namespace

FrameSteps splitFrame(float frameTime) {
    FrameSteps steps;
    steps.dt = frameTime;
    // The negated test also sends zero, negative and NaN times to a single step of the whole frame
    // time.
    if (!(frameTime > kLongestWorldStep)) return steps;
    // For example, 0.05 s gives ceil(0.05 / (1/30)) = 2 steps of 0.025 s each.
    const double count = std::fmin(
        std::ceil(static_cast<double>(frameTime) / static_cast<double>(kLongestWorldStep)),
        kMostStepsPerFrame);
    steps.count = static_cast<int32_t>(count);
    steps.dt = static_cast<float>(static_cast<double>(frameTime) / count);
    return steps;
}

Controls heldControls(const Controls& controls) {
    Controls held = controls;
    held.newWind = false;
    held.chargeStarted = false;
    return held;
}

void forEachWorldStep(float frameTime, const Controls& controls,
                      const std::function<void(float, const Controls&)>& step) {
    const FrameSteps steps = splitFrame(frameTime);
    step(steps.dt, controls);
    const Controls held = heldControls(controls);
    for (int32_t i = 1; i < steps.count; ++i) step(steps.dt, held);
}

}  // namespace shellcast
