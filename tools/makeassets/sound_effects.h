#pragma once
// The game's sound effects, synthesized: the same samples on every run.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/package_writer.h"

namespace makeassets {

constexpr int32_t kSoundRate = 22050;  // samples per second of every effect
constexpr int kShotSteps = 5;          // shot members "shot1.wav" (weakest) to "shot5.wav"

struct SoundEffect {
    std::string member;            // name in Data/sfx.kpf
    std::vector<int16_t> samples;  // mono, kSoundRate
    bool loops = false;            // played as a seamless loop (its ends meet)
};

std::vector<SoundEffect> makeSoundEffects();
// The effects as WAV members of the sound package.
std::vector<tools::PackageMember> soundMembers(const std::vector<SoundEffect>& effects);

}  // namespace makeassets
