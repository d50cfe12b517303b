#pragma once
// Records a session's input as an input script (see scripted_input.h): it stands between the
// input devices and the real source, hands every sample on unchanged, and writes down what
// changed in it - keys and mouse buttons going down or up, the cursor moving - under the
// number of the frame that sampled it, plus each frame's duration. Played back with
// ScriptedInputSource, the recording gives the input devices the same samples.

#include <cstdint>
#include <string>

#include "platform/input/input_source.h"

namespace platform {

class RecordingInputSource final : public InputSource {
  public:
    // `source` is the source recorded; it is borrowed and must outlive this object.
    explicit RecordingInputSource(InputSource& source) : source_(source) {}

    void beginSample() override;
    bool openKeyboard() override { return source_.openKeyboard(); }
    bool openMouse() override { return source_.openMouse(); }
    bool openController() override { return source_.openController(); }
    void reacquire() override { source_.reacquire(); }
    bool readKeyboard(uint8_t state[256]) override;
    bool readMouse(MouseSample* sample) override;
    bool cursorPosition(int32_t* x, int32_t* y) override;
    bool readController(ControllerSample* sample) override {
        return source_.readController(sample);
    }

    // Writes down the duration the game gave the frame sampled last ("dt", nine significant
    // digits: the float reads back exact).
    void recordFrameTime(float seconds);

    // Frames sampled so far.
    int64_t frames() const { return frames_; }
    // The events recorded so far, one script line each.
    const std::string& events() const { return events_; }

  private:
    void addLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

    InputSource& source_;
    std::string events_;
    int64_t frames_ = 0;
    bool keysHeld_[256] = {};
    bool buttonsHeld_[4] = {};
    int32_t x_ = 0, y_ = 0;  // the cursor as a script starts it
};

}  // namespace platform
