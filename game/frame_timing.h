#pragma once
// Where a frame's time goes: runFrame marks the end of each of its phases, and a recorder,
// when one is installed (the frame benchmark does), takes the marks. Without a recorder a
// mark costs one test of a null pointer.

#include <cstdint>

namespace shellcast {

// The phases of a drawn frame, in the order runFrame goes through them.
enum class FramePhase : uint8_t {
    BeginAndClear,       // begin the scene, clear colour and depth
    Input,               // input sample, frame time, camera and transforms, scrolling
    Terrain,             // background and tiles
    PlayersAndShell,     // player physics and pictures, the shell and its impact
    Labels,              // angles, name tags, wind indicator, strength bar
    Particles,           // aging and drawing the particles
    PointerAndControls,  // the pointer dot, the keys and the mouse button
    Text,                // the status lines (and carving under a held left button)
    Present,             // end of scene and presentation
};
inline constexpr int kFramePhaseCount = 9;

// Receives the marks of every frame: frameStarted() first, then phaseDone() for each phase in
// order. A frame given up for a lost device gets frameStarted() and no phase.
class FrameTimingRecorder {
  public:
    virtual ~FrameTimingRecorder() = default;
    virtual void frameStarted() = 0;
    virtual void phaseDone(FramePhase phase) = 0;
};

// The installed recorder, or null (the default).
inline FrameTimingRecorder* frameTimingRecorder = nullptr;

inline void markFrameStart() {
    if (frameTimingRecorder != nullptr) frameTimingRecorder->frameStarted();
}
inline void markPhaseDone(FramePhase phase) {
    if (frameTimingRecorder != nullptr) frameTimingRecorder->phaseDone(phase);
}

}  // namespace shellcast
