#pragma once
// The test map's pictures: the terrain (1280x768, opaque where there is ground) and the
// background sky with distant mountains.

#include "tools/common/canvas.h"

namespace makeassets {

// The terrain in map pixels; alpha is exactly 255 on ground and 0 in the air. Hills, a valley
// with an overhanging ledge, a cave under the eastern hill, floating islands; flat enough
// ground around x = 100 and between x = 520 and 1030, where the players land.
tools::Canvas makeTerrain();

// The background as stored: 1024x1024, opaque, painted so that the game's stretch to its
// 960x768 background sprite gives undistorted shapes; colours dithered for a 5-6-5 texture.
tools::Canvas makeBackground();

// The whole map as a player sees it: each map pixel over the background pixel that shows
// behind it when the view is centred there (the background scrolls at half speed).
tools::Canvas renderMapPreview(const tools::Canvas& terrain, const tools::Canvas& background);

}  // namespace makeassets
