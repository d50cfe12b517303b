#pragma once
// The test map's terrain (1280x768, opaque where there is ground) and the backgrounds of the
// generated maps: a sky with distant mountains over forested hills or the sea.

#include "tools/common/canvas.h"

namespace makeassets {

// The test map's terrain in map pixels; alpha is exactly 255 on ground and 0 in the air. Hills, a
// valley with an overhanging ledge, a cave under the eastern hill, floating islands; flat enough
// ground around x = 100 and between x = 520 and 1030, where the players land.
tools::Canvas makeTerrain();

// The light and the far scenery of a background; the defaults are the test map's clear day.
struct SkyStyle {
    tools::Rgba skyTop = tools::rgb(0x3F7FCF), skyHorizon = tools::rgb(0xD3ECF4),
                haze = tools::rgb(0xBFD9EA);
    float sunU = 700, sunV = 190;  // the sun's centre in the 960x768 sprite
    bool sea = false;              // the open sea below the mountains instead of forested hills
};

// The background as stored: 1024x1024, opaque, painted so that the game's stretch to its
// 960x768 background sprite gives undistorted shapes; colours dithered for a 5-6-5 texture.
tools::Canvas makeBackground(const SkyStyle& style = SkyStyle{});

}  // namespace makeassets
