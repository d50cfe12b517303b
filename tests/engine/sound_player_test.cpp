// The sound player: WAV checks, placement by the view, the headroom that keeps the mix from
// clipping, held sounds, mute and the sound log, on a recording stand-in for the device.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/sound_placement.h"
#include "engine/sound_player.h"
#include "engine/wave_info.h"
#include "tests/support/test_support.h"
#include "tools/common/package_writer.h"
#include "tools/common/wave_file.h"

using kzt::SoundPlayer;
using kzt::SoundView;
using testing_support::ScopedWorkingDirectory;
using testing_support::TempDir;

namespace {

constexpr int32_t kRate = 22050;

// Half a second of a square wave at `peak` of full scale.
std::string squareWav(float peak, float seconds = 0.5f) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(std::lround((i / 50 % 2 ? 1 : -1) * peak * 32767));
    }
    return tools::encodeWav(samples, kRate);
}

// The device as a list of what it was told.
class RecordingOutput : public platform::AudioOutput {
  public:
    struct Play {
        int32_t channel, sound;
        float volume, pan;
        bool loop;
    };
    int32_t loadWav(const std::string& bytes, std::string* error) override {
        if (bytes.find("undecodable") != std::string::npos) {
            *error = "decoder says no";
            return -1;
        }
        return loaded++;
    }
    int32_t channelCount() const override { return SoundPlayer::kChannels; }
    void play(int32_t channel, int32_t sound, float volume, float pan, bool loop) override {
        plays.push_back({channel, sound, volume, pan, loop});
        volumes[channel] = volume;
    }
    void place(int32_t channel, float volume, float) override { volumes[channel] = volume; }
    void stop(int32_t channel) override { stops.push_back(channel); }
    void stopAll() override { ++stopAlls; }

    int32_t loaded = 0;
    std::vector<Play> plays;
    std::map<int32_t, float> volumes;  // each channel's latest volume
    std::vector<int32_t> stops;
    int stopAlls = 0;
};

// A package in a scratch directory: "loud.wav" peaks at 0.8, "soft.wav" at 0.2, "bad.wav" is
// no WAV file and "odd.wav" is one the device cannot decode.
class SoundPlayerTest : public ::testing::Test {
  protected:
    SoundPlayerTest() : cwd_(dir_.path()) {
        std::string bytes, error;
        std::string undecodable = squareWav(0.5f);
        undecodable += "undecodable";
        EXPECT_TRUE(tools::buildPackage({{"loud.wav", squareWav(0.8f)},
                                         {"soft.wav", squareWav(0.2f)},
                                         {"bad.wav", "RIFF....WAVEnothing"},
                                         {"odd.wav", undecodable}},
                                        &bytes, &error))
            << error;
        testing_support::writeFile(dir_ / "sfx.kpf", bytes);
    }

    SoundPlayer makePlayer(platform::AudioOutput* output) {
        return SoundPlayer(output, [this](const std::string& m) { warnings_.push_back(m); });
    }

    void load(SoundPlayer& player) {
        player.load("sfx.kpf", "", {"loud.wav", "soft.wav", "bad.wav", "odd.wav", "gone.wav"});
        player.setView({0, 0, 640, 480});
    }

    TempDir dir_;
    ScopedWorkingDirectory cwd_;
    std::vector<std::string> warnings_;
};

}  // namespace

TEST(WaveInfo, RefusesWhatIsNot16BitPcmWithTheReason) {
    const std::string good = tools::encodeWav({1, 2, 3}, kRate);
    const auto patched = [&](size_t at, std::string bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct Case {
        std::string bytes, reason;
    };
    const std::vector<Case> cases = {
        {"", "not a RIFF/WAVE file"},
        {patched(8, "AVI "), "not a RIFF/WAVE file"},
        {patched(20, std::string("\3\0", 2)), "not PCM"},
        {patched(22, std::string("\3\0", 2)), "neither mono nor stereo"},
        {patched(34, std::string("\x08\0", 2)), "not 16 bits per sample"},
        {patched(12, "junk"), "the data comes before the format"},
        {good.substr(0, 12), "no format chunk"},
        {good.substr(0, 36), "no data chunk"},
        {patched(40, std::string("\xff\xff\0\0", 4)), "past the end"},
    };
    for (const Case& c : cases) {
        kzt::WaveInfo info;
        std::string error;
        EXPECT_FALSE(kzt::readWaveInfo(c.bytes, &info, &error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error << " / " << c.reason;
    }
}

TEST(WaveInfo, SkipsOtherChunksWithTheirPadding) {
    const std::string good = tools::encodeWav({100, -16384, 3}, kRate);
    // An odd-sized chunk (padded to even) between "fmt " and "data".
    std::string bytes = good.substr(0, 36) + std::string("LIST\3\0\0\0abc\0", 12) + good.substr(36);
    kzt::WaveInfo info;
    std::string error;
    ASSERT_TRUE(kzt::readWaveInfo(bytes, &info, &error)) << error;
    EXPECT_EQ(info.frames, 3);
    EXPECT_FLOAT_EQ(info.peak, 0.5f);
    EXPECT_DOUBLE_EQ(info.seconds(), 3.0 / kRate);
}

TEST(SoundPlacement, FollowsWhereTheEffectIsSeenFromTheView) {
    const SoundView view{100, 50, 640, 480};  // centre (420, 290)
    struct Case {
        float x, y, volume, pan;
    };
    const std::vector<Case> cases = {
        {420, 290, 1.0f, 0.0f},                  // centre
        {100, 290, 1.0f, -kzt::kEdgePan},        // left edge
        {740, 50, 1.0f, kzt::kEdgePan},          // top right corner
        {1060, 290, 0.25f, 1.0f},                // half a view beyond the right edge
        {420, 50 - 240, 0.25f, 0.0f},            // half a view above
        {-220 - 640, 290, 1.0f / 10.0f, -1.0f},  // three half views to the left
    };
    for (const Case& c : cases) {
        const kzt::SoundPlacement p = kzt::placeSound(c.x, c.y, view);
        EXPECT_NEAR(p.volume, c.volume, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(p.pan, c.pan, 1e-5f) << c.x << ", " << c.y;
    }
}

TEST_F(SoundPlayerTest, UnusableSoundsAreNamedInAWarningAndStaySilent) {
    RecordingOutput output;
    SoundPlayer player = makePlayer(&output);
    load(player);
    ASSERT_EQ(warnings_.size(), 3u);
    EXPECT_NE(warnings_[0].find("bad.wav"), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[1].find("odd.wav"), std::string::npos) << warnings_[1];
    EXPECT_NE(warnings_[1].find("decoder says no"), std::string::npos) << warnings_[1];
    EXPECT_NE(warnings_[2].find("gone.wav"), std::string::npos) << warnings_[2];

    player.play("boom", "bad.wav", 320, 240);
    player.play("boom", "gone.wav", 320, 240);
    // A held sound that is missing still holds its slot, as it would when heard.
    player.playHeld(0, "flight", "gone.wav", 320, 240, true);
    player.setTime(50, 5.0);
    EXPECT_TRUE(player.isHeldPlaying(0));
    EXPECT_TRUE(output.plays.empty());
    EXPECT_EQ(player.log().size(), 3u);  // the game still asked for them
}

TEST_F(SoundPlayerTest, AMissingPackageSilencesEverySoundByName) {
    RecordingOutput output;
    SoundPlayer player = makePlayer(&output);
    player.load("nothing.kpf", "", {"loud.wav", "soft.wav"});
    ASSERT_EQ(warnings_.size(), 2u);
    EXPECT_NE(warnings_[0].find("loud.wav"), std::string::npos);
    EXPECT_NE(warnings_[0].find("nothing.kpf"), std::string::npos);
    EXPECT_NE(warnings_[1].find("soft.wav"), std::string::npos);
}

TEST_F(SoundPlayerTest, PlaysPlacedEffectsAndLogsThem) {
    RecordingOutput output;
    SoundPlayer player = makePlayer(&output);
    load(player);
    player.setMasterVolume(0.5f);
    player.setTime(12, 0.2);
    player.play("shot", "soft.wav", 160, 240);  // halfway to the left edge
    ASSERT_EQ(output.plays.size(), 1u);
    const RecordingOutput::Play& p = output.plays[0];
    EXPECT_GE(p.channel, SoundPlayer::kHeldSlots);
    EXPECT_FLOAT_EQ(p.volume, 0.5f);  // full volume on screen, times the master volume
    EXPECT_FLOAT_EQ(p.pan, -kzt::kEdgePan / 2);
    EXPECT_FALSE(p.loop);
    EXPECT_EQ(player.log(), std::vector<std::string>{"12 shot 1.000 -0.350"});
}

TEST_F(SoundPlayerTest, TheChannelsTogetherStayWithinTheHeadroom) {
    RecordingOutput output;
    SoundPlayer player = makePlayer(&output);
    load(player);
    // Peaks of 0.8: one plays whole; with three at once all are turned down alike to fit.
    player.play("a", "loud.wav", 320, 240);
    EXPECT_FLOAT_EQ(output.volumes[output.plays[0].channel], 1.0f);
    player.setTime(2, 0.1);
    player.play("b", "loud.wav", 320, 240);
    player.play("c", "loud.wav", 320, 240);
    ASSERT_EQ(output.plays.size(), 3u);
    const float fitted = SoundPlayer::kHeadroom / (3 * 0.8f);
    float mix = 0;
    for (const auto& p : output.plays) {
        EXPECT_NEAR(output.volumes[p.channel], fitted, 1e-5f) << p.channel;
        mix += output.volumes[p.channel] * 0.8f;
    }
    EXPECT_LE(mix, SoundPlayer::kHeadroom + 1e-4f);  // 0.8 is the peak to 1 part in 32767
    EXPECT_EQ(player.log()[2], "2 c 0.396 0.000");

    // The first ends after half a second; the two left share the headroom.
    player.setTime(31, 0.55);
    EXPECT_NEAR(output.volumes[output.plays[1].channel], SoundPlayer::kHeadroom / 1.6f, 1e-5f);
    // Once all have ended a new one plays whole again.
    player.setTime(40, 0.7);
    player.play("d", "loud.wav", 320, 240);
    EXPECT_FLOAT_EQ(output.volumes[output.plays.back().channel], 1.0f);
}

TEST_F(SoundPlayerTest, AHeldLoopIsReplacedNotDoubledAndStopsWhenAsked) {
    RecordingOutput output;
    SoundPlayer player = makePlayer(&output);
    load(player);
    player.playHeld(0, "flight", "soft.wav", 320, 240, true);
    player.setTime(100, 10.0);  // a loop outlives its sound's length
    EXPECT_TRUE(player.isHeldPlaying(0));
    player.playHeld(0, "flight", "soft.wav", 320, 240, true);
    ASSERT_EQ(output.plays.size(), 2u);
    EXPECT_EQ(output.plays[0].channel, 0);
    EXPECT_EQ(output.plays[1].channel, 0);
    EXPECT_TRUE(output.plays[1].loop);
    player.stopHeld(0);
    EXPECT_FALSE(player.isHeldPlaying(0));
    EXPECT_EQ(output.stops.back(), 0);
}

TEST_F(SoundPlayerTest, MutedRunsLogTheSameAndLeaveTheDeviceQuiet) {
    const auto session = [this](platform::AudioOutput* output, bool muted) {
        SoundPlayer player = makePlayer(output);
        load(player);
        player.setMuted(muted);
        player.setTime(1, 0.0);
        player.playHeld(0, "flight", "soft.wav", 900, 240, true);
        player.play("boom", "loud.wav", -200, 240);
        player.setTime(2, 0.02);
        player.play("boom", "loud.wav", 320, 240);
        return player.log();
    };
    RecordingOutput heard, muted;
    const std::vector<std::string> log = session(&heard, false);
    EXPECT_EQ(session(&muted, true), log);
    EXPECT_EQ(session(nullptr, false), log);
    EXPECT_EQ(heard.plays.size(), 3u);
    EXPECT_TRUE(muted.plays.empty());
}

TEST_F(SoundPlayerTest, UnmutingResumesTheHeldLoop) {
    RecordingOutput output;
    SoundPlayer player = makePlayer(&output);
    load(player);
    player.playHeld(0, "flight", "soft.wav", 320, 240, true);
    player.play("boom", "loud.wav", 320, 240);
    player.setMuted(true);
    EXPECT_EQ(output.stopAlls, 1);
    player.setMuted(false);
    ASSERT_EQ(output.plays.size(), 3u);
    EXPECT_EQ(output.plays.back().channel, 0);
    EXPECT_TRUE(output.plays.back().loop);
}
