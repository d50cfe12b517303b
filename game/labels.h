#pragma once
// What is drawn over the scene with sprites and the bitmap font: each player's firing angle
// and name tag with its energy bar, the wind indicator and arrow, the strength bar and the
// marker of the last human shot.

#include <cstdint>

#include "engine/bitmap_font.h"
#include "engine/sprite_batch.h"
#include "game/world.h"

namespace shellcast {

// A plain box of the HUD's first slot with its top-left corner at (x, y).
void drawBox(kzt::SpriteBatch& hud, int32_t x, int32_t y, int32_t width, int32_t height,
             uint32_t colour);

// Draws the labels of `scene` with the map's top-left pixel at screen (viewX, viewY). Returns
// the number of name tags on screen; nothing is drawn without players.
int32_t drawLabels(const WorldScene& scene, int32_t viewX, int32_t viewY, kzt::SpriteBatch& hud,
                   kzt::BitmapFont& font);

}  // namespace shellcast
