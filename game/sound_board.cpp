/*
 * Turns game events into sounds on the sound player, each placed at a world position. One-shot
 * events go through play with a label; the shell's whistle and the charge sound use the two held
 * slots, which stay busy until shellEnded and chargeEnded stop them.
 */
#include "game/sound_board.h"

#include <algorithm>
#include <cmath>

namespace shellcast {

namespace {

constexpr const char* kFlight = "flight.wav";
constexpr const char* kExplosion = "explosion.wav";
constexpr const char* kLanding = "landing.wav";
constexpr const char* kCharge = "charge.wav";
constexpr const char* kTurn = "turn.wav";
constexpr const char* kResult = "result.wav";

}  // namespace

// Lists the shot steps first, then the six fixed members, so a package can be checked for every
// file the board may ask for.
std::vector<std::string> SoundBoard::members() {
    std::vector<std::string> all;
    for (int step = 1; step <= kShotSteps; ++step)
        all.push_back("shot" + std::to_string(step) + ".wav");
    for (const char* member : {kFlight, kExplosion, kLanding, kCharge, kTurn, kResult}) {
        all.emplace_back(member);
    }
    return all;
}

std::string SoundBoard::shotMember(float strength) {
    // Example: strength 60 gives share 0.6, and 0.6 × 4 = 2.4 rounds to 2, so "shot3.wav";
    // anything from 100 up clamps to "shot5.wav", zero or below to "shot1.wav".
    const float share = std::clamp(strength / kFullStrength, 0.0f, 1.0f);
    const int step = static_cast<int>(std::lround(share * (kShotSteps - 1))) + 1;
    return "shot" + std::to_string(step) + ".wav";
}

void SoundBoard::shotFired(float x, float y, float strength) {
    player_.play("shot", shotMember(strength), x, y);
}

void SoundBoard::shellFlying(float x, float y) {
    // The whistle is started once and afterwards only moved, so calling this every step does not
    // restart it.
    if (player_.isHeldPlaying(kFlightSlot)) {
        player_.moveHeld(kFlightSlot, x, y);
    } else {
        player_.playHeld(kFlightSlot, "flight", kFlight, x, y, true);
    }
}

void SoundBoard::shellEnded() {
    player_.stopHeld(kFlightSlot);
}

void SoundBoard::impact(float x, float y) {
    player_.play("explosion", kExplosion, x, y);
}

void SoundBoard::landed(float x, float y) {
    player_.play("landing", kLanding, x, y);
}

void SoundBoard::chargeStarted(float x, float y) {
    player_.playHeld(kChargeSlot, "charge", kCharge, x, y, false);
}

void SoundBoard::chargeEnded() {
    player_.stopHeld(kChargeSlot);
}

void SoundBoard::turnChanged(float x, float y) {
    player_.play("turn", kTurn, x, y);
}

void SoundBoard::matchEnded(float x, float y) {
    player_.play("result", kResult, x, y);
}

}  // namespace shellcast
