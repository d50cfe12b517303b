#pragma once
// The flight of a shell: its launch from a player's turret, one step of its motion, and the
// whole flight simulated ahead of time with exactly the arithmetic of the real one, so that a
// prediction lands where the real shell would.

#include <cstdint>

#include "game/environment.h"
#include "game/player.h"

namespace shellcast {

class Battlefield;

// Where a shell stands after a step.
enum class ShellState : uint8_t {
    Flying,
    Hit,   // touched the ground: it explodes where it is
    Lost,  // left the map
};

// The shell `player` fires with `strength`: 16 pixels from the turret pivot along the firing
// direction, with the velocity of the strength along it.
Shot launchShell(const Player& player, float strength);

// One step of `dt` seconds: the position moves with the velocity of the previous step, then
// gravity and wind change the velocity. Then the shell is tested against the ground (a 10 by 10
// square around it) and the map's edges.
ShellState stepShell(Shot& shot, const Environment& environment, float dt,
                     const Battlefield& terrain);

// Where and when a flight ends.
struct ShellLanding {
    ShellState end = ShellState::Flying;  // Hit, Lost, or Flying when it was still in the air
    float x = 0.0f;                       // the shell's last position
    float y = 0.0f;
    int32_t steps = 0;  // steps flown, the last one included
};

// Flies `shot` for at most `maxSteps` steps of `dt` seconds over `terrain` and reports where
// it ends. The real flight moves with the same arithmetic, so both end in the same place.
ShellLanding predictLanding(Shot shot, const Environment& environment, float dt,
                            const Battlefield& terrain, int32_t maxSteps);

}  // namespace shellcast
