#pragma once
// The simulated world: the terrain's collision mask, the combatants and their shell, the
// particles' motion, the wind and gravity, and the game's random numbers. It steps without a
// graphics device; drawing is a separate pass that reads it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/battlefield.h"
#include "game/controls.h"
#include "game/environment.h"
#include "game/game_random.h"
#include "game/particle_system.h"
#include "game/player.h"
#include "game/player_list.h"

namespace shellcast {

// The player the keyboard drives.
inline constexpr const char* kHumanName = "Jogador 01";

// What a frame shows of a step: the world after its motion and before the controls acted on
// it. The shell is where it flew to, also when it then exploded or left the map; the particles
// are as they were before the step aged them.
struct WorldScene {
    std::vector<Player> players;
    bool shellSeen = false;
    float shellX = 0.0f;
    float shellY = 0.0f;
    float shellAngle = 0.0f;
    std::vector<Particle> particles;
    Environment environment;
    float strength = 0.0f;
    float lastHumanStrength = 0.0f;
    float wobble = 0.0f;
    bool groundUnderPointer = false;  // the mask under the pointer before it carved
};

// What happened during one step, for the rules of a match, sounds and effects.
struct WorldEvents {
    struct Landing {
        int32_t player;   // index in the roster
        float fallSpeed;  // downward speed before touching the ground
    };
    bool fired = false;  // a shell left a turret
    int32_t shooter = -1;
    float strength = 0.0f;
    bool impact = false;  // the shell hit the ground and cut a crater
    float impactX = 0.0f;
    float impactY = 0.0f;
    bool shellLost = false;  // the shell left the map
    std::vector<Landing> landings;
    bool chargeStarted = false;  // the actor began to charge a shot
    bool chargeEnded = false;    // and stopped: the shot went, or a full charge fired it
};

// A small rotation swinging between -0.025 and 0.025 radians, added to the characters' pictures
// and subtracted from the vehicles'.
struct Wobble {
    float value = 0.0f;
    bool falling = false;

    // Advances by one step of `dt` seconds; on the step the direction turns, both moves run.
    void step(float dt);
};

class World {
  public:
    static constexpr int32_t kCraterRadius = 30;

    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Adds "Jogador 01" and the eight computer players, with random vehicles and characters,
    // at their drop points above the map.
    void addRoster();
    // One step of `dt` seconds: the wobble, every player, the shell and its impact, the
    // particles; then the controls act on the actor (the human player unless a match says
    // otherwise): wind, driving, aiming, charging and firing, carving under the pointer.
    void step(float dt, const Controls& controls);
    // A new random wind: speed 0 to 7.999, direction 0 to 359 degrees.
    void newWind();

    Battlefield& battlefield() { return battlefield_; }
    const Battlefield& battlefield() const { return battlefield_; }
    PlayerList& players() { return players_; }
    const PlayerList& players() const { return players_; }
    const ParticleSystem& particles() const { return particles_; }
    const Environment& environment() const { return environment_; }
    void setEnvironment(const Environment& environment) { environment_ = environment; }
    GameRandom& random() { return random_; }
    const Wobble& wobble() const { return wobble_; }
    bool charging() const { return charging_; }
    float strength() const { return strength_; }
    const WorldScene& scene() const { return scene_; }
    // What the last step did.
    const WorldEvents& events() const { return events_; }
    // The player the controls act on.
    const std::string& actor() const { return actor_; }
    void setActor(std::string name) { actor_ = std::move(name); }
    // Forgets the charge under way (a new turn starts with none).
    void resetCharge();

  private:
    void settlePlayers(float dt);
    void moveShell(float dt);
    void explode();
    void captureScene();
    void applyControls(float dt, const Controls& controls);
    void chargeAndFire(float dt, const Controls& controls);

    Battlefield battlefield_;
    PlayerList players_{battlefield_};
    ParticleSystem particles_;
    Environment environment_;
    GameRandom random_;
    Wobble wobble_;
    bool charging_ = false;
    float strength_ = 0.0f;
    WorldScene scene_;
    WorldEvents events_;
    std::vector<float> fallingBefore_;  // each player's downward speed while airborne
    std::string actor_ = kHumanName;
};

}  // namespace shellcast
