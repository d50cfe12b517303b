#pragma once
// Text pictures made with the font: the bitmap font's glyph sheet with its advance table,
// and lines of text drawn into a canvas.

#include <string>
#include <string_view>

#include "tools/common/canvas.h"
#include "tools/makeassets/font_rasterizer.h"

namespace makeassets {

struct GlyphSheet {
    tools::Canvas sheet;   // 256x256: 16 by 16 cells of 16 pixels, character k in column
                           // k mod 16, row k div 16 (Windows-1252)
    std::string advances;  // 256 bytes: the pen advance of each character in pixels
};

// White glyphs with a dark outline, measured and drawn from the same font.
GlyphSheet makeGlyphSheet(const FontRasterizer& font);

// Width in pixels of UTF-8 `text` at `pixelSize`.
int textWidth(const FontRasterizer& font, std::string_view text, int pixelSize);
// Draws UTF-8 `text` with its baseline at `baseline`, starting at pen position `x`, filled
// with `colour` and, when `outlineWidth` > 0, surrounded by `outline`.
void drawText(tools::Canvas& canvas, const FontRasterizer& font, std::string_view text, int x,
              int baseline, int pixelSize, tools::Rgba colour, tools::Rgba outline,
              int outlineWidth);

}  // namespace makeassets
