#pragma once
// Glyph rendering from an installed font file, for the glyph sheet and the message pictures.
// The only code of the tools that talks to FreeType and fontconfig.

#include <cstdint>
#include <memory>
#include <string>

#include "tools/common/canvas.h"

namespace makeassets {

// The font file used when none is given: fontconfig's match for a bold sans face, else the
// DejaVu Sans Bold of the usual Debian location; empty when neither exists.
std::string findDefaultFont();

struct RenderedGlyph {
    tools::Canvas coverage;  // white, alpha = coverage; empty for blank glyphs such as space
    int left = 0;            // from the pen to the bitmap's left edge
    int top = 0;             // from the baseline up to the bitmap's top edge
    float advance = 0;       // pen movement in pixels
    bool present = false;    // the font has a glyph for the character
};

class FontRasterizer {
  public:
    FontRasterizer();
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    // False with `error` naming the file and the reason when the font cannot be loaded.
    bool open(const std::string& path, std::string* error);
    // Renders `codepoint` antialiased at `pixelSize` (the em size in pixels).
    RenderedGlyph render(uint32_t codepoint, int pixelSize) const;
    // Ascent above the baseline at `pixelSize`, in whole pixels.
    int ascent(int pixelSize) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace makeassets
