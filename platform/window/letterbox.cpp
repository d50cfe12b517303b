/*
 * Centres the largest picture of the frame's aspect ratio that fits the window, or a whole
 * multiple of it, and maps window points back to frame pixels by scaling against that rectangle
 * and rounding down.
 */
#include "platform/window/letterbox.h"

#include <algorithm>

namespace platform {

std::optional<ScaleMode> scaleModeNamed(std::string_view name) {
    if (name == "linear") return ScaleMode::Linear;
    if (name == "nearest") return ScaleMode::Nearest;
    if (name == "integer") return ScaleMode::Integer;
    return std::nullopt;
}

PictureRect pictureRect(int32_t windowWidth, int32_t windowHeight, uint32_t frameWidth,
                        uint32_t frameHeight, ScaleMode mode) {
    if (windowWidth <= 0 || windowHeight <= 0 || frameWidth == 0 || frameHeight == 0) return {};
    // Widened to 64 bits so products such as w * fh cannot overflow.
    const int64_t w = windowWidth, h = windowHeight, fw = frameWidth, fh = frameHeight;
    int64_t width = w, height = h;
    const int64_t multiple = std::min(w / fw, h / fh);
    if (mode == ScaleMode::Integer && multiple >= 1) {
        width = fw * multiple;
        height = fh * multiple;
    } else if (w * fh > h * fw) {
        width = h * fw / fh;  // bars left and right
    } else {
        height = w * fh / fw;  // bars above and below
    }
    return PictureRect{static_cast<int32_t>((w - width) / 2),
                       static_cast<int32_t>((h - height) / 2), static_cast<int32_t>(width),
                       static_cast<int32_t>(height)};
}

namespace {

// Rounds towards minus infinity, so that points left of or above the picture stay negative.
int32_t floorDivide(int64_t numerator, int64_t denominator) {
    const int64_t q = numerator / denominator;
    // Division truncates toward zero: -5 / 4 gives -1, and since -1 * 4 > -5, the result moves
    // down to -2.
    return static_cast<int32_t>(q * denominator > numerator ? q - 1 : q);
}

}  // namespace

void windowToFrame(int32_t wx, int32_t wy, const PictureRect& picture, uint32_t frameWidth,
                   uint32_t frameHeight, int32_t* x, int32_t* y) {
    if (picture.width <= 0 || picture.height <= 0 || frameWidth == 0 || frameHeight == 0) {
        *x = wx;
        *y = wy;
        return;
    }
    *x = floorDivide((int64_t{wx} - picture.x) * frameWidth, picture.width);
    *y = floorDivide((int64_t{wy} - picture.y) * frameHeight, picture.height);
}

}  // namespace platform
