#include "platform/window/x11_window_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

// Xlib's error handler is one per process and takes no context, hence these.
Display* watchedDisplay = nullptr;
::Window watchedWindow = 0;
bool windowLost = false;
bool displayLost = false;
XErrorHandler previousHandler = nullptr;
XIOErrorHandler previousIOHandler = nullptr;

// The connection itself is gone (the client killed, as `xdotool windowkill` does, or the server
// ended): Xlib's default handlers end the process. Returning from both instead leaves the
// display marked dead, and Xlib's later calls on it fail without a request.
int onIOError(Display* display) {
    if (display == watchedDisplay) return 0;
    return previousIOHandler != nullptr ? previousIOHandler(display) : 0;
}

void onConnectionLost(Display* display, void*) {
    if (display != watchedDisplay) return;
    windowLost = true;
    displayLost = true;
}

int onXError(Display* display, XErrorEvent* error) {
    if (display == watchedDisplay && error->resourceid == watchedWindow) {
        windowLost = true;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

X11WindowLoss::X11WindowLoss(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    watchedDisplay = info.info.x11.display;
    watchedWindow = info.info.x11.window;
    windowLost = false;
    displayLost = false;
    previousHandler = XSetErrorHandler(onXError);
    previousIOHandler = XSetIOErrorHandler(onIOError);
    XSetIOErrorExitHandler(watchedDisplay, onConnectionLost, nullptr);
}

X11WindowLoss::~X11WindowLoss() {
    if (watchedDisplay == nullptr) return;
    if (!displayLost) XSync(watchedDisplay, False);
    XSetErrorHandler(previousHandler);
    XSetIOErrorExitHandler(watchedDisplay, nullptr, nullptr);  // Xlib's own again
    XSetIOErrorHandler(previousIOHandler);
    watchedDisplay = nullptr;
    watchedWindow = 0;
    previousHandler = nullptr;
    previousIOHandler = nullptr;
}

bool X11WindowLoss::lost() const {
    return windowLost;
}

bool X11WindowLoss::connectionLost() const {
    return displayLost;
}

}  // namespace platform
