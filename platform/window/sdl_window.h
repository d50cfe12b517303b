#pragma once
// Inside platform/: reaching the SDL window behind a platform::Window.

struct SDL_Window;

namespace platform {

class Window;

// The SDL window of an SDL-backed Window; null for any other window.
SDL_Window* sdlWindowOf(Window* window);

}  // namespace platform
