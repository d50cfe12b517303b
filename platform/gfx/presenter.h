#pragma once
// Where the device's finished frames go: a window (SDL2) or memory (headless).

#include <cstdint>

namespace gfx {

// A frame as 32-bit X8R8G8B8 pixels, `pitch` pixels per row.
struct FrameView {
    const uint32_t* pixels;
    uint32_t width, height, pitch;
};

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Size of the client area in pixels: the back buffer's size for a windowed device.
    virtual void clientSize(uint32_t* width, uint32_t* height) const = 0;
    // Shows a finished frame; false when it could not be shown.
    virtual bool present(const FrameView& frame) = 0;
};

}  // namespace gfx
