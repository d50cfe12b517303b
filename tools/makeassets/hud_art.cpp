// Interface pictures: loading banner, aim pointer and wind arrow, sights, shell, wind disc and
// the explosion particle.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tools/common/shapes.h"
#include "tools/makeassets/noise.h"
#include "tools/makeassets/palette.h"
#include "tools/makeassets/sprites.h"
#include "tools/makeassets/text.h"

namespace makeassets {

using tools::Canvas;
using tools::Rgba;
using tools::Vec2;
namespace pal = palette;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float radians(float degrees) {
    return degrees / 180.0f * kPi;
}

// A 32x32 frame holding `arrow`: white shading to light grey between rows `shadeFrom` and
// the bottom, with a firm outline.
Canvas arrowFrame(const tools::Sdf& arrow, float shadeFrom) {
    Canvas frame(32, 32);
    tools::Style s;
    s.fill = tools::vertical(pal::kWhite, pal::kGreyLight, shadeFrom, 32);
    s.stroke = pal::kOutline;
    s.strokeWidth = 1.6f;
    s.band = 2.0f;
    tools::paint(frame, arrow, s);
    frame.binarizeAlpha();
    return frame;
}

}  // namespace

Canvas makeMessages(const FontRasterizer& font) {
    Canvas sheet(128, 128);
    const char* texts[4] = {"Carregando...", "Prepare-se!", "Fogo!", "Fim de jogo"};
    const Rgba tops[4] = {pal::kBlue, pal::kGreen, pal::kOrange, pal::kPurple};
    for (int frame = 0; frame < 4; ++frame) {
        Canvas cell(128, 32);
        tools::Style banner;
        banner.fill = tools::vertical(tools::shade(tops[frame], 1.25f),
                                      tools::shade(tops[frame], 0.7f), 3, 29);
        banner.stroke = pal::kOutline;
        banner.strokeWidth = 2;
        banner.light = 0;
        banner.shadow = 0;
        tools::paint(cell, tools::box({2, 2}, {126, 30}, 9), banner);
        // A glossy strip along the top of the banner.
        tools::fillShape(cell, tools::box({10, 5}, {118, 10}, 2.5f),
                         tools::withAlpha(pal::kWhite, 90));
        int size = 17;
        while (size > 9 && textWidth(font, texts[frame], size) > 110) --size;
        int width = textWidth(font, texts[frame], size);
        int baseline = 16 + (font.ascent(size) * 7 / 10) / 2 + 1;
        drawText(cell, font, texts[frame], (128 - width) / 2, baseline, size, pal::kWhite,
                 pal::kOutline, 2);
        cell.binarizeAlpha();
        sheet.copyRect(cell, 0, 0, 128, 32, 0, frame * 32);
    }
    return sheet;
}

Canvas makeMiscellany() {
    Canvas sheet(128, 128);
    // Frame 0: the aim pointer. Drawn pointing up; the game turns it about a pivot a fifth of
    // the frame below its bottom edge, so the arrow starts a little away from the turret.
    const tools::Sdf pointer = tools::unite({
        tools::box({13, 11}, {19, 31}, 1.5f),
        tools::polygon({{16, 1}, {26, 14}, {6, 14}}, 1.0f),
    });
    sheet.copyRect(arrowFrame(pointer, 0), 0, 0, 32, 32, 0, 0);
    // Frame 1: the wind arrow, pointing down (outwards from the wind disc, whose centre is a
    // quarter of a frame above this frame), also the marker of the last shot's strength.
    const tools::Sdf windArrow = tools::unite({
        tools::box({12.5f, 13}, {19.5f, 23}, 1.5f),
        tools::polygon({{16, 31}, {27, 20}, {5, 20}}, 1.0f),
    });
    sheet.copyRect(arrowFrame(windArrow, 12), 0, 0, 32, 32, 32, 0);
    return sheet;
}

Canvas makeSights() {
    // Aim ranges of the four aim classes, in degrees above the facing direction.
    const float ranges[4][2] = {{0, 90}, {15, 75}, {30, 60}, {40, 50}};
    const Rgba tints[4] = {pal::kGreen, pal::kTeal, pal::kYellow, pal::kOrange};
    Canvas sheet(256, 256);
    for (int k = 0; k < 4; ++k) {
        Canvas c(128, 128);
        const Vec2 centre{64, 64};
        const float lo = radians(ranges[k][0]), hi = radians(ranges[k][1]);
        const float inner = 10, outer = 44;
        // A faint ring all around, the allowed fan filled, its edges and arc drawn firmly.
        tools::fillShape(
            c, tools::subtract(tools::circle(centre, outer + 1), tools::circle(centre, outer - 1)),
            tools::withAlpha(pal::kWhite, 110));
        tools::Sdf fan = tools::sector(centre, inner, outer, lo, hi);
        tools::fillShape(c, fan, tools::withAlpha(tints[k], 170));
        tools::fillShape(c, tools::sector(centre, outer - 3, outer + 1.5f, lo, hi),
                         tools::withAlpha(tools::shade(tints[k], 1.35f), 240));
        for (float a : {lo, hi}) {
            tools::fillShape(c,
                             tools::capsule(tools::polar(centre, a, inner),
                                            tools::polar(centre, a, outer + 1), 1.2f),
                             tools::withAlpha(pal::kWhite, 235));
        }
        // Ticks every 15 degrees inside the range.
        for (int d = 0; d <= 90; d += 15) {
            float a = radians(static_cast<float>(d));
            if (a < lo - 1e-4f || a > hi + 1e-4f) continue;
            tools::fillShape(c,
                             tools::capsule(tools::polar(centre, a, outer + 2),
                                            tools::polar(centre, a, outer + 6), 0.9f),
                             tools::withAlpha(pal::kWhite, 220));
        }
        tools::fillShape(c, tools::subtract(tools::circle(centre, 5), tools::circle(centre, 3)),
                         tools::withAlpha(pal::kWhite, 230));
        sheet.copyRect(c, 0, 0, 128, 128, (k % 2) * 128, (k / 2) * 128);
    }
    return sheet;
}

Canvas makeShots() {
    Canvas sheet(128, 128);
    Canvas c(32, 32);
    // The shell, nose up, its tail near the frame's pivot at 80 % of the height.
    tools::Sdf fins = tools::unite({
        tools::polygon({{11, 19}, {11, 27}, {7, 29}, {7, 23}}, 0.5f),
        tools::polygon({{21, 19}, {21, 27}, {25, 29}, {25, 23}}, 0.5f),
    });
    tools::paint(c, fins, pal::kRedDark, pal::kOutline, 1.2f);
    tools::Sdf body = tools::unite({
        tools::box({11, 11}, {21, 27}, 1.0f),
        tools::ellipse({16, 12}, {5, 9}),
    });
    tools::Style bodyStyle;
    bodyStyle.fill = [](Vec2 p) {
        if (p.y < 11) return pal::kBrass;
        if (p.y > 14 && p.y < 17) return pal::kRed;
        return pal::kGreyDark;
    };
    bodyStyle.stroke = pal::kOutline;
    bodyStyle.strokeWidth = 1.2f;
    bodyStyle.light = 0.45f;
    bodyStyle.band = 2.0f;
    tools::paint(c, intersect(body, tools::box({0, 0}, {32, 27.5f})), bodyStyle);
    tools::fillShape(c, tools::capsule({13.5f, 8}, {13.5f, 24}, 0.8f),
                     tools::withAlpha(pal::kWhite, 110));
    c.binarizeAlpha();
    sheet.copyRect(c, 0, 0, 32, 32, 0, 0);
    return sheet;
}

Canvas makeWindDisc() {
    Canvas c(64, 64);
    const Vec2 centre{32, 32};
    tools::Style disc;
    disc.fill = tools::vertical(tools::rgb(0x35507A, 235), tools::rgb(0x1E2C48, 235), 8, 56);
    disc.stroke = pal::kOutline;
    disc.strokeWidth = 1.2f;
    disc.light = 0.0f;
    disc.shadow = 0.0f;
    tools::paint(c, tools::circle(centre, 24.5f), disc);
    tools::fillShape(c, tools::subtract(tools::circle(centre, 23), tools::circle(centre, 20.5f)),
                     tools::withAlpha(pal::kSky, 250));
    for (int d = 0; d < 360; d += 45) {
        float a = radians(static_cast<float>(d));
        float r0 = d % 90 == 0 ? 15.5f : 17.5f;
        tools::fillShape(
            c, tools::capsule(tools::polar(centre, a, r0), tools::polar(centre, a, 19.5f), 0.9f),
            tools::withAlpha(pal::kSky, 220));
    }
    // A soft shine in the upper left.
    tools::fillShape(c, tools::intersect(tools::circle(centre, 20), tools::circle({26, 24}, 13)),
                     tools::withAlpha(pal::kWhite, 28));
    return c;
}

Canvas makeExplosion() {
    Canvas c(64, 64);
    const Vec2 centre{32, 32};
    Rng rng(0x0E5F10u);
    auto burst = [&](float outer, float inner, int spikes, float phase) {
        std::vector<Vec2> pts;
        for (int i = 0; i < spikes * 2; ++i) {
            float a = phase + kPi * i / spikes;
            float r = (i % 2 == 0 ? outer : inner) * rng.range(0.82f, 1.0f);
            pts.push_back(tools::polar(centre, a, r));
        }
        return tools::polygon(pts, 1.5f);
    };
    tools::Style s;
    s.stroke = pal::kOutline;
    s.strokeWidth = 1.4f;
    s.band = 3.0f;
    s.fill = tools::solid(pal::kRedDark);
    tools::paint(c, burst(29, 17, 9, 0.1f), s);
    s.stroke = pal::kRedDark;
    s.strokeWidth = 0.8f;
    s.fill = tools::solid(pal::kOrange);
    tools::paint(c, burst(23, 13, 9, 0.45f), s);
    s.stroke = pal::kOrange;
    s.fill = tools::solid(pal::kYellow);
    tools::paint(c, burst(15, 9, 7, 0.2f), s);
    tools::fillShape(c, tools::circle({30, 30}, 6), pal::kCream);
    tools::fillShape(c, tools::circle({29, 29}, 3), pal::kWhite);
    c.binarizeAlpha();
    return c;
}

}  // namespace makeassets
