#pragma once
// What a match adds to the picture: whose turn it is and the seconds left, the human's fuel,
// the damage numbers rising over those hit, and the result.

#include <cstdint>

#include "engine/bitmap_font.h"
#include "engine/sprite_batch.h"
#include "game/match.h"

namespace shellcast {

// Draws the match's overlay with the map's top-left pixel at screen (viewX, viewY). With
// `popNumbers` a new damage number swells briefly before it rises.
void drawMatchOverlay(const Match& match, int32_t viewX, int32_t viewY, kzt::SpriteBatch& hud,
                      kzt::BitmapFont& font, bool popNumbers);

}  // namespace shellcast
