// The headless presenter: the last frame in memory, screenshots as PNG.

#include "platform/gfx/headless_presenter.h"

#include <algorithm>

#include "platform/gfx/stb_bridge.h"

namespace gfx {

HeadlessPresenter::HeadlessPresenter(uint32_t width, uint32_t height)
    : clientWidth_(width), clientHeight_(height) {}

void HeadlessPresenter::clientSize(uint32_t* width, uint32_t* height) const {
    if (width) *width = clientWidth_;
    if (height) *height = clientHeight_;
}

void HeadlessPresenter::setClientSize(uint32_t width, uint32_t height) {
    clientWidth_ = width;
    clientHeight_ = height;
}

// Rows are copied one at a time because the frame's pitch may be wider than its width; the copy
// packs them at `frame.width` pixels each, which is the layout `pixel()` and `writePng()` index
// by. For example, with width 3 and pitch 4, source row 1 starts at pixel 4 and lands at pixel 3.
// A refused frame leaves the previous frame and the count unchanged.
bool HeadlessPresenter::present(const FrameView& frame) {
    if (failPresents_ || frame.pixels == nullptr) return false;
    frameWidth_ = frame.width;
    frameHeight_ = frame.height;
    pixels_.resize(size_t{frame.width} * frame.height);  // allocates only when the size grows
    for (uint32_t y = 0; y < frame.height; ++y) {
        const uint32_t* src = frame.pixels + size_t{y} * frame.pitch;
        std::copy(src, src + frame.width, pixels_.begin() + size_t{y} * frame.width);
    }
    ++presented_;
    return true;
}

uint32_t HeadlessPresenter::pixel(uint32_t x, uint32_t y) const {
    // Before the first frame both sizes are 0, so every query answers 0.
    if (x >= frameWidth_ || y >= frameHeight_) return 0;
    return pixels_[size_t{y} * frameWidth_ + x];
}

bool HeadlessPresenter::writePng(const std::string& path) const {
    if (!hasFrame()) return false;
    // The pitch is `frameWidth_` because `present()` stored the rows packed.
    return writePngFile(path, pixels_.data(), frameWidth_, frameHeight_, frameWidth_);
}

namespace {

// X8R8G8B8 pixels as packed RGB bytes.
std::vector<uint8_t> rgbBytes(const uint32_t* pixels, uint32_t width, uint32_t height,
                              uint32_t pitch) {
    // Three bytes per pixel in red, green, blue order; the top X byte is dropped. For example,
    // 0x00FF8040 becomes FF 80 40.
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t{y} * pitch + x];
            uint8_t* o = &rgb[(size_t{y} * width + x) * 3];
            o[0] = static_cast<uint8_t>(p >> 16);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p);
        }
    }
    return rgb;
}

}  // namespace

bool writePngFile(const std::string& path, const uint32_t* pixels, uint32_t width, uint32_t height,
                  uint32_t pitch) {
    // An empty image is refused here, so the encoder never sees a zero size.
    if (pixels == nullptr || width == 0 || height == 0) return false;
    return stb::writePng(path, rgbBytes(pixels, width, height, pitch).data(), width, height, 3);
}

bool encodePng(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
               std::string* png) {
    if (pixels == nullptr || width == 0 || height == 0) return false;
    return stb::encodePng(rgbBytes(pixels, width, height, pitch).data(), width, height, 3, png);
}

}  // namespace gfx
