/*
 * Named colours, each built by tools::rgb from a 0xRRGGBB value. Because they are inline
 * constexpr, every file that includes this header shares one definition and can use them in
 * constant expressions. Changing a value recolours every picture that names it, in each generated
 * package.
 */
#pragma once
// The colours shared by every generated picture, so that characters, vehicles, interface and
// landscape belong to one world: warm light from the upper left, dark plum outlines.

#include "tools/common/canvas.h"

namespace makeassets::palette {

using tools::rgb;

// part in outlined_part.h passes this to tools::paint as the stroke colour, so it outlines every
// shape built through part.
inline constexpr tools::Rgba kOutline = rgb(0x2B1D2F);
inline constexpr tools::Rgba kInk = rgb(0x3C2A40);
inline constexpr tools::Rgba kWhite = rgb(0xF6F2E8);
inline constexpr tools::Rgba kPaper = rgb(0xE9E1CF);
inline constexpr tools::Rgba kGreyLight = rgb(0xC4C2C8);
inline constexpr tools::Rgba kGrey = rgb(0x8D8A97);
inline constexpr tools::Rgba kGreyDark = rgb(0x5A5666);
inline constexpr tools::Rgba kRed = rgb(0xD9483B);
inline constexpr tools::Rgba kRedDark = rgb(0x9E2E36);
inline constexpr tools::Rgba kOrange = rgb(0xF0893A);
inline constexpr tools::Rgba kYellow = rgb(0xF6CF4A);
inline constexpr tools::Rgba kCream = rgb(0xFBE7A8);
inline constexpr tools::Rgba kGreen = rgb(0x6DBE45);
inline constexpr tools::Rgba kGreenDark = rgb(0x3C8A3A);
inline constexpr tools::Rgba kTeal = rgb(0x3BA7A0);
inline constexpr tools::Rgba kBlue = rgb(0x4A8FDB);
inline constexpr tools::Rgba kBlueDark = rgb(0x2F5DA8);
inline constexpr tools::Rgba kSky = rgb(0x9FD3F2);
inline constexpr tools::Rgba kPurple = rgb(0x8E5BB5);
inline constexpr tools::Rgba kPink = rgb(0xF29BB5);
inline constexpr tools::Rgba kBrown = rgb(0x9A6438);
inline constexpr tools::Rgba kBrownDark = rgb(0x6B4226);
inline constexpr tools::Rgba kWood = rgb(0xC98A4B);
inline constexpr tools::Rgba kSkin = rgb(0xF3C39C);
inline constexpr tools::Rgba kSkinTan = rgb(0xD19568);
inline constexpr tools::Rgba kSkinDark = rgb(0x8E5A3C);
inline constexpr tools::Rgba kMetal = rgb(0xA9B4C2);
inline constexpr tools::Rgba kBrass = rgb(0xD6A84A);

}  // namespace makeassets::palette
