#pragma once
// Where a frame's time goes: the game marks the end of each of its phases, and a recorder,
// when one is installed (the frame benchmark does), takes the marks. Without a recorder a
// mark costs one test of a null pointer.

#include <cstdint>

namespace shellcast {

// The phases of a drawn frame, in the order the game goes through them.
enum class FramePhase : uint8_t {
    BeginAndClear,    // begin the scene, clear colour and depth
    Input,            // input sample, frame time, camera and transforms, scrolling, the controls
    Step,             // the world's step: players, the shell and its impact, particles, controls
    Terrain,          // background and tiles, new craters painted into the tiles
    PlayersAndShell,  // the players' and the shell's pictures
    Labels,           // angles, name tags, wind indicator, strength bar
    Particles,        // the particles' pictures
    Pointer,          // the pointer dot
    Text,             // the status lines
    Present,          // end of scene and presentation
};
inline constexpr int kFramePhaseCount = 10;

// Receives the marks of every frame: frameStarted() first, then phaseDone() for each phase in
// order. A frame given up for a lost device gets frameStarted() and no phase.
class FrameTimingRecorder {
  public:
    virtual ~FrameTimingRecorder() = default;
    virtual void frameStarted() = 0;
    virtual void phaseDone(FramePhase phase) = 0;
};

}  // namespace shellcast
