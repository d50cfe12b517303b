#pragma once
// The combatants on the terrain: driving, falling, settling and tilting, aiming, and the single
// shell that may be in flight. Pure simulation: drawing them is PlayerSprites' work.

#include <cstdint>
#include <vector>

#include "game/environment.h"
#include "game/player.h"
#include "game/shell_flight.h"

namespace shellcast {

class Battlefield;

// Who moves a player: the controls turn it towards the way it drives, its own fall does not.
enum class MoveCause : uint8_t { Controls, Physics };

class PlayerList {
  public:
    // A player this far below the map's bottom edge (one screen height) has fallen out: it
    // leaves play instead of falling forever.
    static constexpr float kFallOutDepth = 480.0f;

    // The players stand on `terrain`, which must outlive the list.
    explicit PlayerList(const Battlefield& terrain) : terrain_(&terrain) {}
    PlayerList(const PlayerList&) = delete;
    PlayerList& operator=(const PlayerList&) = delete;

    // Appends a player (airborne, at (0, 0)) aiming at the lowest angle of its vehicle's class.
    // False only when the name cannot be stored (null or out of memory).
    bool add(const char* name, int32_t character, int32_t vehicle, bool isComputer);
    // Index of the first player whose name equals `name` byte for byte; -1 when none (or the
    // name is null or empty).
    int32_t findIndex(const char* name) const;
    void setPosition(const char* name, float x, float y);

    // Drives the named player by (dx, dy), unless a wall blocks the sideways part.
    void move(const char* name, float dx, float dy, MoveCause cause);
    // Adds `change` radians to the aim and clamps it to the vehicle's range.
    void turnAim(const char* name, float change);
    // Firing angle in degrees of the player at `index`, or with index -1 of the first player
    // named `name`; 0 when there is none.
    float aimAngle(const char* name, int32_t index) const;
    static float aimAngleOf(const Player& player);

    // Removes every player and the shell.
    void clear();
    // One step of every player in play (and every wreck): falling, ground contact, slope and
    // tilt. A player (or wreck) that has fallen kFallOutDepth below the map leaves play for good.
    void settleAll(const Environment& environment, float dt);
    // Launches a shell from the named player's turret; false while one is in flight or when no
    // player has that name.
    bool fire(const char* name, float strength);
    // One step of the shell in flight (Flying when there is none).
    ShellState stepShot(const Environment& environment, float dt);

    // Turret pivot of a player: 44 pixels from its contact point, 45 degrees up on its facing
    // side, turned with its tilt, plus the offset (ox, oy); double precision, floored.
    static void turretPivot(const Player& player, int32_t ox, int32_t oy, double* px, double* py);

    int32_t count() const { return static_cast<int32_t>(players_.size()); }
    // The player at `index`, or null outside the list.
    const Player* playerAt(int32_t index) const;
    Player* playerAt(int32_t index);
    const std::vector<Player>& players() const { return players_; }
    const Shot& shot() const { return shot_; }
    float lastHumanStrength() const { return lastHumanStrength_; }

  private:
    void moveAt(Player& player, float dx, float dy, MoveCause cause);
    void turnAimAt(Player& player, float change);
    void settle(Player& player, const Environment& environment, float ft);

    bool solidAt(int32_t x, int32_t y) const;
    bool rectHits(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

    const Battlefield* terrain_;
    std::vector<Player> players_;
    Shot shot_;
    float lastHumanStrength_ = 0.0f;
};

}  // namespace shellcast
