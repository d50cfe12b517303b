/*
 * Moves the combatants over the terrain and keeps the single shell. Names lead to records through
 * findIndex, which returns the first match, and playerAt, which gives null outside the list, so
 * name-based calls on an unknown name do nothing. settleAll runs settle on each player every step.
 * settle falls and drifts the player through moveAt, handles ground contact and bounces, then
 * walks two slope probes and eases the tilt towards the slope they measure. Collision questions go
 * to the Battlefield through solidAt and rectHits, always with a zero offset.
 */
#include "game/player_list.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "game/angles.h"
#include "game/battlefield.h"
#include "game/vehicle_catalogue.h"
#include "game/whole.h"

namespace shellcast {

namespace {

constexpr float kMapWidth = static_cast<float>(Battlefield::kWidth);
constexpr float kMapHeight = static_cast<float>(Battlefield::kHeight);

// The probe offsets stay within nine pixels above or below the contact point.
int32_t clampProbe(int32_t probe) {
    return probe < -9 ? -9 : (probe > 9 ? 9 : probe);
}

}  // namespace

bool PlayerList::solidAt(int32_t x, int32_t y) const {
    return terrain_->isSolid(0, 0, x, y);
}

bool PlayerList::rectHits(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    return terrain_->hitsRect(0, 0, x0, y0, x1, y1);
}

bool PlayerList::add(const char* name, int32_t character, int32_t vehicle, bool isComputer) {
    if (name == nullptr) return false;
    // Only the allocation of the name or the vector can throw here. When it does, the list is left
    // without the new record.
    try {
        Player player;
        player.name = name;
        player.isComputer = isComputer;
        player.character = character;
        player.vehicle = vehicle;
        players_.push_back(std::move(player));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The new record itself, even when an earlier player has the same name.
    turnAimAt(players_.back(), 0.0f);
    return true;
}

int32_t PlayerList::findIndex(const char* name) const {
    // std::string's comparison with a C string matches the bytes exactly. The first of any
    // duplicate names wins.
    if (players_.empty() || name == nullptr || name[0] == '\0') return -1;
    for (size_t i = 0; i < players_.size(); ++i) {
        if (players_[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

const Player* PlayerList::playerAt(int32_t index) const {
    if (index < 0 || index >= count()) return nullptr;
    return &players_[static_cast<size_t>(index)];
}

Player* PlayerList::playerAt(int32_t index) {
    if (index < 0 || index >= count()) return nullptr;
    return &players_[static_cast<size_t>(index)];
}

void PlayerList::setPosition(const char* name, float x, float y) {
    Player* player = playerAt(findIndex(name));
    if (player == nullptr) return;
    player->x = x;
    player->y = y;
}

void PlayerList::move(const char* name, float dx, float dy, MoveCause cause) {
    Player* player = playerAt(findIndex(name));
    if (player != nullptr) moveAt(*player, dx, dy, cause);
}

void PlayerList::moveAt(Player& player, float dx, float dy, MoveCause cause) {
    const int32_t x = wholePixel(player.x);
    const int32_t y = wholePixel(player.y);
    bool blocked = false;
    // A wall in a two-pixel column beside the vehicle stops it; ground lower than 8 pixels
    // (9 on the left) above the contact point does not, so small steps are climbed.
    if (dx > 0.0f) {
        // For a player at (100, 200) driving right, this tests columns 101 to 103 and rows 158 to
        // 192, so ground up to pixel 193 is stepped over.
        blocked = rectHits(x + 1, y - 42, x + 3, y - 8);
        // Only the controls turn the vehicle. A physics drift leaves the facing as it was.
        if (cause == MoveCause::Controls) player.facing = 0;
    }
    if (dx < 0.0f) {
        blocked = rectHits(x - 3, y - 42, x - 1, y - 9);
        if (cause == MoveCause::Controls) player.facing = 1;
    }
    // Only the sideways part can be blocked. The vertical part always applies, and x is then kept
    // within the map's width.
    if (!blocked) player.x += dx;
    player.y += dy;
    if (player.x < 0.0f) player.x = 0.0f;
    if (player.x > kMapWidth) player.x = kMapWidth;
}

void PlayerList::turnAim(const char* name, float change) {
    Player* player = playerAt(findIndex(name));
    if (player != nullptr) turnAimAt(*player, change);
}

void PlayerList::turnAimAt(Player& player, float change) {
    player.aim += change;
    // The vehicle's range is held in degrees and converted here, so the aim is always clamped in
    // radians.
    const AimRange& range = aimRangeOf(player.vehicle);
    const float highest = toRadians(static_cast<float>(range.highest));
    const float lowest = toRadians(static_cast<float>(range.lowest));
    if (player.aim > highest) player.aim = highest;
    if (player.aim < lowest) player.aim = lowest;
}

float PlayerList::aimAngleOf(const Player& player) {
    // The tilt raises the aim when facing right and lowers it when facing left. Aim 0.5 and tilt
    // 0.1 facing right give 0.6 rad, about 34.4 degrees.
    if (player.facing == 0) return (player.shownTilt + player.aim) / kPi * 180.0f;
    return (player.aim - player.shownTilt) / kPi * 180.0f;
}

float PlayerList::aimAngle(const char* name, int32_t index) const {
    const Player* player = playerAt(index == -1 ? findIndex(name) : index);
    return player == nullptr ? 0.0f : aimAngleOf(*player);
}

void PlayerList::turretPivot(const Player& player, int32_t ox, int32_t oy, double* px, double* py) {
    // Facing left uses 225 degrees back, which points up and to the left. Since y grows downwards,
    // the sine is negated. With tilt 0 facing right, cos gives 31.11, floored to 31, and the
    // negated sine gives -31.11, floored to -32, so the pivot is (x + 31, y - 32).
    const float p =
        player.facing == 0 ? player.shownTilt + kQuarterPi : player.shownTilt - kFiveQuarterPi;
    *px = std::floor(std::floor(std::cos(static_cast<double>(p)) * 44.0) +
                     static_cast<double>(static_cast<float>(ox) + player.x));
    *py = std::floor(std::floor(std::sin(-static_cast<double>(p)) * 44.0) +
                     static_cast<double>(static_cast<float>(oy) + player.y));
}

void PlayerList::clear() {
    players_.clear();
    // The shell and the remembered strength are reset along with the roster.
    shot_ = Shot{};
    lastHumanStrength_ = 0.0f;
}

void PlayerList::settleAll(const Environment& environment, float dt) {
    for (Player& player : players_) {
        // Out-of-play players are skipped unless they are wrecks, which keep falling.
        if (player.outOfPlay && !player.wreck) continue;
        settle(player, environment, dt);
        // Clearing wreck here makes the check above skip this player on every later step.
        if (player.y > kMapHeight + kFallOutDepth) {
            player.outOfPlay = true;
            player.wreck = false;
        }
    }
}

void PlayerList::settle(Player& player, const Environment& env, float ft) {
    // Free flight: a little wind drift only while falling fast.
    if (player.airborne) {
        // The drift is half the wind and applies only while the rounded vertical speed exceeds 2.
        // A slower faller loses all sideways speed.
        if (std::abs(wholePixel(player.vy)) > 2) {
            player.vx += (env.windX / 2.0f) * ft;
        } else {
            player.vx = 0.0f;
        }
        player.vy += env.gravity * 6.0f * ft;
    }
    if (player.airborne) {
        // MoveCause::Physics keeps a fall from changing the facing.
        moveAt(player, 6.0f * ft * player.vx, 6.0f * ft * player.vy, MoveCause::Physics);
    }

    // Ground contact: the contact pixel and a two-pixel column from 43 to 2 pixels above it.
    {
        const int32_t x = wholePixel(player.x);
        const int32_t y = wholePixel(player.y);
        const bool below = solidAt(x, y);
        const bool body = rectHits(x - 1, y - 43, x + 1, y - 1);
        // below is the contact pixel itself and body is the column above it. Ground in the column
        // with nothing under the contact pixel matches no branch here and changes nothing.
        if (below && body) {
            // Sunk in: step back out of the ground and stop.
            player.y -= 6.0f * ft * player.vy;
            player.y -= 1.0f;
            player.airborne = false;
            player.vx = 0.0f;
            player.vy = -player.vy / 2.0f;
        } else if (!below && !body) {
            player.airborne = true;
            player.bounces = 0;
        } else if (below) {
            // Touching down: bounce, and come to rest once the bounce is too weak.
            if (player.airborne) {
                // Only the first three bounces lift the vehicle half a pixel.
                if (player.bounces < 3) player.y -= 0.5f;
                // Each touch-down divides both speeds by 1.8, so vy = 10 becomes about -5.56.
                player.vy = -player.vy / 1.8f;
                player.vx = player.vx / 1.8f;
                player.bounces += 1;
            }
            // Rest comes once the rebound is smaller than 1.1 * ft, which is 0.055 at ft = 0.05.
            if (1.1f * ft > std::fabs(player.vy)) {
                player.airborne = false;
                player.vx = 0.0f;
                player.vy = 0.0f;
                player.y -= 0.5f;
                player.bounces = 0;
            }
        }
    }

    // Resting on ground just below.
    if (solidAt(wholePixel(player.x), wholePixel(player.y) + 2) && std::fabs(player.vy) < 2.0f) {
        // Solid ground two pixels below with a vertical speed under 2 counts as resting, even
        // without a touch-down this step.
        player.airborne = false;
        player.vx = 0.0f;
        player.vy = 0.0f;
    }

    // Slope probes six pixels left and right, each walking a pixel per pass towards the
    // ground surface.
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t left = wholePixel(player.x - 6.0f);
        const int32_t right = wholePixel(player.x + 6.0f);
        // Each probe tests the pixels one above and one below its current offset, six pixels to
        // that side.
        const bool left1 = solidAt(left, wholePixel(player.y + player.probeLeft - 1));
        const bool left2 = solidAt(left, wholePixel(player.y + player.probeLeft + 1));
        const bool right1 = solidAt(right, wholePixel(player.y + player.probeRight - 1));
        const bool right2 = solidAt(right, wholePixel(player.y + player.probeRight + 1));
        // A probe that finds ground moves up one pixel and otherwise moves down one. Two passes
        // let it move two pixels per step before clampProbe holds it in range.
        player.probeLeft = clampProbe(player.probeLeft + ((left1 || left2) ? -1 : 1));
        player.probeRight = clampProbe(player.probeRight + ((right1 || right2) ? -1 : 1));
        // Both probes within one pixel of the contact point count as flat ground, so tiny bumps do
        // not tilt the vehicle.
        if (player.probeLeft >= -1 && player.probeLeft <= 1 && player.probeRight >= -1 &&
            player.probeRight <= 1) {
            player.targetTilt = 0.0f;
        } else {
            // probeLeft = 5 with probeRight = -5 gives (pi/4 + pi/4) / 2 = pi/4. The sign follows
            // which side lies higher.
            player.targetTilt = static_cast<float>(
                (std::atan2(player.probeLeft, 5.0) - std::atan2(player.probeRight, 5.0)) / 2.0);
        }
    }

    // Tilt follows the measured slope smoothly; the picture turns only past a dead band.
    if (player.targetTilt > player.tilt) {
        // Each step closes 10 * ft of the gap, so at ft = 0.05 half of it.
        player.tilt += (player.targetTilt - player.tilt) * ft * 10.0f;
    }
    if (player.targetTilt < player.tilt) {
        player.tilt -= (player.tilt - player.targetTilt) * ft * 10.0f;
    }
    const double band = static_cast<double>(0.046f);
    const double tilt = static_cast<double>(player.tilt);
    const double shown = static_cast<double>(player.shownTilt);
    // shownTilt jumps to tilt only when the two differ by more than 0.046 rad, so the picture and
    // the aim do not jitter on small changes.
    if (tilt + band < shown || tilt - band > shown) player.shownTilt = player.tilt;
}

bool PlayerList::fire(const char* name, float strength) {
    // Only one shell may fly at a time, and a refused shot records no strength.
    if (shot_.active) return false;
    const Player* player = playerAt(findIndex(name));
    if (player == nullptr) return false;
    // lastHumanStrength is kept for human shots only, so computer turns leave it unchanged.
    if (!player->isComputer) lastHumanStrength_ = strength;
    shot_ = launchShell(*player, strength);
    return true;
}

ShellState PlayerList::stepShot(const Environment& environment, float dt) {
    if (!shot_.active) return ShellState::Flying;
    return stepShell(shot_, environment, dt, *terrain_);
}

}  // namespace shellcast
