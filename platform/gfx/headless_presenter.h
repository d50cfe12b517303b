#pragma once
// A presenter without a window: keeps the last presented frame in memory, for tests, tools
// and headless runs, and writes it out as a PNG screenshot.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/presenter.h"

namespace gfx {

class HeadlessPresenter : public Presenter {
  public:
    // `width` x `height` is the client size reported to the device.
    HeadlessPresenter(uint32_t width, uint32_t height);

    void clientSize(uint32_t* width, uint32_t* height) const override;
    bool present(const FrameView& frame) override;

    // The client size the device sees; a later reset picks it up.
    void setClientSize(uint32_t width, uint32_t height);
    // Test hook: while set, present() refuses frames.
    void setFailPresents(bool fail) { failPresents_ = fail; }

    // The last frame presented (X8R8G8B8, `frameWidth()` pixels per row); empty before the
    // first one.
    bool hasFrame() const { return presented_ > 0; }
    uint64_t framesPresented() const { return presented_; }
    uint32_t frameWidth() const { return frameWidth_; }
    uint32_t frameHeight() const { return frameHeight_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    // The pixel at (x, y) of the last frame; 0 outside it.
    uint32_t pixel(uint32_t x, uint32_t y) const;

    // Writes the last frame as an RGB PNG; false when there is none or the file cannot be
    // written.
    bool writePng(const std::string& path) const;

  private:
    uint32_t clientWidth_, clientHeight_;
    uint32_t frameWidth_ = 0, frameHeight_ = 0;
    std::vector<uint32_t> pixels_;
    uint64_t presented_ = 0;
    bool failPresents_ = false;
};

// Writes X8R8G8B8 pixels (`pitch` pixels per row) as an RGB PNG file.
bool writePngFile(const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height,
                  uint32_t pitch);
// The same picture as PNG bytes in `png`.
bool encodePng(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
               std::string* png);

}  // namespace gfx
