#pragma once
// Paints a map's terrain in the game's landscape style from the shape of its ground: grass on
// every top surface, topsoil, wandering strata, stones, shaded undersides and a dark outline.

#include <array>
#include <functional>
#include <span>

#include "tools/common/canvas.h"

namespace makeassets {

// A map's ground. `solid` answers for each map pixel (x 0..1279, y 0..767) whether it is
// ground; `surface` gives the height of the open ground's top edge over a column: the strata
// follow it, and ground deeper under it than under the air right above (cave floors, ledges)
// gets a thinner topsoil.
struct TerrainShape {
    std::function<bool(int x, int y)> solid;
    std::function<float(float x)> surface;
};

// 1280x768, alpha exactly 255 on ground and 0 in the air.
tools::Canvas paintTerrain(const TerrainShape& shape);

// A smooth curve through hand-placed points (x, y), x ascending, at least two: Catmull-Rom
// between neighbours, flat beyond the ends.
float curveThrough(std::span<const std::array<float, 2>> points, float x);

// 0 below e0, 1 above e1, a smooth S between: for blending parts of a shape.
float smoothstep(float e0, float e1, float x);

}  // namespace makeassets
