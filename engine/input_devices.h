#pragma once
// The input devices of the engine: keyboard, mouse and (if attached) the first game
// controller, sampled once per frame and turned into what the game asks: is a key held, was
// it newly pressed since the last update, is a mouse button held, where is the cursor in the
// logical screen.

#include <cstdint>
#include <memory>

namespace platform {
class Window;
class InputSource;
}  // namespace platform

namespace kzt {

class InputDevices {
  public:
    // Stand-in for the program instance handle of Init (not used on this platform).
    using InstanceHandle = void*;

    InputDevices();
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Opens the keyboard, the mouse and the first game controller. The source is the one
    // given to UseSource, or else the one that suits the window (SDL for an SDL window, an
    // idle source for a headless one).
    bool Init(platform::Window* window, InstanceHandle instance);
    // Logical screen size; also reads the window's client size for the cursor mapping.
    void SetScreenSize(int32_t width, int32_t height);
    // Samples every device; once per frame.
    void Update();
    // Called on every activation change of the window.
    void Reacquire();

    // 0x80 while held, else 0 (0 for codes outside 0-255).
    uint8_t IsKeyDown(int32_t key) const;
    // 1 from the update that first saw the key down until the next update, else 0.
    uint8_t IsKeyPressed(int32_t key) const;
    // Buttons 0 to 3 (0 outside).
    uint8_t IsMouseButtonDown(int32_t button) const;
    uint8_t IsMouseButtonPressed(int32_t button) const;

    // Source of the samples, used by the next Init instead of the window's own (for example
    // a scripted source in headless runs). Not owned; must outlive this object's use of it.
    void UseSource(platform::InputSource* source);

    // Relative mouse motion and the controller of the last update.
    int32_t GetMouseDX() const { return mouseDX; }
    int32_t GetMouseDY() const { return mouseDY; }
    bool HasJoystick() const { return joystickPresent; }
    // -1, 0 or 1: only an axis at exactly -1000 or 1000 counts.
    int32_t GetJoystickX() const { return joystickX; }
    int32_t GetJoystickY() const { return joystickY; }
    // 1 while the controller's button (0 to 127) is held.
    uint8_t GetJoystickButton(int32_t button) const;

    // Cursor position in logical screen units; the game reads them directly.
    int32_t mouseX;
    int32_t mouseY;

  private:
    // The steps of Update, in order: keyboard and mouse read from the source, presses worked
    // out from them, the cursor scaled to screen units, the controller read.
    void sampleKeyboardAndMouse();
    void updatePresses();
    void updateCursor();
    void updateController();

    struct MouseState {
        int32_t x, y, z;
        uint8_t buttons[4];
    };

    platform::Window* window;
    uint8_t keyState[256];
    uint8_t keyPressed[256];
    uint8_t keyPrevious[256];
    MouseState mouseState;
    uint8_t mousePressed[4];
    uint8_t mousePrevious[4];
    bool joystickPresent;
    int32_t screenWidth, screenHeight;
    int32_t clientWidth, clientHeight;
    int32_t mouseDX, mouseDY;
    int32_t joystickX, joystickY;
    uint8_t joystickButtons[128];

    platform::InputSource* source;                     // the source in use (null before Init)
    platform::InputSource* givenSource;                // from UseSource
    std::unique_ptr<platform::InputSource> ownSource;  // made by Init for the window
};

}  // namespace kzt
