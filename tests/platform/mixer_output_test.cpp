// The SDL_mixer output on SDL's dummy audio driver (no sound card needed), and its refusal
// when no driver can be opened.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/audio/audio_output.h"
#include "tools/common/wave_file.h"

namespace {

// Opens eight channels on the driver named through SDL_AUDIODRIVER; the variable stays set in the
// process for later tests.
std::unique_ptr<platform::AudioOutput> openWithDriver(const char* driver, std::string* error) {
    ::setenv("SDL_AUDIODRIVER", driver, 1);
    return platform::openMixerOutput(8, error);
}

}  // namespace

TEST(MixerOutput, DecodesWavFilesAndPlaysThemOnTheDummyDriver) {
    std::string error;
    auto output = openWithDriver("dummy", &error);
    ASSERT_NE(output, nullptr) << error;
    EXPECT_EQ(output->channelCount(), 8);
    const int32_t sound = output->loadWav(tools::encodeWav({0, 1000, -1000, 0}, 22050), &error);
    // The first sound loaded gets handle 0.
    ASSERT_EQ(sound, 0) << error;
    output->play(3, sound, 0.5f, -0.25f, false);
    output->play(0, sound, 1.0f, 1.0f, true);
    output->place(0, 0.2f, -1.0f);
    output->stop(0);
    output->stopAll();

    // A RIFF prefix alone cannot be decoded: the load gives -1 and writes a reason into error.
    EXPECT_EQ(output->loadWav("RIFF but nothing else", &error), -1);
    EXPECT_FALSE(error.empty());
}

TEST(MixerOutput, NoDeviceIsNullWithSdlsReason) {
    std::string error;
    EXPECT_EQ(openWithDriver("no-such-driver", &error), nullptr);
    EXPECT_FALSE(error.empty());
}
