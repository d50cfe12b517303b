#include "tests/engine/x11_outside_close.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace testing_support {

OutsideClose destroyFromAnotherClient(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return OutsideClose::NotX11;
    }
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr) return OutsideClose::NoConnection;
    XDestroyWindow(other, info.info.x11.window);
    XSync(other, False);
    XCloseDisplay(other);
    return OutsideClose::Done;
}

}  // namespace testing_support
