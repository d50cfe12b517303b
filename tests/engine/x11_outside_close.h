#pragma once
// What another X11 client can do to a window of ours (kept apart from the tests: Xlib's macros
// clash with GoogleTest's names).

#include <SDL.h>

namespace testing_support {

enum class OutsideClose { Done, NotX11, NoConnection };

// Destroys `window`'s X11 window through a connection of its own, as a window manager's
// forced close or `xdotool windowclose` does.
OutsideClose destroyFromAnotherClient(SDL_Window* window);
// Cuts the connection of the client that owns `window`'s X11 window, as `xdotool windowkill`
// does.
OutsideClose killOwningClient(SDL_Window* window);

}  // namespace testing_support
