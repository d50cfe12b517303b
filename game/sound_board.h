#pragma once
// What the game's events sound like: each one started on the sound player at the place in
// the world where it happens.

#include <string>
#include <vector>

#include "engine/sound_player.h"

namespace shellcast {

class SoundBoard {
  public:
    static constexpr int32_t kFlightSlot = 0;  // held channels of the sound player
    static constexpr int32_t kChargeSlot = 1;
    static constexpr int kShotSteps = 5;  // "shot1.wav" (weakest) to "shot5.wav"
    static constexpr float kFullStrength = 100.0f;

    explicit SoundBoard(kzt::SoundPlayer& player) : player_(player) {}

    // Every member of the sound package the board plays.
    static std::vector<std::string> members();
    // The shot's member: the strength (0 to kFullStrength) in kShotSteps steps.
    static std::string shotMember(float strength);

    void shotFired(float x, float y, float strength);
    // The whistle starts with the first call of a flight and follows the shell after it.
    void shellFlying(float x, float y);
    void shellEnded();
    void impact(float x, float y);
    void landed(float x, float y);
    void chargeStarted(float x, float y);
    void chargeEnded();
    // For matches: a new turn, and the end of the match.
    void turnChanged(float x, float y);
    void matchEnded(float x, float y);

  private:
    kzt::SoundPlayer& player_;
};

}  // namespace shellcast
