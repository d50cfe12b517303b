/*
 * Closes an SDL window's X11 window from outside the program, through a second connection to the X
 * server, as another client would. Both public calls share one template. It gets the X11 id
 * through SDL, opens its own display connection, sends the request, waits for it with XSync, and
 * closes the connection. It returns NotX11 or NoConnection when one of those steps cannot be done.
 */
#include "tests/engine/x11_outside_close.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace testing_support {

namespace {

// Runs `request` on the window's X11 id through a connection of its own.
template <typename Request>
OutsideClose fromAnotherClient(SDL_Window* window, Request request) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // SDL_VERSION must fill info.version before SDL_GetWindowWMInfo is called. Any video backend
    // other than X11 ends here with NotX11.
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return OutsideClose::NotX11;
    }
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr) return OutsideClose::NoConnection;
    request(other, info.info.x11.window);
    // XSync waits until the server has handled the request, so it has taken effect before the
    // connection closes and the caller checks the window.
    XSync(other, False);
    XCloseDisplay(other);
    return OutsideClose::Done;
}

}  // namespace

OutsideClose destroyFromAnotherClient(SDL_Window* window) {
    return fromAnotherClient(window,
                             [](Display* other, ::Window id) { XDestroyWindow(other, id); });
}

OutsideClose killOwningClient(SDL_Window* window) {
    return fromAnotherClient(window, [](Display* other, ::Window id) { XKillClient(other, id); });
}

}  // namespace testing_support
