#pragma once
// The way characters and vehicles are built up: filled shapes, each with the world's dark
// outline, painted back to front.

#include "tools/common/shapes.h"
#include "tools/makeassets/palette.h"

namespace makeassets {

// Paints `shape` filled with `fill` and outlined `stroke` pixels wide.
inline void part(tools::Canvas& c, const tools::Sdf& shape, tools::Rgba fill, float stroke = 1.2f) {
    tools::paint(c, shape, fill, palette::kOutline, stroke);
}

}  // namespace makeassets
