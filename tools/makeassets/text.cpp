#include "tools/makeassets/text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/files/cp1252.h"
#include "tools/makeassets/palette.h"

namespace makeassets {

namespace {

constexpr int kCell = 16;
constexpr int kSheetPixelSize = 12;  // em size: capitals, accents and descenders fit a cell
constexpr int kBaseline = 12;        // rows from the cell's top to the baseline

// Decodes one UTF-8 sequence at `i`, advancing it; malformed bytes come out as themselves.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3   ? (c & 0x07u)
                  : extra == 2 ? (c & 0x0Fu)
                  : extra == 1 ? (c & 0x1Fu)
                               : c;
    for (int k = 0; k < extra && i < s.size(); ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    }
    return cp;
}

// The Unicode character that Windows-1252 code `code` stands for; 0 where the code page
// defines none (control codes and the five unassigned bytes).
uint32_t cp1252Codepoint(int code) {
    if (code < 32 || code == 127) return 0;
    std::string utf8 = platform::cp1252ToUtf8(std::string(1, static_cast<char>(code)));
    size_t i = 0;
    uint32_t cp = nextCodepoint(utf8, i);
    return cp == 0xFFFD ? 0 : cp;
}

// Composes a coverage bitmap at (x, y): first the outline, the coverage grown by
// `outlineWidth` pixels, then the glyph itself.
void stamp(tools::Canvas& canvas, const tools::Canvas& coverage, int x, int y, tools::Rgba colour,
           tools::Rgba outline, int outlineWidth) {
    const int r = outlineWidth;
    if (r > 0) {
        for (int py = -r; py < coverage.height() + r; ++py) {
            for (int px = -r; px < coverage.width() + r; ++px) {
                float grown = 0;
                for (int oy = -r; oy <= r; ++oy) {
                    for (int ox = -r; ox <= r; ++ox) {
                        float dist = std::sqrt(static_cast<float>(ox * ox + oy * oy));
                        float weight = std::clamp(r + 0.5f - dist, 0.0f, 1.0f);
                        if (weight <= 0 || !coverage.contains(px + ox, py + oy)) continue;
                        grown = std::max(grown, coverage.at(px + ox, py + oy).a / 255.0f * weight);
                    }
                }
                if (grown > 0) canvas.blend(x + px, y + py, outline, grown);
            }
        }
    }
    for (int py = 0; py < coverage.height(); ++py) {
        for (int px = 0; px < coverage.width(); ++px) {
            float a = coverage.at(px, py).a / 255.0f;
            if (a > 0) canvas.blend(x + px, y + py, colour, a);
        }
    }
}

}  // namespace

GlyphSheet makeGlyphSheet(const FontRasterizer& font) {
    GlyphSheet out;
    out.sheet = tools::Canvas(16 * kCell, 16 * kCell);
    out.advances.assign(256, 0);
    RenderedGlyph space = font.render(' ', kSheetPixelSize);
    const int spaceAdvance =
        static_cast<int>(std::lround(space.present ? space.advance : 4.0f)) + 1;
    for (int code = 0; code < 256; ++code) {
        uint32_t cp = cp1252Codepoint(code);
        RenderedGlyph g = cp != 0 ? font.render(cp, kSheetPixelSize) : RenderedGlyph{};
        // Glyphs too wide for a cell with their outline are drawn a little smaller.
        for (int size = kSheetPixelSize - 1;
             g.present && size >= 8 &&
             (g.coverage.width() + 2 > kCell || std::lround(g.advance) + 1 > kCell);
             --size) {
            g = font.render(cp, size);
        }
        const int cellX = (code % 16) * kCell, cellY = (code / 16) * kCell;
        if (!g.present) {
            // Codes the font or the code page does not draw stay blank and advance like a
            // space, so stray control bytes still leave a gap.
            out.advances[static_cast<size_t>(code)] = static_cast<char>(spaceAdvance);
            continue;
        }
        // One pixel of outline on the left, the bitmap kept inside the cell.
        int gx = std::clamp(1 + g.left, 1, std::max(1, kCell - 1 - g.coverage.width()));
        int gy = std::clamp(kBaseline - g.top, 1, std::max(1, kCell - 1 - g.coverage.height()));
        tools::Canvas cell(kCell, kCell);
        stamp(cell, g.coverage, gx, gy, tools::rgb(0xFFFFFF), palette::kOutline, 1);
        out.sheet.copyRect(cell, 0, 0, kCell, kCell, cellX, cellY);
        int advance = static_cast<int>(std::lround(g.advance)) + 1;
        out.advances[static_cast<size_t>(code)] = static_cast<char>(std::clamp(advance, 1, kCell));
    }
    return out;
}

int textWidth(const FontRasterizer& font, std::string_view text, int pixelSize) {
    float pen = 0;
    for (size_t i = 0; i < text.size();) {
        RenderedGlyph g = font.render(nextCodepoint(text, i), pixelSize);
        if (g.present) pen += g.advance;
    }
    return static_cast<int>(std::lround(pen));
}

void drawText(tools::Canvas& canvas, const FontRasterizer& font, std::string_view text, int x,
              int baseline, int pixelSize, tools::Rgba colour, tools::Rgba outline,
              int outlineWidth) {
    // Outlines of the whole line first, then the letters, so that no outline covers a
    // neighbouring letter.
    const tools::Rgba none{};
    for (int pass = outlineWidth > 0 ? 0 : 1; pass < 2; ++pass) {
        float pen = static_cast<float>(x);
        for (size_t i = 0; i < text.size();) {
            RenderedGlyph g = font.render(nextCodepoint(text, i), pixelSize);
            if (!g.present) continue;
            if (!g.coverage.empty()) {
                int gx = static_cast<int>(std::lround(pen)) + g.left, gy = baseline - g.top;
                if (pass == 0) {
                    tools::Canvas layer(g.coverage.width() + 2 * outlineWidth,
                                        g.coverage.height() + 2 * outlineWidth);
                    stamp(layer, g.coverage, outlineWidth, outlineWidth, none, outline,
                          outlineWidth);
                    canvas.blit(layer, gx - outlineWidth, gy - outlineWidth);
                } else {
                    stamp(canvas, g.coverage, gx, gy, colour, outline, 0);
                }
            }
            pen += g.advance;
        }
    }
}

}  // namespace makeassets
