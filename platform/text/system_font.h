#pragma once
// System-font text: a face looked up with fontconfig from a logical-font description,
// rendered antialiased with FreeType and blended straight into the device's back buffer.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/types.h"

namespace gfx {
class Device;
}

namespace platform {

// The logical-font record, field by field.
struct FontDescription {
    int32_t height = 0;  // > 0: cell height (ascent + descent); < 0: character height; 0: 12
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;  // 400 normal, 700 bold
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 1;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;  // low two bits: 0 default, 1 fixed, 2 variable pitch
    char faceName[32] = {};      // zero-terminated, at most 31 characters
};

// A font object on a device, with counted references like the device's other objects.
class SystemFont {
  public:
    // Finds and opens a face for `description`. kOutOfMemory when memory runs out,
    // kNotAvailable when no installed font file could be opened, kInvalidCall for a null
    // device. `*font` is null on failure.
    static gfx::Result create(gfx::Device* device, const FontDescription& description,
                              SystemFont** font);

    uint32_t addRef();
    uint32_t release();

    // A drawing bracket around drawText calls.
    gfx::Result begin();
    gfx::Result end();
    // Draws Windows-1252 `text` (up to its terminator when `length` is -1) with its top-left
    // corner at (x, y) in back-buffer pixels, blending `colour` (ARGB) by its alpha and the
    // glyphs' coverage; '\n' starts a new line. Returns the height of the drawn text in
    // pixels, 0 on failure (outside a bracket, or no back buffer). Pixels outside the back
    // buffer are skipped.
    int32_t drawText(const char* text, int32_t length, int32_t x, int32_t y, uint32_t colour);

    // Device-loss notifications. The glyphs live in main memory and the back buffer is
    // looked up on every draw, so text draws again as soon as the device is back.
    void onLostDevice() {}
    void onResetDevice() {}

    const FontDescription& description() const { return description_; }
    // The font file fontconfig chose, and the line height in pixels.
    const std::string& fileName() const;
    int32_t lineHeight() const;
    // Advance of `text` in pixels (single line).
    int32_t measure(const char* text) const;

    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    // An open face at one pixel size with its glyph cache (shared by fonts alike).
    struct Face;

  private:
    SystemFont(gfx::Device* device, const FontDescription& description, std::shared_ptr<Face> face);
    ~SystemFont();

    uint32_t refs_ = 1;
    gfx::Device* device_;
    FontDescription description_;
    std::shared_ptr<Face> face_;
    bool inBracket_ = false;
};

}  // namespace platform
