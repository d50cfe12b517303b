#pragma once
// The combatants: their pictures, driving, falling, settling and tilting on the terrain,
// aiming, and the single shell that may be in flight.

#include <cstdint>
#include <vector>

#include "engine/sprite_batch.h"
#include "engine/texture_list.h"
#include "game/player.h"

namespace shellcast {

// Angles of the game, single precision.
inline constexpr float kPi = 3.1415927f;
inline constexpr float kQuarterPi = 0.7853982f;
inline constexpr float kFiveQuarterPi = 3.926991f;
inline constexpr float kHalfPi = 1.5707964f;

class PlayerList {
  public:
    static constexpr int32_t kCharacterCount = 8;

    PlayerList() = default;
    PlayerList(const PlayerList&) = delete;
    PlayerList& operator=(const PlayerList&) = delete;

    // Makes the character and vehicle sprite batches and loads p1.tga..p8.tga and
    // mobile01.tga..mobile10.tga from "Data\gfx.kpf".
    bool init(int32_t width, int32_t height, gfx::Device* device, gfx::Format textureFormat,
              uint32_t textureFilter);

    // Appends a player (airborne, at (0, 0)) aiming at the lowest angle of its vehicle's class.
    // False only when the name cannot be stored (null or out of memory).
    bool add(const char* name, int32_t character, int32_t vehicle, uint8_t isComputer);
    // Index of the first player whose name equals `name` byte for byte; -1 when none (or the
    // name is null or empty).
    int32_t findIndex(const char* name) const;
    void setPosition(const char* name, float x, float y);
    // The view offset (screen position of the map's top-left pixel) used by all drawing.
    void setView(int32_t x, int32_t y);

    // Drives the named player by (dx, dy), unless a wall blocks the sideways part.
    // keepFacing 0: a move of the controls (the player turns towards dx); 1: the physics'.
    void move(const char* name, float dx, float dy, int32_t keepFacing);
    // Adds `change` radians to the aim and clamps it to the vehicle's range.
    void turnAim(const char* name, float change);
    // Firing angle in degrees of the player at `index`, or with index -1 of the first player
    // named `name`; 0 when there is none.
    float aimAngle(const char* name, int32_t index) const;

    // One frame: the wobble, every player's physics and picture, then the shell. Returns the
    // number of players whose character picture was on screen.
    int32_t update();
    // Draws one player; 1 when its character picture was on screen.
    int32_t drawPlayer(const Player& player, float wobble);

    // Launches a shell from the named player's turret; false while one is in flight or when no
    // player has that name.
    bool fire(const char* name, float strength);

    // Angle numbers, name tags, wind indicator and strength bar (drawn with the labels).
    int32_t drawLabels(float strength);

    // Turret pivot of a player: 44 pixels from its contact point, 45 degrees up on its facing
    // side, turned with its tilt, plus the offset (ox, oy); double precision, floored.
    static void turretPivot(const Player& player, int32_t ox, int32_t oy, double* px, double* py);

    int32_t count() const { return static_cast<int32_t>(players_.size()); }
    // The player at `index`, or null outside the list.
    const Player* playerAt(int32_t index) const;
    Player* playerAt(int32_t index);
    const Shot& shot() const { return shot_; }
    float lastHumanStrength() const { return lastHumanStrength_; }
    int32_t viewX() const { return viewX_; }
    int32_t viewY() const { return viewY_; }

  private:
    void moveAt(Player& player, float dx, float dy, int32_t keepFacing);
    void turnAimAt(Player& player, float change);
    static float aimAngleOf(const Player& player);
    void settle(Player& player, float ft);
    void updateShot();

    kzt::SpriteBatch characterSprites_;
    kzt::SpriteBatch vehicleSprites_;
    kzt::TextureList textures_;
    std::vector<Player> players_;
    Shot shot_;
    int32_t viewX_ = 0;
    int32_t viewY_ = 0;
    float lastHumanStrength_ = 0.0f;
};

}  // namespace shellcast
