#pragma once
// The pictures of the graphics package, each drawn procedurally into a canvas of its stored
// size (powers of two). Pictures that the game stores with one bit of alpha come out with
// alpha exactly 0 or 255.

#include "tools/common/canvas.h"
#include "tools/makeassets/font_rasterizer.h"

namespace makeassets {

constexpr int kCharacterCount = 8;
constexpr int kVehicleCount = 10;

// "mensagens01.tga": 128x128, 1 by 4 frames of 128x32; frame 0 is the loading banner.
tools::Canvas makeMessages(const FontRasterizer& font);
// "diversos.tga": 128x128, 4 by 4 frames of 32x32; frame 0 the aim pointer (pointing up,
// its pivot below the frame), frame 1 the arrow that marks the wind and the last strength
// (pointing down, in the lower half of the frame).
tools::Canvas makeMiscellany();
// "novamira.tga": 256x256, 2 by 2 frames of 128x128; frame k shows the aim range of aim
// class k as a fan around the frame's centre, for a vehicle facing right.
tools::Canvas makeSights();
// "tiros.tga": 128x128, 4 by 4 frames of 32x32; frame 0 the shell, nose up.
tools::Canvas makeShots();
// "vento.tga": 64x64, the wind indicator's disc.
tools::Canvas makeWindDisc();
// "explosao.tga": 64x64, the explosion particle.
tools::Canvas makeExplosion();
// "p1.tga" to "p8.tga": 64x64 characters facing right, feet at the bottom centre.
tools::Canvas makeCharacter(int index);
// "mobile01.tga" to "mobile10.tga": 64x64 vehicles facing right, touching the ground at the
// bottom centre.
tools::Canvas makeVehicle(int index);

}  // namespace makeassets
