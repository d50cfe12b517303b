// The contact sheet: every generated picture on one page, and a few of them combined the way
// the game draws them, for judging the art by eye.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tools/makeassets/assets.h"
#include "tools/makeassets/palette.h"
#include "tools/makeassets/text.h"

namespace makeassets {

using tools::Canvas;
using tools::Rgba;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// One draw call. The defaults give the whole frame at the origin, unturned, with an opaque white
// tint that leaves texels unchanged.
struct SpriteDraw {
    int cellX = 0, cellY = 0, cellW = 0, cellH = 0;  // the frame within the picture
    float scale = 1;
    float x = 0, y = 0;            // where the pivot lands
    // Values may lie outside 0 to 1: a pivot of 1.2 puts it below the frame.
    float pivotX = 0, pivotY = 0;  // fractions of the frame
    float rotation = 0;            // radians, counter-clockwise on the screen
    bool mirror = false;
    Rgba tint = Rgba{255, 255, 255, 255};
};

// A frame of `src` drawn like the game's sprites: turned about its pivot, tinted by
// multiplication, sampled at the nearest texel.
void drawSprite(Canvas& dst, const Canvas& src, const SpriteDraw& d) {
    // Half-width of the square scanned around the pivot, large enough for any turn. For example, a
    // 64 frame with pivot (0.5, 1) at scale 2 gives (64 × 2 + 2) × 2 = 260.
    const float reach =
        (std::max(d.cellW, d.cellH) * (1 + std::max(std::fabs(d.pivotX), std::fabs(d.pivotY))) +
         2) *
        d.scale;
    const float c = std::cos(d.rotation), s = std::sin(d.rotation);
    for (int py = static_cast<int>(d.y - reach); py <= static_cast<int>(d.y + reach); ++py) {
        for (int px = static_cast<int>(d.x - reach); px <= static_cast<int>(d.x + reach); ++px) {
            // Offsets from the pivot to this pixel's centre.
            float rx = px + 0.5f - d.x, ry = py + 0.5f - d.y;
            // Undo the turn (counter-clockwise on a y-down screen), then the scale.
            float lx = (rx * c - ry * s) / d.scale + d.pivotX * d.cellW;
            float ly = (rx * s + ry * c) / d.scale + d.pivotY * d.cellH;
            // Skips points outside the frame, so neighbouring frames on the same picture never
            // bleed in.
            if (lx < 0 || ly < 0 || lx >= d.cellW || ly >= d.cellH) continue;
            int tx = static_cast<int>(lx), ty = static_cast<int>(ly);
            // Flips the column within the frame, not about the pivot; with pivotX 0.5 the two
            // coincide.
            if (d.mirror) tx = d.cellW - 1 - tx;
            Rgba t = src.at(d.cellX + tx, d.cellY + ty);
            // Multiplies channel by channel in int arithmetic, so a product never overflows. For
            // example, texel 200 with tint 128 gives 25600 / 255 = 100.
            t = Rgba{static_cast<uint8_t>(t.r * d.tint.r / 255),
                     static_cast<uint8_t>(t.g * d.tint.g / 255),
                     static_cast<uint8_t>(t.b * d.tint.b / 255),
                     static_cast<uint8_t>(t.a * d.tint.a / 255)};
            dst.blend(px, py, t);
        }
    }
}

// Nearest-neighbour enlargement: with factor 2, output (5,3) reads source (2,1).
Canvas enlarged(const Canvas& src, int factor) {
    Canvas out(src.width() * factor, src.height() * factor);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) out.at(x, y) = src.at(x / factor, y / factor);
    }
    return out;
}

// A checkerboard under a picture, so transparent parts show as such.
void checker(Canvas& dst, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool odd = ((x / 8) + (y / 8)) % 2 != 0;
            if (dst.contains(x0 + x, y0 + y))
                dst.at(x0 + x, y0 + y) = odd ? tools::rgb(0x6E7F8F) : tools::rgb(0x7E8F9F);
        }
    }
}

// The checker goes down before the picture so transparent parts show it; the label is placed 14
// below the enlarged picture.
void tile(Canvas& sheet, const FontRasterizer& font, const Canvas& picture, int factor, int x,
          int y, const std::string& label) {
    Canvas big = enlarged(picture, factor);
    checker(sheet, x, y, big.width(), big.height());
    sheet.blit(big, x, y);
    drawText(sheet, font, label, x, y + big.height() + 14, 12, palette::kWhite, palette::kOutline,
             1);
}

}  // namespace

Canvas contactSheet(const Pictures& p, const FontRasterizer& font) {
    // y tracks the top of the row being laid out.
    Canvas sheet(1360, 1680, tools::rgb(0x2F3442));
    int y = 10;
    char label[64];
    for (size_t i = 0; i < p.characters.size(); ++i) {
        std::snprintf(label, sizeof label, "p%zu.tga", i + 1);
        // Columns 140 apart: a 64-pixel character doubled is 128 wide, plus a gap.
        tile(sheet, font, p.characters[i], 2, 10 + static_cast<int>(i) * 140, y, label);
    }
    y += 150;
    for (size_t i = 0; i < p.vehicles.size(); ++i) {
        std::snprintf(label, sizeof label, "mobile%02zu.tga", i + 1);
        tile(sheet, font, p.vehicles[i], 2, 10 + static_cast<int>(i) * 134, y, label);
    }
    y += 160;

    // Riders with sight and aim pointer, as the game draws a player facing right (and the
    // last one facing left), at twice the size, aiming in the middle of their range.
    const int aimClass[10] = {0, 1, 2, 3, 2, 2, 2, 3, 0, 2};
    const float ranges[4][2] = {{0, 90}, {15, 75}, {30, 60}, {40, 50}};
    // Ten riders in two rows of five. Character v%8 rides vehicle v, so the first two characters
    // appear twice.
    for (int v = 0; v < 10; ++v) {
        const int col = v % 5, row = v / 5;
        // The tenth rider is shifted right 110 within its cell, while the checker and ground shift
        // back, leaving room on its left for a sight facing left.
        const bool left = v == 9;
        const float cx = 90.0f + col * 265 + (left ? 110 : 0),
                    cy = static_cast<float>(y + 220 + row * 250);
        checker(sheet, static_cast<int>(cx) - 85 - (left ? 110 : 0), static_cast<int>(cy) - 210,
                255, 235);
        // A ground strip 240 wide and 12 tall: the top 3 rows are grass, the rest earth.
        for (int gx = -80; gx < 160; ++gx) {
            for (int gy = 0; gy < 12; ++gy) {
                int sx = static_cast<int>(cx) + gx - (left ? 110 : 0);
                if (sheet.contains(sx, static_cast<int>(cy) + gy))
                    sheet.at(sx, static_cast<int>(cy) + gy) =
                        gy < 3 ? tools::rgb(0x5DAE3C) : tools::rgb(0x8F5E37);
            }
        }
        SpriteDraw body;
        body.cellW = body.cellH = 64;
        body.scale = 2;
        body.x = cx;
        body.y = cy;
        body.pivotX = 0.5f;
        // The pivot is the bottom centre, so feet and vehicle rest on the ground line at cy.
        body.pivotY = 1.0f;
        body.mirror = left;
        drawSprite(sheet, p.characters[static_cast<size_t>(v % 8)], body);
        // The vehicle is drawn with the same placement after the character, covering its lower
        // half.
        drawSprite(sheet, p.vehicles[static_cast<size_t>(v)], body);
        const int k = aimClass[v];
        // Facing right, the angle is 45° up-right. Facing left it is −225°, whose cos and
        // sin(−angle) both come to about −0.707, pointing up-left.
        const float pivotAngle = left ? -5 * kPi / 4 : kPi / 4;
        // The offset is floored at unscaled size, then doubled. For example, floor(0.707 × 44) =
        // 31 gives +62 across, and floor(−31.1) = −32 gives −64, upward on the y-down sheet.
        const float px = cx + std::floor(std::cos(pivotAngle) * 44) * 2,
                    py = cy + std::floor(std::sin(-pivotAngle) * 44) * 2;
        SpriteDraw sight;
        sight.cellX = (k % 2) * 128;
        sight.cellY = (k / 2) * 128;
        sight.cellW = sight.cellH = 128;
        sight.scale = 2;
        sight.x = px;
        sight.y = py;
        sight.pivotX = sight.pivotY = 0.5f;
        sight.mirror = left;
        // Alpha 128 draws the sight half transparent.
        sight.tint = Rgba{255, 255, 255, 128};
        drawSprite(sheet, p.sights, sight);
        // The middle of the range in radians: for k = 1, (15 + 75) / 2 = 45°.
        const float aim = (ranges[k][0] + ranges[k][1]) / 2 / 180 * kPi;
        SpriteDraw pointer;
        pointer.cellW = pointer.cellH = 32;
        pointer.scale = 2;
        pointer.x = px;
        pointer.y = py;
        pointer.pivotX = 0.5f;
        pointer.pivotY = 1.2f;
        // At rotation 0 the frame stands above its pivot. Aim 45° gives −45°, swinging it
        // clockwise to the upper right; mirrored riders swing the other way.
        pointer.rotation = left ? kPi / 2 - aim : aim - kPi / 2;
        pointer.mirror = left;
        // This tint zeroes blue, making the pointer yellow.
        pointer.tint = Rgba{255, 255, 0, 255};
        drawSprite(sheet, p.miscellany, pointer);
    }
    // Two rider rows of 250, plus a margin.
    y += 510;

    tile(sheet, font, p.messages, 2, 10, y, "mensagens01.tga");
    tile(sheet, font, p.miscellany, 2, 280, y, "diversos.tga");
    tile(sheet, font, p.shots, 2, 550, y, "tiros.tga");
    // Scale 1, since this picture holds the 128-pixel sight frames.
    tile(sheet, font, p.sights, 1, 820, y, "novamira.tga");
    tile(sheet, font, p.windDisc, 2, 1090, y, "vento.tga");
    tile(sheet, font, p.explosion, 2, 1090, y + 150, "explosao.tga");
    y += 290;

    tile(sheet, font, p.glyphSheet, 2, 10, y, "fonte01.tga");
    Canvas stretched = p.background.resized(480, 384);
    tile(sheet, font, stretched, 1, 540, y, "fundo.tga (as stretched in the game, half size)");

    // The wind indicator and the strength bar as the game puts them together, twice the size.
    const float wx = 1180, wy = static_cast<float>(y + 100);
    checker(sheet, 1040, y, 300, 400);
    SpriteDraw disc;
    disc.cellW = disc.cellH = 64;
    disc.scale = 2;
    disc.x = wx;
    disc.y = wy;
    disc.pivotX = disc.pivotY = 0.5f;
    disc.tint = Rgba{255, 255, 255, 196};
    drawSprite(sheet, p.windDisc, disc);
    SpriteDraw digit;
    // The glyph sheet is read as 16 cells of 16 pixels per row, indexed by character code: '5' is
    // 53, giving column 5, row 3, at (80, 48).
    digit.cellX = ('5' % 16) * 16;
    digit.cellY = ('5' / 16) * 16;
    digit.cellW = digit.cellH = 16;
    digit.scale = 4;
    digit.x = wx;
    digit.y = wy;
    // advances is indexed by character code, so it must be longer than '5'. In a 16-pixel frame,
    // advance/32 puts the pivot at half the advance, centring the glyph's width on wx.
    digit.pivotX = static_cast<float>(static_cast<unsigned char>(p.advances['5'])) / 32.0f;
    digit.pivotY = 0.5f;
    drawSprite(sheet, p.glyphSheet, digit);
    SpriteDraw arrow;
    // The arrow frame sits at x 32 in miscellany; the marker below reuses it.
    arrow.cellX = 32;
    arrow.cellW = arrow.cellH = 32;
    arrow.scale = 2;
    arrow.x = wx;
    arrow.y = wy;
    arrow.pivotX = 0.5f;
    // The pivot is a quarter frame above the frame, so the arrow circles the disc's centre 8
    // unscaled pixels out.
    arrow.pivotY = -0.25f;
    arrow.rotation = kPi - 60.0f / 180 * kPi;  // wind towards the upper right
    drawSprite(sheet, p.miscellany, arrow);
    // The strength bar is 240 wide: the first 140 columns blue, the rest red, both blended at
    // alpha 196.
    for (int gx = 0; gx < 240; ++gx) {
        for (int gy = 0; gy < 16; ++gy) {
            sheet.blend(1060 + gx, y + 300 + gy,
                        gx < 140 ? tools::rgb(0x0000FF, 196) : tools::rgb(0xFF0000, 196));
        }
    }
    // The marker copies the arrow's settings, then overrides placement, rotation and tint.
    SpriteDraw marker = arrow;
    marker.rotation = 0;
    marker.pivotY = 0.5f;
    marker.x = 1060 + 90;
    marker.y = static_cast<float>(y + 290);
    marker.scale = 2;
    marker.tint = Rgba{0, 255, 0, 255};
    // The game squeezes the marker's frame to 32x22.
    Canvas squeezed = p.miscellany.crop(32, 0, 32, 32).resized(32, 22);
    // The squeezed canvas holds only that frame, so it starts at x 0 and is 22 high; cellW stays
    // 32.
    marker.cellX = 0;
    marker.cellH = 22;
    drawSprite(sheet, squeezed, marker);
    drawText(sheet, font, "wind indicator and strength bar", 1045, y + 340, 12, palette::kWhite,
             palette::kOutline, 1);
    return sheet;
}

}  // namespace makeassets
