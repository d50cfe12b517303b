#pragma once
// Where the game's picture sits in a window of any size, and the way back from a point of the
// window to a pixel of the picture. The picture keeps its aspect ratio; bars fill the rest.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// How the picture is scaled to the window.
enum class ScaleMode {
    Linear,   // as large as fits, filtered smoothly
    Nearest,  // as large as fits, each pixel a sharp block
    Integer,  // the largest whole multiple that fits, sharp; as large as fits when none does
};

// "nearest", "linear" or "integer"; nothing for any other text.
std::optional<ScaleMode> scaleModeNamed(std::string_view name);

struct PictureRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRect&) const = default;
};

// The picture of frameWidth x frameHeight in a window of windowWidth x windowHeight, centred.
// Empty (width or height 0) when either size is not positive.
PictureRect pictureRect(int32_t windowWidth, int32_t windowHeight, uint32_t frameWidth,
                        uint32_t frameHeight, ScaleMode mode);

// A point of the window (wx, wy) as a pixel of the frame shown in `picture`: the pixel whose
// block on the screen holds the point. Points on the bars give values below 0 or at/beyond
// the frame's size, as a pointer outside a window would. An empty picture maps nothing: the
// point comes back unchanged.
void windowToFrame(int32_t wx, int32_t wy, const PictureRect& picture, uint32_t frameWidth,
                   uint32_t frameHeight, int32_t* x, int32_t* y);

}  // namespace platform
