#include "tools/makeassets/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/common/wave_file.h"
#include "tools/makeassets/noise.h"

namespace makeassets {

namespace {

using Signal = std::vector<float>;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kFadeIn = 0.003f;  // seconds of fade at the start of a one-shot effect
constexpr float kFadeOut = 0.03f;  // and at its end

int32_t sampleCount(float seconds) {
    return static_cast<int32_t>(std::lround(seconds * kSoundRate));
}

float timeOf(size_t i) {
    return static_cast<float>(i) / kSoundRate;
}

// Rises in `attack` seconds, then falls to 1/e every `decay` seconds.
float envelope(float t, float attack, float decay) {
    if (t < 0) return 0;
    const float rise = attack > 0 ? std::min(t / attack, 1.0f) : 1.0f;
    return rise * std::exp(-t / decay);
}

// One-pole low-pass filter coefficient for a cut-off frequency.
float lowPassCoefficient(float cutoff) {
    return 1.0f - std::exp(-kTwoPi * cutoff / kSoundRate);
}

// A sine whose frequency slides exponentially from `from` to `to` with time constant `glide`.
void addSweptSine(Signal& s, float from, float to, float glide, float attack, float decay,
                  float level) {
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float frequency = to + (from - to) * std::exp(-t / glide);
        s[i] += level * envelope(t, attack, decay) * std::sin(phase);
        phase += kTwoPi * frequency / kSoundRate;
    }
}

// White noise through a two-stage low-pass filter whose cut-off falls from `from` to `to` Hz.
void addFilteredNoise(Signal& s, uint64_t seed, float from, float to, float attack, float decay,
                      float level) {
    Rng rng(seed);
    float stage1 = 0, stage2 = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float k = lowPassCoefficient(to + (from - to) * std::exp(-t / decay));
        stage1 += k * (rng.range(-1.0f, 1.0f) - stage1);
        stage2 += k * (stage1 - stage2);
        s[i] += level * envelope(t, attack, decay) * stage2;
    }
}

// A struck bell-like note starting at `start` seconds: a few partials, the higher ones dying
// sooner.
void addBell(Signal& s, float start, float frequency, float decay, float level) {
    constexpr float kBellAttack = 0.004f;
    struct Partial {
        float ratio, gain;
    };
    static constexpr Partial kPartials[] = {{1.0f, 1.0f}, {2.0f, 0.25f}, {2.76f, 0.12f}};
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i) - start;
        if (t < 0) continue;
        float sum = 0;
        for (const Partial& p : kPartials) {
            sum += p.gain * std::exp(-t * p.ratio / decay) *
                   std::sin(kTwoPi * frequency * p.ratio * t);
        }
        s[i] += level * std::min(t / kBellAttack, 1.0f) * sum;
    }
}

// Scales the signal so that its largest magnitude is `peak` (of full scale).
void normalize(Signal& s, float peak) {
    float largest = 0;
    for (float v : s) largest = std::max(largest, std::fabs(v));
    if (largest > 0) {
        for (float& v : s) v *= peak / largest;
    }
}

// Short linear ramps at both ends, so a one-shot starts and stops without a click.
void fadeEdges(Signal& s) {
    const size_t in = std::min(static_cast<size_t>(sampleCount(kFadeIn)), s.size() / 2);
    const size_t out = std::min(static_cast<size_t>(sampleCount(kFadeOut)), s.size() / 2);
    for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i) {
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
}

std::vector<int16_t> quantize(const Signal& s) {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out[i] = static_cast<int16_t>(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767.0f));
    }
    return out;
}

SoundEffect oneShot(std::string member, Signal s, float peak) {
    normalize(s, peak);
    fadeEdges(s);
    return {std::move(member), quantize(s), false};
}

// The shot: a low thump with a short burst of noise; stronger shots are pitched higher.
SoundEffect makeShot(int step) {
    Signal s(static_cast<size_t>(sampleCount(0.4f)));
    const float pitch = std::pow(2.0f, static_cast<float>(step) / 4.0f);  // up to one octave
    addSweptSine(s, 220.0f * pitch, 70.0f * pitch, 0.05f, 0.002f, 0.09f, 1.0f);
    addFilteredNoise(s, 11 + static_cast<uint64_t>(step), 3000.0f * pitch, 400.0f, 0.001f, 0.03f,
                     0.5f);
    return oneShot("shot" + std::to_string(step + 1) + ".wav", std::move(s), 0.8f);
}

// The shell's flight: a soft whistle with a slow vibrato over a breath of noise. Every
// frequency is a whole number of cycles per loop, and the noise is filtered around the loop,
// so the end runs on into the start without a step.
SoundEffect makeFlight() {
    constexpr float kLoopSeconds = 1.0f;
    constexpr float kWhistle = 1150.0f, kVibratoRate = 5.0f, kVibratoDepth = 18.0f;
    Signal s(static_cast<size_t>(sampleCount(kLoopSeconds)));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float phase = kTwoPi * kWhistle * t +
                            (kVibratoDepth / kVibratoRate) * std::sin(kTwoPi * kVibratoRate * t);
        s[i] = std::sin(phase) + 0.12f * std::sin(2.0f * phase);
    }
    Rng rng(7);
    Signal noise(s.size());
    for (float& v : noise) v = rng.range(-1.0f, 1.0f);
    // Two passes of a band filter (low-pass minus a slower low-pass); the second pass starts
    // from the state the first ended in, which makes the filtered noise circular.
    const float fast = lowPassCoefficient(2500.0f), slow = lowPassCoefficient(600.0f);
    float low = 0, lower = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < s.size(); ++i) {
            low += fast * (noise[i] - low);
            lower += slow * (noise[i] - lower);
            if (pass == 1) s[i] += 0.9f * (low - lower);
        }
    }
    normalize(s, 0.3f);
    return {"flight.wav", quantize(s), true};
}

// The explosion: a burst of noise darkening as it fades, over a low falling boom.
SoundEffect makeExplosion() {
    Signal s(static_cast<size_t>(sampleCount(1.5f)));
    addFilteredNoise(s, 23, 4000.0f, 200.0f, 0.004f, 0.28f, 1.0f);
    addSweptSine(s, 80.0f, 38.0f, 0.3f, 0.01f, 0.45f, 0.9f);
    return oneShot("explosion.wav", std::move(s), 0.9f);
}

// A vehicle landing: a dull thud with a short crunch of gravel and a faint metal knock.
SoundEffect makeLanding() {
    Signal s(static_cast<size_t>(sampleCount(0.45f)));
    addSweptSine(s, 110.0f, 55.0f, 0.06f, 0.003f, 0.09f, 1.0f);
    addFilteredNoise(s, 31, 2000.0f, 300.0f, 0.002f, 0.06f, 0.7f);
    addBell(s, 0.01f, 640.0f, 0.05f, 0.12f);
    return oneShot("landing.wav", std::move(s), 0.7f);
}

// The charge: a tone rising over the whole time Space may be held (100 at 30 per second),
// with a gentle tremolo; stopped early when the shot goes.
SoundEffect makeCharge() {
    constexpr float kFullCharge = 100.0f / 30.0f;
    Signal s(static_cast<size_t>(sampleCount(kFullCharge + 0.1f)));
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float progress = std::min(t / kFullCharge, 1.0f);
        const float frequency = 220.0f * std::pow(3.0f, progress);  // 220 to 660 Hz
        const float tremolo = 0.85f + 0.15f * std::sin(kTwoPi * 8.0f * t);
        s[i] = tremolo * (std::sin(phase) + 0.3f * std::sin(2.0f * phase));
        phase += kTwoPi * frequency / kSoundRate;
    }
    return oneShot("charge.wav", std::move(s), 0.35f);
}

// The turn chime: two bell notes a fifth apart.
SoundEffect makeTurnChime() {
    Signal s(static_cast<size_t>(sampleCount(1.3f)));
    addBell(s, 0.0f, 659.25f, 0.3f, 1.0f);   // E5
    addBell(s, 0.14f, 987.77f, 0.3f, 0.9f);  // B5
    return oneShot("turn.wav", std::move(s), 0.5f);
}

// The result jingle: a rising major arpeggio ending on a held octave.
SoundEffect makeResultJingle() {
    Signal s(static_cast<size_t>(sampleCount(2.2f)));
    static constexpr float kNotes[] = {523.25f, 659.25f, 783.99f, 1046.5f};  // C5 E5 G5 C6
    for (size_t n = 0; n < std::size(kNotes); ++n) {
        const bool last = n + 1 == std::size(kNotes);
        addBell(s, 0.12f * static_cast<float>(n), kNotes[n], last ? 0.42f : 0.2f, 1.0f);
    }
    return oneShot("result.wav", std::move(s), 0.6f);
}

}  // namespace

std::vector<SoundEffect> makeSoundEffects() {
    std::vector<SoundEffect> effects;
    for (int step = 0; step < kShotSteps; ++step) effects.push_back(makeShot(step));
    effects.push_back(makeFlight());
    effects.push_back(makeExplosion());
    effects.push_back(makeLanding());
    effects.push_back(makeCharge());
    effects.push_back(makeTurnChime());
    effects.push_back(makeResultJingle());
    return effects;
}

std::vector<tools::PackageMember> soundMembers(const std::vector<SoundEffect>& effects) {
    std::vector<tools::PackageMember> members;
    for (const SoundEffect& e : effects)
        members.push_back({e.member, tools::encodeWav(e.samples, kSoundRate)});
    return members;
}

}  // namespace makeassets
