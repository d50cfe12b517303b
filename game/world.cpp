/*
 * Advances the simulation one step at a time: the wobble, the players' settling, the shell's
 * flight and explosion, then the current actor's controls. Each step clears the events and records
 * in them what happened, and copies a snapshot into the scene between the motion and the controls,
 * so a shot fired by the controls is first seen moving on the next step. The roster, the wind and
 * the explosion particles all draw from the world's own generator.
 */
#include "game/world.h"

#include <cmath>
#include <cstdio>

#include "game/angles.h"
#include "game/vehicle_catalogue.h"
#include "game/whole.h"

namespace shellcast {

namespace {

constexpr float kWobbleLimit = 0.025f;  // radians
constexpr float kWobbleRate = 0.04f;    // radians per second
constexpr float kDriveSpeed = 25.0f;    // pixels per second
constexpr float kAimSpeed = 0.2f;       // radians per second
constexpr float kChargeRate = 30.0f;    // strength per second
constexpr float kFullStrength = 100.0f;
// random % 8000 / 1000 gives speeds 0, 0.001, and so on up to 7.999.
constexpr int32_t kWindSteps = 8000;  // speed in thousandths, below 8
constexpr int32_t kWindDirections = 360;
constexpr int kExplosionParticles = 3;
constexpr float kParticleLifetime = 0.5f;
constexpr int32_t kComputerPlayers = 8;
constexpr int32_t kCharacterCount = 8;

}  // namespace

// Example with dt 0.05: from 0.024 the rise reaches 0.026 and turns the direction, then the fall
// brings it back to 0.024, so the turning step leaves the value where it began.
void Wobble::step(float dt) {
    if (!falling) {
        value += kWobbleRate * dt;
        if (value >= kWobbleLimit) falling = true;
    }
    if (falling) {
        value -= kWobbleRate * dt;
        if (value <= -kWobbleLimit) falling = false;
    }
}

void World::addRoster() {
    // Each player draws its vehicle and then its character; reordering these draws changes what
    // every player gets.
    int32_t vehicle = random_.next() % kVehicleCount;
    int32_t character = random_.next() % kCharacterCount;
    players_.add(kHumanName, character, vehicle, false);
    players_.setPosition(kHumanName, 100.0f, 50.0f);
    for (int32_t i = 0; i < kComputerPlayers; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "kzt_%d", i);
        vehicle = random_.next() % kVehicleCount;
        character = random_.next() % kCharacterCount;
        players_.add(name, character, vehicle, true);
        // The computers stand 64 pixels apart, from x 1000 for kzt_0 down to x 552 for kzt_7.
        players_.setPosition(name, static_cast<float>(1000 - 64 * i), 10.0f);
    }
}

void World::newWind() {
    environment_.windSpeed = static_cast<float>(random_.next() % kWindSteps) / 1000.0f;
    environment_.windAngle = static_cast<float>(random_.next() % kWindDirections);
    // Angle 0 gives windX 0 and windY equal to minus the speed; angle 90 with speed 2 gives windX
    // 2 and windY about 0.
    const double radians = environment_.windAngle / 180.0f * kPi;
    environment_.windX = static_cast<float>(std::sin(radians) * environment_.windSpeed);
    environment_.windY = static_cast<float>(-std::cos(radians) * environment_.windSpeed);
}

void World::resetCharge() {
    charging_ = false;
    strength_ = 0.0f;
}

void World::step(float dt, const Controls& controls) {
    scene_.shellSeen = false;
    events_ = WorldEvents{};
    if (players_.count() > 0) {
        wobble_.step(dt);
        settlePlayers(dt);
        moveShell(dt);
    }
    captureScene();
    particles_.age(dt);
    applyControls(dt, controls);
}

void World::settlePlayers(float dt) {
    const std::vector<Player>& players = players_.players();
    // The speeds taken before settling are paired by index with the states after it, so settleAll
    // must keep the roster's size and order.
    fallingBefore_.resize(players.size());
    for (size_t i = 0; i < players.size(); ++i) {
        // Grounded players get -1, so only a player moving downward (vy above zero) just before
        // touching the ground counts as a landing.
        fallingBefore_[i] = players[i].airborne ? players[i].vy : -1.0f;
    }
    players_.settleAll(environment_, dt);
    for (size_t i = 0; i < players.size(); ++i) {
        if (fallingBefore_[i] > 0.0f && !players[i].airborne) {
            events_.landings.push_back({static_cast<int32_t>(i), fallingBefore_[i]});
        }
    }
}

void World::moveShell(float dt) {
    if (!players_.shot().active) return;
    const ShellState state = players_.stepShot(environment_, dt);
    const Shot& shot = players_.shot();
    scene_.shellSeen = true;
    scene_.shellX = shot.x;
    scene_.shellY = shot.y;
    scene_.shellAngle = shot.angle;
    if (state == ShellState::Hit) explode();
    if (state == ShellState::Lost) events_.shellLost = true;
}

void World::explode() {
    const Shot& shot = players_.shot();
    events_.impact = true;
    events_.impactX = shot.x;
    events_.impactY = shot.y;
    // The crater is cut at the shell's whole-pixel position with no view offset, because the shell
    // is already in map coordinates.
    battlefield_.carveCrater(0, 0, wholePixel(shot.x), wholePixel(shot.y), kCraterRadius);
    for (int n = 0; n < kExplosionParticles; ++n) {
        const int32_t spin = (random_.next() % 16000 - 800) / 1000;
        const int32_t dy = random_.next() % 16 - 8;
        const int32_t dx = random_.next() % 16 - 8;
        particles_.spawn(shot.x + static_cast<float>(dx), shot.y + static_cast<float>(dy),
                         static_cast<float>(2 * spin), 255.0f, 255, 255, 255, kParticleLifetime);
    }
}

void World::captureScene() {
    scene_.players = players_.players();
    scene_.particles = particles_.particles();
    scene_.environment = environment_;
    scene_.strength = strength_;
    scene_.lastHumanStrength = players_.lastHumanStrength();
    scene_.wobble = wobble_.value;
}

void World::applyControls(float dt, const Controls& controls) {
    if (controls.newWind) newWind();
    const char* actor = actor_.c_str();
    // Both directions may be held at once; the two moves then cancel.
    if (controls.driveLeft) players_.move(actor, -kDriveSpeed * dt, 0.0f, MoveCause::Controls);
    if (controls.driveRight) players_.move(actor, kDriveSpeed * dt, 0.0f, MoveCause::Controls);
    if (controls.aimUp) players_.turnAim(actor, kAimSpeed * dt);
    if (controls.aimDown) players_.turnAim(actor, -kAimSpeed * dt);
    chargeAndFire(dt, controls);

    scene_.groundUnderPointer =
        battlefield_.isSolid(controls.viewX, controls.viewY, controls.pointerX, controls.pointerY);
    if (controls.carve) {
        battlefield_.carveCrater(controls.viewX, controls.viewY, controls.pointerX,
                                 controls.pointerY, kCraterRadius);
    }
}

// Space charges the strength while held and fires on release or above full strength.
void World::chargeAndFire(float dt, const Controls& controls) {
    // Example at 60 steps per second: each held step adds 0.5, so after 201 held steps strength
    // reaches 100.5 and the shot fires by itself; an earlier release fires with whatever has been
    // gathered.
    if (!charging_ && controls.chargeStarted) {
        charging_ = true;
        strength_ = 0.0f;
        events_.chargeStarted = true;
    }
    if (charging_ && controls.chargeHeld) strength_ += kChargeRate * dt;
    // The charge ends whether or not fire succeeds, so a refused shot still uses up the charge and
    // still reports chargeEnded.
    if (charging_ && (!controls.chargeHeld || strength_ > kFullStrength)) {
        if (players_.fire(actor_.c_str(), strength_)) {
            events_.fired = true;
            events_.shooter = players_.findIndex(actor_.c_str());
            events_.strength = strength_;
        }
        charging_ = false;
        strength_ = 0.0f;
        events_.chargeEnded = true;
    }
}

}  // namespace shellcast
