#pragma once
// Where the engine's input devices read their samples: the keyboard as 256 state bytes
// indexed by DirectInput key code, the mouse as relative motion and four buttons, the cursor
// in client pixels, and the first game controller. Sources: SDL2 (a real window), idle
// (a headless window without a script) and scripted (see scripted_input.h).

#include <cstdint>
#include <memory>

namespace platform {

class Window;

// Bit 0x80 of a state byte means held.
inline constexpr uint8_t kHeld = 0x80;

struct MouseSample {
    int32_t dx = 0, dy = 0, dz = 0;  // motion since the previous sample
    uint8_t buttons[4] = {};         // 0 left, 1 right, 2 middle, 3 extra
};

// Axes -1000..1000; buttons as state bytes.
struct ControllerSample {
    int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    uint8_t buttons[128] = {};
};

class InputSource {
  public:
    virtual ~InputSource() = default;

    // Called once at the start of every input update, before the reads of that update.
    virtual void beginSample() {}

    // Opening the devices; false when the device cannot be made.
    virtual bool openKeyboard() { return true; }
    virtual bool openMouse() { return true; }
    // True when a game controller is attached and could be opened (the first one found).
    virtual bool openController() { return false; }
    // Called when the window is activated or deactivated.
    virtual void reacquire() {}

    virtual bool readKeyboard(uint8_t state[256]) = 0;
    virtual bool readMouse(MouseSample* sample) = 0;
    // The cursor in client pixels of the window (may lie outside the client area).
    virtual bool cursorPosition(int32_t* x, int32_t* y) = 0;
    virtual bool readController(ControllerSample* /*sample*/) { return false; }
};

// Reads the keyboard, mouse and first game controller through SDL for an SDL window.
// Null when `window` is not an SDL window.
std::unique_ptr<InputSource> createSdlInputSource(Window* window);

// A source on which nothing is ever pressed and the cursor stays at (0, 0).
std::unique_ptr<InputSource> createIdleInputSource();

// The source that suits the window: SDL for an SDL window, idle for a headless one.
std::unique_ptr<InputSource> createInputSourceFor(Window* window);

// Scales an SDL controller axis (-32768..32767) to -1000..1000, full deflection reaching
// exactly -1000 and 1000.
int32_t scaleControllerAxis(int32_t sdlValue);

}  // namespace platform
