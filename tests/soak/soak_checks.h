#pragma once
// What must hold in a world at any time of a long session: the mask and the tiles' pictures
// agree, every player is on the map or out of play, and no number has become NaN. Each check
// returns the problems it found, one line each (empty: none).

#include <string>
#include <vector>

#include "game/world.h"

namespace soak {

// Every map pixel is free in the mask exactly where its tile's texel is transparent. Locks each
// tile texture for reading; the world's craters must have been painted (the drawing pass).
std::vector<std::string> maskMatchesTiles(const shellcast::World& world);

// Players in play stand on the map (or fall within the depth at which they leave play).
std::vector<std::string> playersOnTheMapOrOut(const shellcast::World& world);

// No NaN in the players, the shell, the particles, the wind and gravity, the charge.
std::vector<std::string> noNaN(const shellcast::World& world);

}  // namespace soak
