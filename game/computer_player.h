#pragma once
// A computer combatant's turn: it picks a target, searches its aim range and strengths with the
// shell-flight prediction for the shot that hurts the target most without hurting itself, adds
// an aiming error of its difficulty, then works the same controls a person would: drive, turn
// the aim, charge and release.

#include <cstdint>

#include "game/controls.h"
#include "game/match_settings.h"
#include "game/world.h"

namespace shellcast {

const char* difficultyName(Difficulty difficulty);

// The shot a search chose.
struct ShotPlan {
    int32_t target = -1;  // roster index; -1 when no opponent is in play
    int32_t facing = 0;
    float aim = 0.0f;       // radians above the facing direction, within the vehicle's range
    float strength = 0.0f;  // 0 to 100
    int32_t damage = 0;     // expected damage to the target (0: no shot reaches it)
};

// Searches the shots of the player at `shooter` for its turn, stepping shells by `dt` as the
// world will. Pure: the world is not changed.
ShotPlan planShot(const World& world, int32_t shooter, Difficulty difficulty, float dt);

class ComputerPlayer {
  public:
    ComputerPlayer(int32_t self, Difficulty difficulty) : self_(self), difficulty_(difficulty) {}

    // The controls of this step; `fuel` is what is left of the turn's driving. `dt` is the
    // step's duration.
    Controls controls(World& world, float fuel, float dt);
    // Microseconds the searches of this turn took (the thinking, not the acting).
    int64_t decisionMicroseconds() const { return decisionMicroseconds_; }
    bool planned() const { return planned_; }
    const ShotPlan& plan() const { return plan_; }

  private:
    enum class Stage : uint8_t { Thinking, Driving, Facing, Aiming, Charging, Done };

    void decide(World& world, float dt);
    void addAimingError(World& world);
    // Whether the driving has taken a careful computer further down than it should go.
    bool headingDown(const Player& me) const;

    int32_t self_;
    Difficulty difficulty_;
    Stage stage_ = Stage::Thinking;
    bool planned_ = false;
    ShotPlan plan_;
    float waited_ = 0.0f;          // seconds spent thinking before acting
    float driveDirection_ = 0.0f;  // -1 or 1 while driving towards the nearest opponent
    float drivingFromY_ = 0.0f;    // height where the driving started
    float lastX_ = 0.0f;           // position at the last driving step
    float stuckFor_ = 0.0f;        // seconds the driving has not moved the vehicle
    int64_t decisionMicroseconds_ = 0;
};

}  // namespace shellcast
