#pragma once
// The game's one window and its event pump, with two backends behind one interface: an SDL2
// window on a display, and a headless window for tests, CI and demos. A window is also the
// presenter of the graphics device: the device shows its finished frames in it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/presenter.h"
#include "platform/window/letterbox.h"

namespace platform {

// What the event pump yields to the game's message loop.
enum class EventType {
    Quit,         // the window was closed (or a quit was posted)
    Activate,     // focus gained (activation 1) or lost (activation 0)
    Key,          // a key went down or up (DirectInput key code)
    MouseMove,    // the cursor moved (client pixels)
    MouseButton,  // a mouse button went down or up (0 left, 1 right, 2 middle, 3 extra)
};

struct WindowEvent {
    EventType type = EventType::Quit;
    int32_t activation = 0;  // Activate: 1 or 2 when activated, 0 when deactivated
    int32_t key = 0;         // Key: DirectInput key code, 0 when the key has none
    bool down = false;       // Key, MouseButton
    int32_t button = 0;      // MouseButton: 0 to 3
    int32_t x = 0, y = 0;    // MouseMove, MouseButton: cursor in client pixels
};

struct WindowOptions {
    std::string title = "KZT Shellcast beta";
    int32_t clientWidth = 640;
    int32_t clientHeight = 480;
    // The window's size on the screen at the start (0: the client size). A headless window
    // keeps it as a simulated size: its cursor is then given in window pixels and mapped
    // through the bars as a real pointer is.
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    // How the picture is scaled to the window's size (it keeps its aspect ratio).
    ScaleMode scaling = ScaleMode::Linear;
};

class Window : public gfx::Presenter {
  public:
    // Opens an SDL2 window (hidden until show()). Null when no display can be opened; then
    // `error` (if given) holds SDL's reason.
    static std::unique_ptr<Window> createSdl(const WindowOptions& options,
                                             std::string* error = nullptr);
    // A window without a display: frames are kept in memory, message boxes go to standard
    // error. Frames are also passed on to `sink` when one is given (for example a presenter
    // that writes screenshots); the sink must outlive the window.
    static std::unique_ptr<Window> createHeadless(const WindowOptions& options,
                                                  gfx::Presenter* sink = nullptr);

    ~Window() override = default;

    virtual bool isHeadless() const = 0;
    virtual void show() = 0;

    // Takes the next waiting event; false when none waits. Never blocks.
    virtual bool pollEvent(WindowEvent* event) = 0;
    // Takes the next event, waiting up to `timeoutMs` milliseconds for one to arrive; false
    // when none came. The calling thread sleeps meanwhile (headless: nothing can arrive while
    // the caller waits, so it returns at once).
    virtual bool waitEvent(WindowEvent* event, int32_t timeoutMs) = 0;
    // Queues an event behind those waiting (tests use it to activate or close the window).
    virtual void postEvent(const WindowEvent& event) = 0;
    // Queues a Quit event, as if the window had been closed.
    void postQuit() { postEvent(WindowEvent{}); }

    // Sets the size of the client area the device renders to; the window on the screen takes
    // that size too unless a window size was given in the options. Sizes of 0 or less are
    // kept as the client size the device sees (so device creation refuses them) but do not
    // change the size on the screen.
    virtual void setClientSize(int32_t width, int32_t height) = 0;
    // Covers the whole desktop (the picture keeps its aspect ratio) or returns to a window.
    virtual void setFullscreen(bool fullscreen) = 0;
    virtual bool isFullscreen() const = 0;

    // The cursor in client pixels (the client size of setClientSize, whatever the scaling on
    // the screen); outside the client area the values are below 0 or at/beyond the size.
    // False when the position is not known.
    virtual bool cursorPosition(int32_t* x, int32_t* y) const = 0;

    // The window's size on the screen, in the units of its pointer positions.
    virtual void windowSize(int32_t* width, int32_t* height) const = 0;
    // Where the picture lies in the window, bars around it.
    PictureRect pictureInWindow() const;
    // A point of the window (pointer units) as client pixels, through the bars.
    void windowToClient(int32_t wx, int32_t wy, int32_t* x, int32_t* y) const;

    // A modal message box with an OK button (headless: "caption: text" on standard error).
    virtual void messageBox(const char* caption, const char* text) = 0;

    // A copy of the last picture shown, as X8R8G8B8 pixels, `width` per row; kept only while
    // keepLastFrame(true), as it costs a copy per frame. Headless: the last frame presented.
    // SDL2: the window's content at the window's size, read back from the renderer. False
    // when there is nothing kept yet.
    virtual void keepLastFrame(bool on) = 0;
    virtual bool lastFrame(std::vector<uint32_t>* pixels, uint32_t* width,
                           uint32_t* height) const = 0;

    // The client size the device sees: the last setClientSize (0 for negative values).
    void clientSize(uint32_t* width, uint32_t* height) const override;

  protected:
    Window(int32_t width, int32_t height, ScaleMode scaling)
        : width_(width), height_(height), scaling_(scaling) {}
    int32_t width_, height_;
    ScaleMode scaling_;
};

// A message box over `owner`, or on standard error when there is no window.
void showMessageBox(Window* owner, const char* caption, const char* text);

}  // namespace platform
