#include "platform/window/x11_window_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

// Xlib's error handler is one per process and takes no context, hence these.
Display* watchedDisplay = nullptr;
::Window watchedWindow = 0;
bool windowLost = false;
XErrorHandler previousHandler = nullptr;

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
    previousHandler = XSetErrorHandler(onXError);
}

X11WindowLoss::~X11WindowLoss() {
    if (watchedDisplay == nullptr) return;
    XSync(watchedDisplay, False);
    XSetErrorHandler(previousHandler);
    watchedDisplay = nullptr;
    watchedWindow = 0;
    previousHandler = nullptr;
}

bool X11WindowLoss::lost() const {
    return windowLost;
}

}  // namespace platform
