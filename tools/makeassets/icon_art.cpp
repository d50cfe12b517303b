// The program's icon: the game's shell in flight over a grassy hill, on a rounded badge of sky,
// drawn at each size from the same shapes so that small icons stay sharp.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/common/shapes.h"
#include "tools/makeassets/icon.h"
#include "tools/makeassets/palette.h"

namespace makeassets {

using tools::Canvas;
using tools::Rgba;
using tools::Sdf;
using tools::Vec2;
namespace pal = palette;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kUnits = 100.0f;           // the icon is designed on a 100 x 100 grid
constexpr float kShellTilt = -kPi / 4.0f;  // nose up and to the right
const Vec2 kShellCentre{56, 44};

// Design units to pixels of one icon size.
struct Grid {
    float scale;
    Vec2 at(float x, float y) const { return {x * scale, y * scale}; }
    float len(float units) const { return units * scale; }
    // The world's outline, about as thick as on the 64-pixel sprites, never thinner than a pixel.
    float stroke() const { return std::max(1.0f, len(1.7f)); }
};

tools::Style outlined(const Grid& g, tools::ColourFn fill) {
    tools::Style s;
    s.fill = std::move(fill);
    s.stroke = pal::kOutline;
    s.strokeWidth = g.stroke();
    return s;
}

Sdf badge(const Grid& g) {
    return tools::box(g.at(4, 4), g.at(96, 96), g.len(18));
}

void sky(Canvas& c, const Grid& g) {
    tools::Style s = outlined(g, tools::vertical(pal::kBlue, pal::kSky, g.len(4), g.len(70)));
    s.light = 0;
    s.shadow = 0;
    tools::paint(c, badge(g), s);
    const Sdf cloud = tools::unite(
        {tools::circle(g.at(22, 28), g.len(7)), tools::circle(g.at(31, 24), g.len(9)),
         tools::circle(g.at(40, 29), g.len(6)), tools::box(g.at(22, 28), g.at(40, 35), g.len(3))});
    tools::fillShape(c, cloud, tools::withAlpha(pal::kWhite, 230));
}

// Two hills of grass over earth, cut to the badge.
void hills(Canvas& c, const Grid& g) {
    const Sdf inside = tools::box(g.at(4, 4), g.at(96, 96), g.len(18));
    for (const auto& [centre, radius] :
         {std::pair{Vec2{88, 132}, 52.0f}, std::pair{Vec2{8, 146}, 58.0f}}) {
        const Sdf hill =
            tools::intersect(tools::circle(g.at(centre.x, centre.y), g.len(radius)), inside);
        tools::paint(c, hill, outlined(g, tools::solid(pal::kGreen)));
        const Sdf earth = tools::intersect(
            tools::circle(g.at(centre.x, centre.y + 5), g.len(radius - 1)), inside);
        tools::Style soil = outlined(
            g, tools::vertical(pal::kBrown, pal::kBrownDark, g.len(centre.y - radius), g.len(96)));
        soil.strokeWidth = 0;
        tools::paint(c, earth, soil);
    }
}

// The shell's smoke: puffs along the path it came, fading and shrinking with age.
void smoke(Canvas& c, const Grid& g) {
    const Vec2 puffs[] = {{27, 73}, {18, 81}, {11, 87}};
    for (int i = 0; i < 3; ++i) {
        const float radius = g.len(7.0f - 1.8f * static_cast<float>(i));
        const Rgba colour = tools::withAlpha(pal::kWhite, static_cast<uint8_t>(220 - 50 * i));
        tools::Style s = outlined(g, tools::solid(colour));
        s.stroke = tools::withAlpha(pal::kGrey, colour.a);
        s.strokeWidth = std::max(1.0f, g.len(1.0f));
        tools::paint(c, tools::circle(g.at(puffs[i].x, puffs[i].y), radius), s);
    }
}

// A shape of the upright shell (nose up, centred on kShellCentre) turned into flight.
Sdf tilted(const Grid& g, const Sdf& upright) {
    return tools::rotate(upright, g.at(kShellCentre.x, kShellCentre.y), kShellTilt);
}

// Where a picture point lies on the upright shell, in design units from its centre.
Vec2 onUprightShell(const Grid& g, Vec2 p) {
    const Vec2 centre = g.at(kShellCentre.x, kShellCentre.y);
    const Vec2 d = p - centre;
    const float cosA = std::cos(kShellTilt), sinA = std::sin(kShellTilt);
    // Undo the turn (counter-clockwise on the screen with y down).
    return {(d.x * cosA - d.y * sinA) / g.scale, (d.x * sinA + d.y * cosA) / g.scale};
}

// The flame behind the shell's tail, outer orange and inner yellow.
void flame(Canvas& c, const Grid& g) {
    auto point = [&](float x, float y) { return g.at(kShellCentre.x + x, kShellCentre.y + y); };
    const Sdf outer = tools::polygon(
        {point(-7, 16), point(7, 16), point(4, 27), point(0, 36), point(-4, 27)}, g.len(2));
    tools::paint(c, tilted(g, outer), outlined(g, tools::solid(pal::kOrange)));
    const Sdf inner = tools::polygon({point(-4, 17), point(4, 17), point(0, 29)}, g.len(1.5f));
    tools::fillShape(c, tilted(g, inner), pal::kYellow);
}

// The game's shell (brass nose, red band, dark body and red fins), large.
void shell(Canvas& c, const Grid& g) {
    auto point = [&](float x, float y) { return g.at(kShellCentre.x + x, kShellCentre.y + y); };
    const Sdf fins = tools::unite({
        tools::polygon({point(-8, 4), point(-8, 16), point(-15, 21), point(-15, 10)}, g.len(1)),
        tools::polygon({point(8, 4), point(8, 16), point(15, 21), point(15, 10)}, g.len(1)),
    });
    tools::paint(c, tilted(g, fins), outlined(g, tools::solid(pal::kRedDark)));
    const Sdf body = tools::unite({
        tools::box(point(-8, -12), point(8, 17), g.len(2)),
        tools::ellipse(point(0, -10), {g.len(8), g.len(20)}),
    });
    tools::Style metal = outlined(g, [&](Vec2 p) {
        const float y = onUprightShell(g, p).y;
        if (y < -12) return pal::kBrass;
        if (y > -7 && y < -2) return pal::kRed;
        return pal::kGreyDark;
    });
    metal.light = 0.45f;
    metal.band = g.len(3);
    tools::paint(c, tilted(g, body), metal);
    tools::fillShape(c, tilted(g, tools::capsule(point(-4, -22), point(-4, 12), g.len(1.3f))),
                     tools::withAlpha(pal::kWhite, 120));
}

}  // namespace

Canvas makeIcon(int size) {
    Canvas c(size, size);
    const Grid g{static_cast<float>(size) / kUnits};
    sky(c, g);
    hills(c, g);
    smoke(c, g);
    flame(c, g);
    shell(c, g);
    return c;
}

}  // namespace makeassets
