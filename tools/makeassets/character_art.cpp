// The eight characters: 64x64, facing right, standing on the bottom centre. The vehicle is
// drawn over their lower half, so heads and shoulders carry the character.

#include <cmath>

#include "tools/common/shapes.h"
#include "tools/makeassets/outlined_part.h"
#include "tools/makeassets/palette.h"
#include "tools/makeassets/sprites.h"

namespace makeassets {

using tools::Canvas;
using tools::Rgba;
using tools::Sdf;
namespace pal = palette;

namespace {

// The four colours body() paints with; frontArm and headShape read only skin, so a head in another
// colour is passed separately.
struct Look {
    Rgba skin, shirt, pants, shoes;
};

// Legs, body and the back arm; the head and the front arm are drawn by the caller so that
// hats and held things can go in between.
void body(Canvas& c, const Look& look) {
    // Legs come first so the torso drawn after covers their tops. The back leg is shaded to 0.85
    // so it reads as farther away than the front one.
    part(c, tools::capsule({28, 46}, {27, 59}, 3.2f), tools::shade(look.pants, 0.85f));
    part(c, tools::capsule({36, 46}, {37, 59}, 3.2f), look.pants);
    // The shoes reach y 63.5, the canvas's bottom rows, where the character stands.
    part(c, tools::box({23, 58}, {32, 63.5f}, 2), look.shoes);
    part(c, tools::box({32, 58}, {42, 63.5f}, 2), look.shoes);
    // The back arm is shaded 0.8 and drawn before the torso, which hides its shoulder.
    part(c, tools::capsule({26, 33}, {22, 45}, 3), tools::shade(look.shirt, 0.8f));
    part(c, tools::box({24, 29}, {41, 50}, 5), look.shirt);
    // The neck spans y 27 to 30, bridging the head's lower edge (centre 18, radius about 10) and
    // the torso's top at 29.
    part(c, tools::capsule({31, 27}, {31, 30}, 3), look.skin);  // neck
}

// The sleeve runs from the shoulder down to a hand at (45,41). Its colour is a parameter because
// the robot and the frog use a colour other than their shirt.
void frontArm(Canvas& c, const Look& look, Rgba sleeve) {
    part(c, tools::capsule({35, 34}, {43, 41}, 3), sleeve);
    part(c, tools::circle({45, 41}, 3), look.skin);
}

// The head is slightly flatter than round (vertical radius 0.95 of the horizontal). The nose at x
// 42 sits on the right edge (32 + 10.5), since characters face right.
void headShape(Canvas& c, Rgba skin, float radius = 10.5f) {
    part(c, tools::ellipse({32, 18}, {radius, radius * 0.95f}), skin);
    part(c, tools::circle({42, 20}, 2.2f), skin);  // nose
}

void eyes(Canvas& c, float y = 17, Rgba iris = pal::kInk) {
    for (float x : {34.5f, 40.0f}) {
        tools::fillShape(c, tools::ellipse({x, y}, {2.0f, 2.6f}), pal::kWhite);
        tools::fillShape(c, tools::ellipse({x + 0.7f, y + 0.3f}, {1.2f, 1.7f}), iris);
        tools::fillShape(c, tools::circle({x + 1.1f, y - 0.6f}, 0.5f), pal::kWhite);
    }
}

// A ring between radii 3.0 and 4.2, clipped to y at or below 22.5, which is 1 below its centre;
// only the lower arc remains.
void smile(Canvas& c, Rgba colour = pal::kInk) {
    tools::fillShape(c,
                     tools::intersect(tools::subtract(tools::circle({37.5f, 21.5f}, 4.2f),
                                                      tools::circle({37.5f, 21.5f}, 3.0f)),
                                      tools::box({32, 22.5f}, {44, 30})),
                     colour);
}

// A pink patch at alpha 150 left of the eyes; it is half see-through until makeCharacter's final
// pass.
void cheeks(Canvas& c) {
    tools::fillShape(c, tools::ellipse({30.5f, 22}, {2.2f, 1.4f}),
                     tools::withAlpha(pal::kPink, 150));
}

// 1: a soldier in a green helmet.
void soldier(Canvas& c) {
    // The Look fields go in order: skin, shirt, pants, shoes.
    Look look{pal::kSkin, tools::rgb(0x6E8B3D), tools::rgb(0x556B2F), pal::kBrownDark};
    body(c, look);
    part(c, tools::box({24, 44}, {41, 47}, 1), pal::kBrownDark, 0.8f);  // belt
    headShape(c, look.skin);
    eyes(c, 18.5f);
    smile(c);
    // The box clips the ellipse to y at or below 15.5, leaving its upper part as a dome; the
    // darker brim strip goes under it.
    tools::Sdf helmet =
        tools::intersect(tools::ellipse({32, 15}, {13, 11}), tools::box({0, 0}, {64, 15.5f}));
    part(c, helmet, tools::rgb(0x6E8B3D));
    part(c, tools::box({18, 13.5f}, {46, 17}, 1.5f), tools::rgb(0x556B2F));
    frontArm(c, look, look.shirt);
}

// 2: an aviator with red hair, goggles and a white scarf.
void aviator(Canvas& c) {
    Look look{pal::kSkin, pal::kBrown, tools::rgb(0x4C5A7A), pal::kBrownDark};
    // The ponytail is drawn before the body so the body covers its root.
    part(c, tools::capsule({22, 18}, {14, 30}, 4.5f), tools::rgb(0xC8482C));  // ponytail
    body(c, look);
    part(c, tools::polygon({{27, 30}, {13, 33}, {9, 37}, {16, 36}, {28, 34}}, 0.8f),
         pal::kWhite);  // scarf
    part(c, tools::box({25, 28}, {39, 32}, 2), pal::kWhite, 1.0f);
    headShape(c, look.skin);
    // The hair cap is an ellipse cut off at y 16, plus a lock down the back of the head at x 22.
    part(c, tools::intersect(tools::ellipse({31, 14}, {12, 10}), tools::box({0, 0}, {64, 16})),
         tools::rgb(0xD9573A));
    part(c, tools::capsule({22, 14}, {22, 24}, 3), tools::rgb(0xD9573A));
    eyes(c, 19);
    cheeks(c);
    smile(c);
    // Goggles pushed up on the forehead: a brass ring of radii 1.7 to 3.4, then a lens of radius
    // 1.8 at alpha 230 laid over its inner edge.
    for (float x : {33.0f, 40.5f}) {
        part(c, tools::subtract(tools::circle({x, 10.5f}, 3.4f), tools::circle({x, 10.5f}, 1.7f)),
             pal::kBrass, 1.0f);
        tools::fillShape(c, tools::circle({x, 10.5f}, 1.8f), tools::withAlpha(pal::kSky, 230));
    }
    frontArm(c, look, look.shirt);
}

// 3: a wizard with a tall starred hat and a white beard.
void wizard(Canvas& c) {
    Look look{pal::kSkin, pal::kPurple, tools::rgb(0x5B3C85), pal::kBrownDark};
    body(c, look);
    headShape(c, look.skin);
    eyes(c, 18);
    part(c, tools::polygon({{26, 21}, {45, 21}, {42, 30}, {36, 37}, {30, 32}}, 2),
         pal::kWhite);  // beard
    // The hat's cone, then a wider band over its base.
    part(c, tools::polygon({{17, 12}, {47, 12}, {38, 1.5f}, {31, 4}}, 1.5f), pal::kPurple);  // hat
    part(c, tools::box({15, 10}, {49, 14.5f}, 2), tools::rgb(0x6D45A0));
    // A ten-point polygon alternating outer and inner vertices, giving a five-pointed star on the
    // hat.
    tools::fillShape(c,
                     tools::polygon({{29, 4},
                                     {30, 6.5f},
                                     {32.5f, 6.5f},
                                     {30.5f, 8},
                                     {31.2f, 10.5f},
                                     {29, 9},
                                     {26.8f, 10.5f},
                                     {27.5f, 8},
                                     {25.5f, 6.5f},
                                     {28, 6.5f}}),
                     pal::kYellow);
    frontArm(c, look, look.shirt);
}

// 4: a robot with an antenna and a visor.
void robot(Canvas& c) {
    // Metal fills the skin slot, so the neck and hands come out metal too.
    Look look{pal::kMetal, pal::kGreyLight, pal::kGrey, pal::kGreyDark};
    body(c, look);
    part(c, tools::box({27, 34}, {38, 42}, 1.5f), pal::kGreyDark, 0.8f);
    tools::fillShape(c, tools::circle({30, 38}, 1.3f), pal::kRed);
    tools::fillShape(c, tools::circle({35, 38}, 1.3f), pal::kGreen);
    part(c, tools::capsule({32, 8}, {32, 2}, 0.9f), pal::kGreyDark, 0.8f);
    part(c, tools::circle({32, 2.5f}, 2.3f), pal::kRed, 1.0f);
    // A rounded box replaces headShape; a dark visor is laid over it with a bright slit.
    part(c, tools::box({21, 7}, {44, 28}, 4), pal::kMetal);
    part(c, tools::box({30, 12}, {45, 20}, 3), tools::rgb(0x2E3B55), 1.0f);
    tools::fillShape(c, tools::box({34, 14}, {43, 17}, 1.5f), tools::rgb(0x6FF2E8));
    tools::fillShape(c, tools::box({33, 23}, {41, 24.5f}), pal::kGreyDark);
    frontArm(c, look, pal::kGrey);
}

// 5: a ninja in a dark hood with a red headband.
void ninja(Canvas& c) {
    // headShape is drawn in navy to form the hood. The skin box is the face opening, with the eyes
    // and the red headband laid on it.
    Rgba navy = tools::rgb(0x2C3556);
    Look look{pal::kSkinTan, navy, tools::rgb(0x242B45), tools::rgb(0x1B2033)};
    // The headband's tails fly behind the head and are drawn before the body so it covers them.
    part(c, tools::polygon({{22, 13}, {10, 9}, {12, 14}, {7, 19}, {21, 17}}, 0.8f),
         pal::kRed);  // tails
    body(c, look);
    headShape(c, navy);
    part(c, tools::box({27, 14}, {45, 22}, 3.5f), look.skin, 1.0f);
    eyes(c, 18);
    part(c, tools::box({21, 9.5f}, {43.5f, 13.5f}, 1.5f), pal::kRed, 1.0f);
    frontArm(c, look, look.shirt);
}

// 6: a frog with big eyes on top of its head.
void frog(Canvas& c) {
    // There is no headShape: the head is a wide ellipse with two eye bumps on top.
    Rgba green = tools::rgb(0x79C24A);
    Look look{green, tools::rgb(0xE9C94E), tools::rgb(0x5A9E35), tools::rgb(0x4C8A2C)};
    body(c, look);
    part(c, tools::ellipse({33, 20}, {13, 9}), green);
    for (float x : {27.0f, 38.5f}) {
        part(c, tools::circle({x, 10.5f}, 5.2f), green);
        tools::fillShape(c, tools::circle({x + 0.8f, 10.5f}, 3.3f), pal::kWhite);
        tools::fillShape(c, tools::circle({x + 1.6f, 10.8f}, 1.8f), pal::kInk);
    }
    // The mouth is the crescent between two equal ellipses 1.2 apart vertically, clipped to y 18
    // and below.
    tools::fillShape(c,
                     tools::intersect(tools::subtract(tools::ellipse({36, 21}, {8, 5}),
                                                      tools::ellipse({36, 19.8f}, {8, 5})),
                                      tools::box({27, 18}, {46, 30})),
                     pal::kInk);
    // A cheek at alpha 170, further left than cheeks() places it.
    tools::fillShape(c, tools::ellipse({25, 22}, {2.3f, 1.5f}), tools::withAlpha(pal::kPink, 170));
    frontArm(c, look, green);
}

// 7: a chef with a tall white toque and a moustache.
void chef(Canvas& c) {
    // A white shirt for the chef's jacket; two red buttons follow at y 35 and 41.
    Look look{pal::kSkin, pal::kWhite, tools::rgb(0x3B3B4A), pal::kInk};
    body(c, look);
    for (float y : {35.0f, 41.0f}) tools::fillShape(c, tools::circle({36, y}, 1.1f), pal::kRed);
    headShape(c, look.skin);
    eyes(c, 17);
    cheeks(c);
    // The moustache is drawn under the nose, across x 34 to 44.
    part(c, tools::polygon({{34, 22.5f}, {39, 21}, {44, 23}, {41, 25}, {37, 24}}, 1.0f),
         pal::kBrownDark, 1.0f);
    // The toque is three puffs and a box united into one outline, with a paper-coloured band
    // below.
    part(c,
         tools::unite({tools::circle({25, 4}, 5.5f), tools::circle({33, 2.5f}, 6.5f),
                       tools::circle({40, 5}, 5.5f), tools::box({22, 4}, {42, 12}, 1)}),
         pal::kWhite);
    part(c, tools::box({21, 9}, {43, 13}, 1.5f), pal::kPaper, 1.0f);
    frontArm(c, look, look.shirt);
}

// 8: a cowboy with a wide hat and a red bandana.
void cowboy(Canvas& c) {
    Look look{pal::kSkinTan, tools::rgb(0x4A7CC2), tools::rgb(0x34507E), pal::kBrownDark};
    body(c, look);
    part(c, tools::polygon({{25, 28}, {40, 28}, {33, 35}}, 1.0f), pal::kRed);  // bandana
    headShape(c, look.skin);
    eyes(c, 18.5f);
    smile(c);
    part(c, tools::box({13, 9.5f}, {51, 13.5f}, 2), pal::kBrown);  // brim
    part(c, tools::unite({tools::box({21, 1}, {43, 11}, 4.5f)}), pal::kBrown);
    // A dark hat band across the crown's lower part.
    tools::fillShape(c, tools::box({21.5f, 8}, {42.5f, 10}), pal::kBrownDark);
    frontArm(c, look, look.shirt);
}

}  // namespace

// Indices 0 to 6 pick a character; every other value, negatives and 7 upwards included, draws the
// cowboy.
Canvas makeCharacter(int index) {
    Canvas c(64, 64);
    switch (index) {
        case 0:
            soldier(c);
            break;
        case 1:
            aviator(c);
            break;
        case 2:
            wizard(c);
            break;
        case 3:
            robot(c);
            break;
        case 4:
            ninja(c);
            break;
        case 5:
            frog(c);
            break;
        case 6:
            chef(c);
            break;
        default:
            cowboy(c);
            break;
    }
    // Runs once, after every part, so it acts on the finished figure, including the partly
    // transparent cheeks and lenses.
    c.binarizeAlpha();
    return c;
}

}  // namespace makeassets
