#pragma once
// A small software device for the 2-D drawing tests: a headless back buffer, an orthographic
// camera in which the pixel (x, y) is the world square from (x, H - y - 1) to (x + 1, H - y)
// (so world y = screen height - screen y at pixel edges, and texels are sampled at their
// centres), the sprite render states, and helpers to make textures and images.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx/device.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/gfx/ref.h"

namespace draw2d_test {

class TestDevice {
  public:
    // A device of width x height with the 2-D states.
    TestDevice(uint32_t width, uint32_t height);
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    gfx::Device* device() const { return device_.get(); }
    void clear(uint32_t colour);
    // The back buffer pixel (X8R8G8B8 with the top byte as the device leaves it), masked to RGB.
    uint32_t rgb(int32_t x, int32_t y) const;
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    bool writePng(const std::string& path) const;

  private:
    uint32_t width_, height_;
    gfx::HeadlessPresenter presenter_;
    gfx::Ref<gfx::Direct3D> d3d_;
    gfx::Ref<gfx::Device> device_;
};

// A texture of the device whose level 0 is filled from argb(x, y) (format 21, or converted to
// 25 or 26 by cutting channels to their top bits). The caller owns the one reference.
gfx::Ref<gfx::Texture> makeTexture(gfx::Device* device, uint32_t width, uint32_t height,
                                   gfx::Format format,
                                   const std::function<uint32_t(uint32_t x, uint32_t y)>& argb);

// An uncompressed 32-bit TGA, rows from the top, pixels from argb(x, y). A header's size can
// be given apart from the pixels written (for refused sizes).
std::string makeTga(uint32_t width, uint32_t height,
                    const std::function<uint32_t(uint32_t x, uint32_t y)>& argb);
std::string makeTgaHeaderOnly(uint32_t width, uint32_t height, uint32_t pixelsWritten);

}  // namespace draw2d_test
