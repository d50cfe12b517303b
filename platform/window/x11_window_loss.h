#pragma once
// An X11 window destroyed by another client (a window manager's close without asking,
// `xdotool windowclose`): Xlib then reports an error for every request still made on it, and
// its default reaction to an error ends the process at once. The same holds when the whole
// connection is cut (`xdotool windowkill`, the server gone). While an X11WindowLoss lives,
// errors about its window and the loss of the connection are taken as the window's loss
// instead, which the owner shuts down on; every other error goes to the handler that was
// there before.

#include <SDL.h>

namespace platform {

class X11WindowLoss {
  public:
    // Watches `window` when SDL shows it through X11; otherwise watches nothing. One object at
    // a time.
    explicit X11WindowLoss(SDL_Window* window);
    // Waits for the errors of the requests made so far, still taking them as the loss.
    ~X11WindowLoss();
    X11WindowLoss(const X11WindowLoss&) = delete;
    X11WindowLoss& operator=(const X11WindowLoss&) = delete;

    // True once Xlib reported an error about the window or lost the connection.
    bool lost() const;
    // True once the connection to the display is gone: nothing more can be asked of it (a
    // request that waits for an answer would wait forever).
    bool connectionLost() const;
};

}  // namespace platform
