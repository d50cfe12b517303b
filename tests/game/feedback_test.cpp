// The screen's shake and the sound board's choice of shot sounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/screen_shake.h"
#include "game/sound_board.h"

using shellcast::ScreenShake;
using shellcast::SoundBoard;

namespace {

constexpr float kStep = 1.0f / 60.0f;
const kzt::SoundView kView{0, 0, 640, 480};

// The largest offset either way over the next `seconds`.
int largestOffset(ScreenShake& shake, float seconds) {
    int largest = 0;
    for (float t = 0; t < seconds; t += kStep) {
        largest = std::max({largest, std::abs(shake.offsetX()), std::abs(shake.offsetY())});
        shake.advance(kStep);
    }
    return largest;
}

}  // namespace

TEST(ScreenShake, AtMostFourPixelsAndStillAfterAThirdOfASecond) {
    ScreenShake shake;
    EXPECT_EQ(shake.offsetX(), 0);
    EXPECT_EQ(shake.offsetY(), 0);
    shake.explosion(320, 240, kView);
    EXPECT_EQ(largestOffset(shake, ScreenShake::kSeconds), 4);
    EXPECT_EQ(shake.offsetX(), 0);
    EXPECT_EQ(shake.offsetY(), 0);
    // A second blast while one shakes starts it afresh, no stronger.
    shake.explosion(320, 240, kView);
    shake.advance(0.05f);
    shake.explosion(100, 100, kView);
    EXPECT_LE(largestOffset(shake, 1.0f), 4);
}

TEST(ScreenShake, FollowsHowNearTheBlastIsToTheView) {
    struct Case {
        float x, y;
        int least, most;  // the largest offset
    };
    const Case cases[] = {
        {600, 400, 4, 4},    // on screen
        {700, 240, 1, 3},    // a little beyond the right edge: weaker
        {1500, 240, 0, 0},   // far to the right: nothing
        {320, -2000, 0, 0},  // far above
    };
    for (const Case& c : cases) {
        ScreenShake shake;
        shake.explosion(c.x, c.y, kView);
        const int largest = largestOffset(shake, ScreenShake::kSeconds);
        EXPECT_GE(largest, c.least) << c.x << ", " << c.y;
        EXPECT_LE(largest, c.most) << c.x << ", " << c.y;
    }
}

TEST(SoundBoard, ShotSoundsStepWithTheStrength) {
    struct Case {
        float strength;
        const char* member;
    };
    const Case cases[] = {
        {0.0f, "shot1.wav"},  {12.0f, "shot1.wav"},  {13.0f, "shot2.wav"}, {50.0f, "shot3.wav"},
        {99.0f, "shot5.wav"}, {130.0f, "shot5.wav"}, {-5.0f, "shot1.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoundBoard::shotMember(c.strength), c.member) << c.strength;
    // Every shot member is one the board loads.
    const auto members = SoundBoard::members();
    for (int step = 1; step <= SoundBoard::kShotSteps; ++step) {
        const std::string name = "shot" + std::to_string(step) + ".wav";
        EXPECT_NE(std::find(members.begin(), members.end(), name), members.end()) << name;
    }
}
