#pragma once
// An RGBA picture in memory for the tools that draw or cut images: pixels top row first,
// 8 bits per channel, straight (not premultiplied) alpha.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// 0xRRGGBB with the given alpha.
constexpr Rgba rgb(uint32_t hex, uint8_t alpha = 255) {
    return Rgba{static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8),
                static_cast<uint8_t>(hex), alpha};
}

// Linear mix of two colours, alpha included: t = 0 gives `a`, t = 1 gives `b`.
Rgba mix(Rgba a, Rgba b, float t);
// Scales the colour channels by `factor` (below 1 darker; above 1 moves towards white).
Rgba shade(Rgba c, float factor);
// The same colour with another alpha.
Rgba withAlpha(Rgba c, uint8_t alpha);

class Canvas {
  public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = Rgba{});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Unchecked access; the caller keeps x, y inside the picture.
    Rgba& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    // RGBA bytes, rows top to bottom, 4 * width bytes per row.
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(pixels_.data()); }

    void fill(Rgba c);
    // Source-over composition of `c`, its alpha scaled by `coverage` (0..1); outside: nothing.
    void blend(int x, int y, Rgba c, float coverage = 1.0f);
    // Composes `src` with its top-left corner at (dx, dy), clipped to this picture.
    void blit(const Canvas& src, int dx, int dy);
    // Copies pixels unchanged (alpha too), clipped to both pictures.
    void copyRect(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy);
    // A w x h piece from (x, y); parts outside this picture come out transparent.
    Canvas crop(int x, int y, int w, int h) const;
    // Resampled to w x h: averaging when shrinking, bilinear when growing.
    Canvas resized(int w, int h) const;

    // Alpha at or above `threshold` becomes 255, below it 0: for textures stored with one
    // bit of alpha, so that what is seen is decided here and not by a format conversion.
    void binarizeAlpha(uint8_t threshold = 128);
    // Every transparent pixel touching an opaque one (alpha >= 128, 8 neighbours) becomes
    // `colour`: a one-pixel outline around the opaque shapes.
    void outline(Rgba colour);

  private:
    int width_ = 0, height_ = 0;
    std::vector<Rgba> pixels_;
};

}  // namespace tools
