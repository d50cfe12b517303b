#pragma once
// The scripted input source of headless runs: a text file of timed key, mouse-button and
// cursor events, one per line, applied before the input sample of their frame (frames
// counted from 0, one per input update). '#' starts a comment.
//
//   <frame> key down <NAME or code>    NAME: ESCAPE, RETURN, SPACE, LEFT, RIGHT, UP, DOWN,
//   <frame> key up <NAME or code>            A-Z, 0-9, F1-F12; or a decimal key code 0-255
//   <frame> mouse <x> <y>              cursor in window pixels (the client pixels unless
//                                      the window has a size of its own on the screen)
//   <frame> button down <0-3>
//   <frame> button up <0-3>
//   <frame> quit                       as if the window were closed
//   <frame> dt <seconds>               the frame lasts exactly this long (0 to 3600), in place
//                                      of the clock's measure
//   0 seed <N>                         the run's random numbers start from seed N (0 or more)

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_source.h"

namespace platform {

struct ScriptEvent {
    enum class Kind { KeyDown, KeyUp, Mouse, ButtonDown, ButtonUp, Quit, FrameTime, Seed };
    int64_t frame = 0;
    Kind kind = Kind::Quit;
    int32_t a = 0;         // key code, button, or cursor x
    int32_t b = 0;         // cursor y
    float seconds = 0.0f;  // the frame's duration (FrameTime)
    int64_t seed = 0;      // the run's seed (Seed)
    int line = 0;          // line of the script, from 1
};

// The longest frame a script may set, in seconds.
inline constexpr float kMaxScriptFrameSeconds = 3600.0f;

// The seed a script gives the run (its last seed event), or -1 when it gives none.
int64_t scriptSeed(const std::vector<ScriptEvent>& events);

// Parses a script. On a bad line returns false with `error` as "<name>:<line>: <problem>".
// Events come back sorted by frame; events of one frame keep their order in the file.
bool parseInputScript(std::string_view text, std::string_view name,
                      std::vector<ScriptEvent>* events, std::string* error);

class ScriptedInputSource final : public InputSource {
  public:
    // `window` receives the script's quit events (postQuit) and maps the cursor from its
    // window pixels to client pixels, through the bars around the picture; may be null
    // (then the cursor is taken as client pixels).
    ScriptedInputSource(std::vector<ScriptEvent> events, Window* window);

    // Reads and parses a script file. Null with `error` set ("<path>: cannot read" or the
    // parse error naming the file and line) when it fails.
    static std::unique_ptr<ScriptedInputSource> load(const std::string& path, Window* window,
                                                     std::string* error);

    // Applies the events of the current frame, then counts the frame.
    void beginSample() override;
    bool readKeyboard(uint8_t state[256]) override;
    bool readMouse(MouseSample* sample) override;
    bool cursorPosition(int32_t* x, int32_t* y) override;

    // Frames sampled so far (the frame the next beginSample applies).
    int64_t frame() const { return frame_; }
    // The duration the script sets for the frame sampled last; false when it sets none.
    bool frameTime(float* seconds) const;

  private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
    int64_t frame_ = 0;
    bool hasFrameTime_ = false;
    float frameTime_ = 0.0f;
    Window* window_;
    uint8_t keys_[256] = {};
    uint8_t buttons_[4] = {};
    int32_t x_ = 0, y_ = 0;
    int32_t sampledX_ = 0, sampledY_ = 0;  // cursor at the previous mouse read
};

}  // namespace platform
