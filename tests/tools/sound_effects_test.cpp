// The synthesized sound effects, checked as a listener would: audible but never near full
// scale, one-shots that start and end in silence after dying away, a flight loop whose end runs
// on into its start, and shots whose pitch rises with the strength.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/wave_info.h"
#include "tools/common/wave_file.h"
#include "tools/makeassets/sound_effects.h"

using makeassets::kSoundRate;
using makeassets::SoundEffect;

namespace {

constexpr float kFullScale = 32768.0f;

float level(int16_t sample) {
    return std::fabs(static_cast<float>(sample)) / kFullScale;
}

float peak(const std::vector<int16_t>& s) {
    float largest = 0;
    for (int16_t v : s) largest = std::max(largest, level(v));
    return largest;
}

// Root mean square of samples [from, to), as a fraction of full scale.
float rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))) / kFullScale;
}

size_t samplesIn(float seconds) {
    return static_cast<size_t>(seconds * kSoundRate);
}

const std::map<std::string, SoundEffect>& effects() {
    static const std::map<std::string, SoundEffect> byName = [] {
        std::map<std::string, SoundEffect> m;
        for (SoundEffect& e : makeassets::makeSoundEffects()) m[e.member] = std::move(e);
        return m;
    }();
    return byName;
}

const SoundEffect& effect(const std::string& member) {
    static const SoundEffect none;
    const auto it = effects().find(member);
    if (it == effects().end()) {
        ADD_FAILURE() << member << " is not made";
        return none;
    }
    return it->second;
}

struct Expected {
    std::string member;
    float minSeconds, maxSeconds;
    bool loops;
    bool diesAway;  // the sound has faded by itself before its last samples
};

const std::vector<Expected> kExpected = {
    {"shot1.wav", 0.2f, 0.6f, false, true},     {"shot3.wav", 0.2f, 0.6f, false, true},
    {"shot5.wav", 0.2f, 0.6f, false, true},     {"flight.wav", 0.5f, 2.0f, true, false},
    {"explosion.wav", 0.8f, 2.5f, false, true}, {"landing.wav", 0.2f, 0.8f, false, true},
    {"charge.wav", 3.3f, 4.0f, false, false},   {"turn.wav", 0.5f, 1.5f, false, true},
    {"result.wav", 1.0f, 2.5f, false, true},
};

}  // namespace

TEST(SoundEffects, EveryEffectIsMadeOnceWithItsLength) {
    EXPECT_EQ(effects().size(), makeassets::makeSoundEffects().size())
        << "two effects share a name";
    for (const Expected& e : kExpected) {
        const SoundEffect& s = effect(e.member);
        const float seconds = static_cast<float>(s.samples.size()) / kSoundRate;
        EXPECT_GE(seconds, e.minSeconds) << e.member;
        EXPECT_LE(seconds, e.maxSeconds) << e.member;
        EXPECT_EQ(s.loops, e.loops) << e.member;
    }
}

TEST(SoundEffects, AreAudibleAndKeepClearOfFullScale) {
    for (const auto& [member, s] : effects()) {
        EXPECT_GE(peak(s.samples), 0.25f) << member;
        EXPECT_LE(peak(s.samples), 0.9f) << member;
        EXPECT_GE(rms(s.samples, 0, s.samples.size()), 0.05f) << member << " is mostly silence";
    }
}

TEST(SoundEffects, OneShotsStartAndEndWithoutAClick) {
    for (const Expected& e : kExpected) {
        if (e.loops) continue;
        const std::vector<int16_t>& s = effect(e.member).samples;
        ASSERT_GT(s.size(), samplesIn(0.1f)) << e.member;
        EXPECT_LE(level(s.front()), 0.001f) << e.member;
        EXPECT_LE(level(s.back()), 0.001f) << e.member;
        if (e.diesAway) {
            // The last 50 ms are quiet already: the fade-out does not cut the sound short.
            EXPECT_LE(rms(s, s.size() - samplesIn(0.05f), s.size()), 0.02f * peak(s)) << e.member;
        }
    }
}

TEST(SoundEffects, FlightLoopRunsOnIntoItsStartWithoutAStep) {
    const std::vector<int16_t>& s = effect("flight.wav").samples;
    ASSERT_GT(s.size(), 2u);
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    const int usualLargeStep = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(s.front() - s.back()), usualLargeStep);
    // And it plays from its first sample at full level: a loop has no fades of its own.
    EXPECT_GE(rms(s, 0, samplesIn(0.02f)), 0.5f * rms(s, 0, s.size()));
}

TEST(SoundEffects, ShotPitchRisesWithTheStrength) {
    // Zero crossings of the thump after the opening noise burst has died down.
    const auto crossings = [](const std::vector<int16_t>& s) {
        int count = 0;
        for (size_t i = samplesIn(0.06f) + 1; i < samplesIn(0.2f); ++i) {
            count += (s[i - 1] < 0) != (s[i] < 0);
        }
        return count;
    };
    int previous = 0;
    for (int step = 1; step <= makeassets::kShotSteps; ++step) {
        const std::string member = "shot" + std::to_string(step) + ".wav";
        const int count = crossings(effect(member).samples);
        EXPECT_GT(count, previous) << member;
        previous = count;
    }
}

TEST(SoundEffects, WavFilesReadBackAsMono16BitPcm) {
    const std::vector<int16_t> samples = {0, 1000, -32768, 32767, -5};
    const std::string bytes = tools::encodeWav(samples, kSoundRate);
    kzt::WaveInfo info;
    std::string error;
    ASSERT_TRUE(kzt::readWaveInfo(bytes, &info, &error)) << error;
    EXPECT_EQ(info.sampleRate, kSoundRate);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.frames, 5);
    EXPECT_FLOAT_EQ(info.peak, 1.0f);
}
