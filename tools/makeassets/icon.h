#pragma once
// The program's icon for desktop menus, drawn at any size from the same shapes.

#include "tools/common/canvas.h"

namespace makeassets {

// A square icon `size` pixels wide, transparent around its rounded badge.
tools::Canvas makeIcon(int size);

}  // namespace makeassets
