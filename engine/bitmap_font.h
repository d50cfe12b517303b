#pragma once
// The bitmap font (the "classe de fontes" of the log): single lines of 8-bit text drawn from
// a glyph sheet, one texture holding the 256 character codes in a 16 x 16 grid in code order.
// Each character is its own quad of the cell size; the pen then moves right by that
// character's advance, from a 256-entry table read from a glyph-size file (256 signed bytes,
// advance of code i at offset i; no header).

#include <cstdint>
#include <memory>

#include "engine/sprite_batch.h"
#include "engine/texture_list.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

namespace kzt {

class PackageFile;

// Writes the texture coordinates of character `code`'s cell into a quad laid out like the
// sprite batch's (V0 lower-left, V1 upper-left, V2 lower-right, V3 upper-right).
void fillGlyphTexCoords(SpriteVertex quad[4], uint8_t code);

class BitmapFont {
  public:
    BitmapFont() = default;
    ~BitmapFont() = default;
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Takes the device the font draws on (borrowed: it must outlive the font) and the size of
    // its screen in pixels, allocates the glyph quad and resets every advance to 16. A null
    // device is refused (logged) and leaves the font as it was: a font never given a device
    // draws nothing.
    void createVertexBuffer(gfx::Device* device, int32_t screenWidth, int32_t screenHeight);
    // Borrows the glyph sheet; the cell size becomes the texture's size / 16. Null keeps the
    // cell size and draws untextured quads. Always true.
    bool setTexture(gfx::Texture* texture);
    // Sets the cell size, scaling the advances by width / old cell width (kept as floats so
    // that scaling back restores them). Always true.
    bool setCharSize(int32_t width, int32_t height);
    void setCentring(bool horizontally, bool vertically);
    // Reads the 256 advances from directory + name (File) or from the package member `name`
    // (Package). Resource is not supported. A missing package member keeps the advances.
    bool loadGlyphSizes(const char* name, const char* directory, TextureSource source,
                        PackageFile* package);

    // Width in pixels of the printf-formatted text: the sum of its advances plus a margin of
    // two advances of code 0. Text is cut at 255 characters. 0 before createVertexBuffer.
    int32_t textWidth(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // Draws the printf-formatted text (cut at 255 characters) with the top-left corner of
    // its first cell at screen pixel (x, y) (with centring: the middle of the measured width,
    // and of the cell height), every glyph in `colour`, each glyph turned by `rotation`
    // radians about its own lower-left corner. False when nothing could be drawn.
    bool drawText(int32_t x, int32_t y, uint32_t colour, float rotation, const char* format, ...)
        __attribute__((format(printf, 6, 7)));

    int32_t cellWidth() const { return cellWidth_; }
    int32_t cellHeight() const { return cellHeight_; }
    int8_t advance(uint8_t code) const { return advances_[code]; }
    float scaledAdvance(uint8_t code) const { return scaledAdvances_[code]; }
    // The quad of the last glyph drawn; null before createVertexBuffer.
    const SpriteVertex* vertices() const { return vertices_.get(); }

  private:
    void writeQuadPositions();

    gfx::Device* device_ = nullptr;
    int32_t screenWidth_ = 0, screenHeight_ = 0;
    gfx::Texture* texture_ = nullptr;
    int32_t cellWidth_ = 0, cellHeight_ = 0;
    int8_t advances_[256] = {};
    float scaledAdvances_[256] = {};
    std::unique_ptr<SpriteVertex[]> vertices_;
    gfx::Matrix worldMatrix_{};
    gfx::Matrix scratchMatrix_{};
    bool centreHorizontally_ = false, centreVertically_ = false;
};

}  // namespace kzt
