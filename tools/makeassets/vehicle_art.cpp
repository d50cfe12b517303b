// The ten vehicles of the catalogue: 64x64, facing right, touching the ground at the bottom
// centre. They are drawn over the character, so the rider shows above (or through) them.

#include <cmath>
#include <numbers>
#include <vector>

#include "tools/common/shapes.h"
#include "tools/makeassets/outlined_part.h"
#include "tools/makeassets/palette.h"
#include "tools/makeassets/sprites.h"

namespace makeassets {

using tools::Canvas;
using tools::Rgba;
using tools::Sdf;
using tools::Vec2;
namespace pal = palette;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The tyre, then the hub at 48% radius, then the unoutlined axle cap, in that order. Trolley
// wheels pass a red hub.
void wheel(Canvas& c, Vec2 centre, float radius, Rgba hub = pal::kGreyLight) {
    part(c, tools::circle(centre, radius), tools::rgb(0x343041));
    part(c, tools::circle(centre, radius * 0.48f), hub, 1.0f);
    tools::fillShape(c, tools::circle(centre, radius * 0.15f), pal::kGreyDark);
}

// 0: the bathtub ship: an enamel tub on claw feet, a tap at the back and a thruster.
void bathtub(Canvas& c) {
    // Shapes are painted in order, later over earlier. The flame comes first so the thruster
    // covers its root, and its yellow core goes over it.
    part(c, tools::polygon({{6, 43}, {1.5f, 41}, {3, 46}, {1.5f, 51}, {6, 49}}, 0.8f),
         pal::kOrange);  // flame
    tools::fillShape(
        c, tools::polygon({{6, 44.5f}, {3.5f, 45}, {4.5f, 46}, {3.5f, 47.5f}, {6, 47.5f}}),
        pal::kYellow);
    part(c, tools::box({5, 42}, {10, 50}, 1.5f), pal::kGreyDark);  // thruster
    // The foot left of centre splays left and the right one right (16 to 14, 51 to 53). Pads reach
    // row 63.5 so the tub stands on the ground.
    for (float x : {16.0f, 51.0f}) {
        part(c, tools::capsule({x, 52}, {x + (x < 32 ? -2.0f : 2.0f), 60}, 2.4f), pal::kBrass);
        part(c, tools::box({x - 5, 59.5f}, {x + 5, 63.5f}, 2), pal::kBrass);
    }
    // Rounded box cut off at row 36: flat top, rounded bottom corners. Drawn after the legs, it
    // hides their tops.
    tools::Sdf tub =
        tools::intersect(tools::box({8, 30}, {60, 56}, 12), tools::box({0, 36}, {64, 64}));
    tools::Style enamel;
    enamel.fill = tools::vertical(pal::kWhite, tools::rgb(0xB9C9DA), 36, 56);
    enamel.stroke = pal::kOutline;
    enamel.strokeWidth = 1.2f;
    tools::paint(c, tub, enamel);
    // The rim overhangs the tub by 2 pixels each side.
    part(c, tools::box({6, 34}, {62, 39}, 2.5f), pal::kWhite);  // rim
    for (Vec2 b : {Vec2{20, 32.5f}, Vec2{27, 31}, Vec2{44, 32}, Vec2{50, 30.5f}}) {
        part(c, tools::circle(b, 2.4f), tools::rgb(0xBFE6FA), 0.9f);  // bubbles
    }
    // Upright from 34 up to 27, then the spout right to x 17.
    part(c, tools::capsule({11, 34}, {11, 27}, 1.6f), pal::kBrass, 1.0f);  // tap
    part(c, tools::capsule({11, 27}, {17, 27}, 1.6f), pal::kBrass, 1.0f);
    part(c, tools::box({22, 45}, {42, 49}, 2), pal::kBlue, 0.8f);  // a stripe on the side
}

// 1: the small popular car, open top, red.
void smallCar(Canvas& c) {
    // The windscreen comes before the shell so the body covers its base. Alpha is forced opaque.
    part(c, tools::polygon({{44, 38}, {48, 28}, {51, 28}, {49, 39}}, 0.5f),
         tools::withAlpha(pal::kSky, 255));
    tools::Sdf shell = tools::unite({
        tools::box({3, 40}, {61, 56}, 6),
        tools::box({36, 36}, {60, 46}, 5),
        tools::box({3, 37}, {16, 46}, 4),
    });
    part(c, shell, pal::kRed);
    tools::fillShape(c, tools::box({6, 47}, {58, 49}), tools::withAlpha(pal::kRedDark, 200));
    part(c, tools::box({55, 41}, {61, 45}, 1.5f), pal::kYellow, 0.9f);  // headlight
    part(c, tools::box({3, 41}, {6, 44}, 1), pal::kRedDark, 0.9f);
    part(c, tools::box({24, 42}, {30, 44}, 1), pal::kGreyLight, 0.8f);  // door handle
    // Centre 56 plus radius 7.5 puts the tyre bottoms at 63.5, on the ground line.
    wheel(c, {16, 56}, 7.5f);
    wheel(c, {48, 56}, 7.5f);
}

// 2: the would-be washing machine, lid open, porthole swirling.
void washingMachine(Canvas& c) {
    // The lid comes first so the body covers its hinge edge at row 28.
    part(c, tools::polygon({{12, 28}, {26, 28}, {14, 17}, {6, 20}}, 0.8f), pal::kGreyLight);  // lid
    part(c, tools::box({10, 28}, {54, 59}, 4), pal::kWhite);
    part(c, tools::box({10, 28}, {54, 35}, 3), pal::kGreyLight);
    tools::fillShape(c, tools::box({13, 30}, {27, 33}, 1), tools::rgb(0x55D27A));
    for (float x : {38.0f, 46.0f}) part(c, tools::circle({x, 31.5f}, 2), pal::kGreyDark, 0.8f);
    part(c, tools::circle({32, 47}, 10), pal::kGreyLight);
    tools::Style water;
    water.fill = [](Vec2 p) {
        // The angle plus half the distance turns the stripes into a spiral. The factor 2 gives two
        // arms. On the angle-0 ray, sin(r) > 0.3 for r about 0.3 to 2.8, so that stretch is light.
        float a = std::atan2(p.y - 47, p.x - 32) +
                  std::sqrt((p.x - 32) * (p.x - 32) + (p.y - 47) * (p.y - 47)) * 0.5f;
        return std::sin(a * 2) > 0.3f ? tools::rgb(0x9DD6F5) : pal::kBlue;
    };
    water.stroke = pal::kOutline;
    water.strokeWidth = 1.0f;
    tools::paint(c, tools::circle({32, 47}, 7), water);
    tools::fillShape(c, tools::ellipse({29, 44}, {2.5f, 1.5f}), tools::withAlpha(pal::kWhite, 200));
    for (float x : {15.0f, 49.0f})
        part(c, tools::box({x - 3, 58}, {x + 3, 63.5f}, 1), pal::kGreyDark);
}

// 3: the thicket: a round bush with berries and two little feet.
void thicket(Canvas& c) {
    for (float x : {25.0f, 39.0f})
        part(c, tools::box({x - 4, 58}, {x + 4, 63.5f}, 2), pal::kBrownDark);
    std::vector<Vec2> lobes = {{14, 46}, {22, 37}, {33, 33}, {44, 37},
                               {51, 46}, {44, 53}, {22, 53}, {33, 50}};
    std::vector<float> radii = {10, 10, 10.5f, 10, 10, 9, 9, 11};
    Sdf bush = tools::circle(lobes[0], radii[0]);
    // The eight lobes are united one at a time into a single shape, so the outline runs only
    // around the whole bush.
    for (size_t i = 1; i < lobes.size(); ++i)
        bush = tools::unite({bush, tools::circle(lobes[i], radii[i])});
    tools::Style leaves;
    leaves.fill = [](Vec2 p) {
        // The product of sines makes a leafy dapple: high values light green, low ones dark.
        float v = std::sin(p.x * 0.9f) * std::sin(p.y * 1.1f + p.x * 0.3f);
        return v > 0.55f ? tools::rgb(0x8BD35A) : v < -0.6f ? tools::rgb(0x3F8F37) : pal::kGreen;
    };
    leaves.stroke = pal::kOutline;
    leaves.strokeWidth = 1.3f;
    leaves.band = 3.5f;
    tools::paint(c, bush, leaves);
    for (Vec2 b : {Vec2{19, 42}, Vec2{38, 40}, Vec2{47, 49}, Vec2{28, 52}, Vec2{24, 34}}) {
        part(c, tools::circle(b, 2.1f), pal::kRed, 0.9f);
    }
    part(c, tools::capsule({50, 33}, {56, 27}, 1.0f), pal::kBrown, 0.8f);  // twig
    part(c, tools::ellipse({57, 27}, {3, 1.8f}), pal::kGreen, 0.8f);
}

// 4: the boo-car: a pale ghost of a car with a wavy hem and a face.
void booCar(Canvas& c) {
    Rgba ghost = tools::rgb(0xD7F1EE);
    std::vector<Vec2> hem = {{4, 36}, {60, 36}, {60, 56}};
    // Zigzag from x 60 to 4 in steps of 7. Even steps (60, 46, 32, 18, 4) drop to row 63 and touch
    // the ground. Odd ones stay at 56.
    for (int i = 0; i <= 8; ++i) {
        float x = 60 - i * 7.0f;
        hem.push_back({x, i % 2 == 0 ? 63.0f : 56.0f});
    }
    hem.push_back({4, 56});
    Sdf body = tools::unite({tools::polygon(hem, 1.5f), tools::box({8, 26}, {50, 44}, 9)});
    tools::Style s;
    s.fill = tools::vertical(tools::rgb(0xF4FFFD), tools::rgb(0xA9D6DB), 26, 63);
    s.stroke = tools::rgb(0x3E5C6B);
    s.strokeWidth = 1.3f;
    tools::paint(c, body, s);
    tools::fillShape(c, tools::box({26, 30}, {45, 37}, 2.5f), tools::rgb(0x8FB7C9));  // window
    for (float x : {16.0f, 27.0f}) {
        // Eyes land at x 26 and 37.
        tools::fillShape(c, tools::ellipse({x + 10, 46}, {2.8f, 3.8f}), tools::rgb(0x2B3A4A));
    }
    tools::fillShape(c, tools::ellipse({48, 51}, {2.5f, 2.8f}), tools::rgb(0x2B3A4A));
    part(c, tools::box({55, 40}, {61, 44}, 1.5f), pal::kYellow, 0.9f);
    tools::fillShape(c, tools::ellipse({14, 40}, {4, 2}), tools::withAlpha(ghost, 255));
}

// 5: the canoe, with a paddle across it.
void canoe(Canvas& c) {
    // Big ellipse minus a higher one leaves a crescent. The box then cuts off everything above row
    // 36.
    Sdf hull =
        tools::subtract(tools::ellipse({32, 44}, {31, 19.5f}), tools::ellipse({32, 30}, {27, 18}));
    hull = tools::intersect(hull, tools::box({0, 36}, {64, 64}));
    tools::Style wood;
    wood.fill = [](Vec2 p) {
        // 4.5-pixel planks from row 36 alternate plain and shaded: rows 36 to 40.5 plain, the next
        // darker.
        int plank = static_cast<int>((p.y - 36) / 4.5f);
        return plank % 2 == 0 ? pal::kWood : tools::shade(pal::kWood, 0.88f);
    };
    wood.stroke = pal::kOutline;
    wood.strokeWidth = 1.3f;
    tools::paint(c, hull, wood);
    // Paddle shaft across the hull, blade at its lower end.
    part(c, tools::capsule({18, 27}, {46, 58}, 1.4f), pal::kBrownDark, 1.0f);
    part(c, tools::ellipse({48, 59}, {3.5f, 6}), pal::kBrown, 1.0f);
    tools::fillShape(c, tools::box({9, 49}, {55, 51}), tools::withAlpha(pal::kRed, 230));
}

// 6: the supermarket trolley: a wire basket the rider shows through.
void trolley(Canvas& c) {
    part(c, tools::capsule({3, 24}, {9, 31}, 1.6f), pal::kGreyDark, 1.0f);
    part(c, tools::capsule({1, 23}, {6, 23}, 2.2f), pal::kRed, 1.0f);  // handle grip
    const std::vector<Vec2> basket = {{8, 30}, {58, 30}, {52, 49}, {14, 49}};
    Sdf inside = tools::polygon(basket);
    // Wires go on their own canvas, clipped to the basket, so outline() rings only the wires and
    // the gaps stay clear for the rider.
    Canvas wires(64, 64);
    // Nine uprights (x 12 to 52) and four crossbars (rows 34 to 47.5).
    for (float x = 12; x <= 56; x += 5) {
        tools::fillShape(wires, tools::intersect(tools::box({x - 0.7f, 0}, {x + 0.7f, 64}), inside),
                         pal::kMetal);
    }
    for (float y = 34; y <= 48; y += 4.5f) {
        tools::fillShape(wires, tools::intersect(tools::box({0, y - 0.7f}, {64, y + 0.7f}), inside),
                         pal::kMetal);
    }
    wires.outline(pal::kOutline);
    c.blit(wires, 0, 0);
    // The modulo closes the rim from the last corner back to the first.
    for (size_t i = 0; i < basket.size(); ++i) {
        part(c, tools::capsule(basket[i], basket[(i + 1) % basket.size()], 1.3f), pal::kMetal,
             1.0f);
    }
    part(c, tools::box({12, 52}, {54, 55}, 1.2f), pal::kGreyDark, 1.0f);
    for (float x : {18.0f, 46.0f})
        part(c, tools::capsule({x, 49}, {x, 54}, 1.2f), pal::kGreyDark, 1.0f);
    // Bottoms at 63.5, touching the ground.
    for (float x : {16.0f, 49.0f}) wheel(c, {x, 59}, 4.5f, pal::kRed);
}

// 7: the snail: a spiral shell on a soft body with eye stalks.
void snail(Canvas& c) {
    Rgba skin = tools::rgb(0xCFDC8E);
    // Stalks come before the body so it covers their bases. Pupils sit 0.8 to the right, toward
    // the facing side.
    for (Vec2 tip : {Vec2{53, 33}, Vec2{59, 35}}) {
        part(c, tools::capsule({51, 47}, tip, 1.3f), skin, 1.0f);
        part(c, tools::circle(tip, 2.6f), pal::kWhite, 1.0f);
        tools::fillShape(c, tools::circle({tip.x + 0.8f, tip.y}, 1.2f), pal::kInk);
    }
    part(c, tools::unite({tools::capsule({6, 58}, {52, 57}, 5.5f), tools::circle({52, 50}, 7)}),
         skin);
    // A circle minus the same circle one row higher leaves a thin lower arc. Clipping to rows 52
    // and below keeps a smile.
    tools::fillShape(
        c,
        tools::intersect(tools::subtract(tools::circle({54, 52}, 3), tools::circle({54, 51}, 3)),
                         tools::box({50, 52}, {60, 60})),
        pal::kInk);
    Vec2 centre{26, 40};
    tools::Style shell;
    shell.fill = [centre](Vec2 p) {
        float dx = p.x - centre.x, dy = p.y - centre.y;
        float r = std::sqrt(dx * dx + dy * dy);
        float a = std::atan2(dy, dx);
        float turn = r - 2.6f * (a + kPi);  // the spiral's arms lie 16.3 pixels apart
        // turn can be negative, and fmod keeps the sign. Adding 1000 keeps band non-negative and
        // only shifts the phase. For r 10 and angle 0: turn 1.83, band about 5.3, light orange.
        float band = std::fmod(turn + 1000.0f, 2.6f * 2 * kPi);
        if (band < 1.6f) return pal::kBrownDark;
        return band < 8 ? tools::rgb(0xE39A4B) : tools::rgb(0xC9773A);
    };
    shell.stroke = pal::kOutline;
    shell.strokeWidth = 1.3f;
    shell.band = 3.0f;
    tools::paint(c, tools::circle(centre, 16.5f), shell);
}

// 8: the blue cloud, with a sleepy smile.
void blueCloud(Canvas& c) {
    // The box gives the cloud a flat bottom at 63.5 to stand on.
    Sdf cloud = tools::unite({tools::circle({16, 49}, 11), tools::circle({31, 41}, 14),
                              tools::circle({47, 47}, 12), tools::circle({25, 54}, 9),
                              tools::circle({42, 54}, 9), tools::box({12, 48}, {54, 63.5f}, 6)});
    tools::Style s;
    s.fill = tools::vertical(tools::rgb(0x9CCBF5), tools::rgb(0x4F86D0), 28, 63);
    s.stroke = tools::rgb(0x233A6B);
    s.strokeWidth = 1.4f;
    s.band = 3.5f;
    s.light = 0.35f;
    tools::paint(c, cloud, s);
    for (float x : {36.0f, 46.0f}) {
        // Arc minus the arc shifted up, clipped to rows 47 to 51: a downward curve for closed
        // eyes.
        tools::fillShape(c,
                         tools::intersect(tools::subtract(tools::circle({x, 47}, 2.6f),
                                                          tools::circle({x, 45.8f}, 2.6f)),
                                          tools::box({x - 4, 47}, {x + 4, 51})),
                         tools::rgb(0x233A6B));
    }
    tools::fillShape(c, tools::ellipse({33, 51}, {2.5f, 1.5f}), tools::withAlpha(pal::kPink, 190));
    tools::fillShape(c, tools::ellipse({49, 51}, {2.5f, 1.5f}), tools::withAlpha(pal::kPink, 190));
    tools::fillShape(c, tools::ellipse({24, 38}, {5, 3}), tools::withAlpha(pal::kWhite, 150));
}

// 9: something white: a woolly lump on short legs, with one curious eye.
void somethingWhite(Canvas& c) {
    for (float x : {21.0f, 29.0f, 37.0f, 45.0f}) {
        part(c, tools::box({x - 2.5f, 54}, {x + 2.5f, 63.5f}, 2), pal::kGreyDark);
    }
    Sdf lump = tools::circle({32, 44}, 13);
    // Ten bumps 36 degrees apart around the core give the woolly edge.
    for (int i = 0; i < 10; ++i) {
        float a = i * 2 * kPi / 10;
        lump = tools::unite({lump, tools::circle(tools::polar({32, 44}, a, 14), 5.5f)});
    }
    tools::Style wool;
    wool.fill = [](Vec2 p) {
        float v = std::sin(p.x * 1.3f + std::sin(p.y * 1.1f) * 2) * std::sin(p.y * 1.2f);
        return v > 0.5f ? tools::rgb(0xFFFFFF) : v < -0.5f ? tools::rgb(0xDCDAE3) : pal::kWhite;
    };
    wool.stroke = pal::kOutline;
    wool.strokeWidth = 1.3f;
    wool.band = 3.5f;
    tools::paint(c, lump, wool);
    // Eye white, pupil shifted toward the facing side, then a glint.
    part(c, tools::circle({44, 42}, 4.6f), pal::kWhite, 1.0f);
    tools::fillShape(c, tools::circle({45.5f, 42.5f}, 2.4f), pal::kInk);
    tools::fillShape(c, tools::circle({46.3f, 41.5f}, 0.8f), pal::kWhite);
}

}  // namespace

Canvas makeVehicle(int index) {
    Canvas c(64, 64);
    // Indices 0 to 8 are explicit. Any other value, 9 or out of range, draws somethingWhite.
    switch (index) {
        case 0:
            bathtub(c);
            break;
        case 1:
            smallCar(c);
            break;
        case 2:
            washingMachine(c);
            break;
        case 3:
            thicket(c);
            break;
        case 4:
            booCar(c);
            break;
        case 5:
            canoe(c);
            break;
        case 6:
            trolley(c);
            break;
        case 7:
            snail(c);
            break;
        case 8:
            blueCloud(c);
            break;
        default:
            somethingWhite(c);
            break;
    }
    // Applied once after all parts, so it acts on the finished picture including blended edges.
    c.binarizeAlpha();
    return c;
}

}  // namespace makeassets
