/*
 * Wraps another InputSource, passes every call and sample through unchanged, and appends a script
 * line each time a key, a mouse button or the clamped cursor differs from the state last written.
 * keysHeld_, buttonsHeld_ and x_/y_ hold the state the script has reached, so a key held for many
 * frames gives one down line and one up line. beginSample must run before the reads of each frame:
 * it bumps frames_, and addLine stamps lines with frames_ - 1, so the first sampled frame is
 * written as frame 0.
 */
#include "platform/input/recording_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// The bound of cursor coordinates in a script.
constexpr int32_t kMaxCoordinate = 1000000;

}  // namespace

// Output longer than the 96-byte buffer is cut by snprintf; the frame prefix is written first, so
// the event text is what gets shortened.
void RecordingInputSource::addLine(const char* format, ...) {
    char line[96];
    const int prefix =
        std::snprintf(line, sizeof line, "%lld ", static_cast<long long>(frames_ - 1));
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + prefix, sizeof line - static_cast<size_t>(prefix), format, args);
    va_end(args);
    events_ += line;
    events_ += '\n';
}

void RecordingInputSource::beginSample() {
    source_.beginSample();
    ++frames_;
}

bool RecordingInputSource::readKeyboard(uint8_t state[256]) {
    const bool read = source_.readKeyboard(state);
    // All 256 codes are compared on each read; only those whose held bit changed since the last
    // read produce a line.
    for (int code = 0; code < 256; ++code) {
        const bool held = (state[code] & kHeld) != 0;
        if (held == keysHeld_[code]) continue;
        keysHeld_[code] = held;
        // Codes as numbers of at least two digits: a single digit would name a digit key.
        addLine("key %s %02d", held ? "down" : "up", code);
    }
    return read;
}

bool RecordingInputSource::readMouse(MouseSample* sample) {
    const bool read = source_.readMouse(sample);
    for (int button = 0; button < 4; ++button) {
        const bool held = (sample->buttons[button] & kHeld) != 0;
        if (held == buttonsHeld_[button]) continue;
        buttonsHeld_[button] = held;
        addLine("button %s %d", held ? "down" : "up", button);
    }
    return read;
}

// The caller receives the unclamped position; only the recorded copy is clamped to the range the
// script parser accepts, and nothing is written when the source fails.
bool RecordingInputSource::cursorPosition(int32_t* x, int32_t* y) {
    if (!source_.cursorPosition(x, y)) return false;
    const int32_t cx = std::clamp(*x, -kMaxCoordinate, kMaxCoordinate);
    const int32_t cy = std::clamp(*y, -kMaxCoordinate, kMaxCoordinate);
    if (cx != x_ || cy != y_) {
        x_ = cx;
        y_ = cy;
        addLine("mouse %d %d", static_cast<int>(cx), static_cast<int>(cy));
    }
    return true;
}

void RecordingInputSource::recordFrameTime(float seconds) {
    addLine("dt %.9g", static_cast<double>(seconds));
}

}  // namespace platform
