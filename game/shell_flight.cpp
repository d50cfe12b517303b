#include "game/shell_flight.h"

#include <cmath>
#include <cstdio>

#include "game/angles.h"
#include "game/battlefield.h"
#include "game/player_list.h"
#include "game/whole.h"

namespace shellcast {

namespace {

constexpr double kMuzzleDistance = 16.0;   // from the turret pivot along the firing direction
constexpr float kShellSpeedScale = 10.0f;  // map pixels per second per unit of velocity
constexpr int32_t kHitHalfSize = 5;        // half the side of the square tested for impact

}  // namespace

Shot launchShell(const Player& player, float strength) {
    const float angle = toRadians(PlayerList::aimAngleOf(player));
    double px = 0.0;
    double py = 0.0;
    PlayerList::turretPivot(player, 0, 0, &px, &py);
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    const double x0 = player.facing == 0 ? px + c * kMuzzleDistance : px - c * kMuzzleDistance;
    const double y0 = py + std::sin(-static_cast<double>(angle)) * kMuzzleDistance;

    Shot shot;
    shot.active = true;
    shot.x = static_cast<float>(x0);
    shot.y = static_cast<float>(y0);
    shot.vx = static_cast<float>(c * strength);
    if (player.facing != 0) shot.vx = -shot.vx;
    shot.vy = static_cast<float>(-s * strength);
    shot.angle = 0.0f;
    // Names longer than the shooter field are cut.
    std::snprintf(shot.shooter, sizeof shot.shooter, "%s", player.name.c_str());
    return shot;
}

namespace {

// The motion and the tests of one step, without the shell's picture angle (which a prediction
// has no use for and which costs an arc tangent per step).
ShellState moveShell(Shot& shot, const Environment& environment, float dt,
                     const Battlefield& terrain) {
    const float k = kShellSpeedScale * dt;
    shot.x += k * shot.vx;
    shot.y += k * shot.vy;
    shot.vy += environment.gravity * k;
    shot.vx += environment.windX * k;
    shot.vy += environment.windY * k;

    const int32_t x = wholePixel(shot.x);
    const int32_t y = wholePixel(shot.y);
    ShellState state = ShellState::Flying;
    if (terrain.hitsRect(0, 0, x - kHitHalfSize, y - kHitHalfSize, x + kHitHalfSize,
                         y + kHitHalfSize)) {
        state = ShellState::Hit;
    }
    // A shell beyond an edge is lost, even one that would fall back from above the map.
    const bool outside = shot.x < 0.0f || shot.x > static_cast<float>(Battlefield::kWidth) ||
                         shot.y < 0.0f || shot.y > static_cast<float>(Battlefield::kHeight);
    if (state == ShellState::Flying && outside) state = ShellState::Lost;
    if (state != ShellState::Flying) shot.active = false;
    return state;
}

}  // namespace

ShellState stepShell(Shot& shot, const Environment& environment, float dt,
                     const Battlefield& terrain) {
    const ShellState state = moveShell(shot, environment, dt, terrain);
    shot.angle =
        static_cast<float>(std::atan2(-static_cast<double>(shot.vy), static_cast<double>(shot.vx)));
    return state;
}

ShellLanding predictLanding(Shot shot, const Environment& environment, float dt,
                            const Battlefield& terrain, int32_t maxSteps) {
    ShellLanding landing;
    while (landing.steps < maxSteps && landing.end == ShellState::Flying) {
        landing.end = moveShell(shot, environment, dt, terrain);
        ++landing.steps;
    }
    landing.x = shot.x;
    landing.y = shot.y;
    return landing;
}

}  // namespace shellcast
