// A frame's time cut into world steps: ordinary frames stay one step, long frames become equal
// steps short enough that a shell does not pass through thin ground, and the frame's presses act
// once.

#include <gtest/gtest.h>

#include <vector>

#include "game/controls.h"
#include "game/frame_steps.h"
#include "game/world.h"
#include "tests/game/game_fixtures.h"

using game_fixtures::Mask;
using shellcast::Controls;
using shellcast::FrameSteps;
using shellcast::splitFrame;

namespace {

TEST(FrameSteps, OrdinaryFramesAreOneStepAndLongOnesEqualStepsOfAtMostAThirtieth) {
    struct Case {
        float frameTime;
        int32_t count;
    };
    const Case cases[] = {
        {0.0f, 1},   {0.02f, 1}, {1.0f / 60.0f, 1}, {shellcast::kLongestWorldStep, 1},
        {0.034f, 2}, {0.1f, 3},  {0.5f, 15},        {2.0f, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameTime);
        const FrameSteps steps = splitFrame(c.frameTime);
        EXPECT_EQ(steps.count, c.count);
        if (c.count == 1) {
            EXPECT_EQ(steps.dt, c.frameTime);  // exactly the frame's time
        } else {
            EXPECT_LE(steps.dt, shellcast::kLongestWorldStep);
            EXPECT_NEAR(steps.dt * static_cast<float>(steps.count), c.frameTime, 1e-5f);
        }
    }
}

TEST(FrameSteps, PressesActInTheFirstStepOnlyAndHeldControlsInEvery) {
    Controls frame;
    frame.newWind = true;
    frame.chargeStarted = true;
    frame.chargeHeld = true;
    frame.driveLeft = true;
    frame.carve = true;
    frame.pointerX = 12;
    std::vector<Controls> seen;
    std::vector<float> times;
    shellcast::forEachWorldStep(0.1f, frame, [&](float dt, const Controls& controls) {
        times.push_back(dt);
        seen.push_back(controls);
    });
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(times[i], splitFrame(0.1f).dt);
        EXPECT_EQ(seen[i].newWind, i == 0);
        EXPECT_EQ(seen[i].chargeStarted, i == 0);
        EXPECT_TRUE(seen[i].chargeHeld);
        EXPECT_TRUE(seen[i].driveLeft);
        EXPECT_TRUE(seen[i].carve);
        EXPECT_EQ(seen[i].pointerX, 12);
    }
}

// A shell fired at a wall 12 pixels thick during a frame of half a second: in one step of the
// whole frame it jumps past the wall; in the frame's steps it explodes at the wall.
TEST(FrameSteps, AShellInAHalfSecondFrameExplodesAtAThinWall) {
    constexpr int32_t kFloor = 700;
    constexpr int32_t kWallLeft = 600;
    constexpr int32_t kWallRight = kWallLeft + 12;
    constexpr float kLongFrame = 0.5f;
    const Mask mask = Mask().floor(kFloor).solid(kWallLeft, 0, kWallRight, kFloor);

    struct Run {
        bool split;
        bool impactAtWall;
    };
    for (const Run run : {Run{false, false}, Run{true, true}}) {
        SCOPED_TRACE(run.split ? "split" : "one step");
        shellcast::World world;
        game_fixtures::useMask(world.battlefield(), mask);
        world.setEnvironment(game_fixtures::calmEnvironment());
        shellcast::PlayerList& list = world.players();
        ASSERT_TRUE(list.add(shellcast::kHumanName, 0, 0, false));  // aims level to the right
        list.setPosition(shellcast::kHumanName, 420.0f, 690.0f);
        for (int i = 0; i < 120; ++i) world.step(1.0f / 60.0f, Controls{});
        ASSERT_FALSE(list.playerAt(0)->airborne);
        ASSERT_TRUE(list.fire(shellcast::kHumanName, 50.0f));
        ASSERT_LT(list.shot().x, static_cast<float>(kWallLeft));

        bool impact = false;
        float impactX = 0.0f;
        const auto step = [&](float dt, const Controls& controls) {
            world.step(dt, controls);
            if (world.events().impact && !impact) {
                impact = true;
                impactX = world.events().impactX;
            }
        };
        if (run.split) {
            shellcast::forEachWorldStep(kLongFrame, Controls{}, step);
        } else {
            step(kLongFrame, Controls{});
        }
        const bool atWall = impact && impactX >= kWallLeft - 20.0f && impactX <= kWallRight + 5.0f;
        EXPECT_EQ(atWall, run.impactAtWall) << "impact " << impact << " at x " << impactX;
        bool wallCut = false;
        for (int32_t y = 0; y < kFloor; ++y) {
            for (int32_t x = kWallLeft; x < kWallRight; ++x) {
                wallCut =
                    wallCut || game_fixtures::Mask().at(x, y) ==
                                   world.battlefield()
                                       .mask()[static_cast<size_t>(y) * game_fixtures::kWidth + x];
            }
        }
        EXPECT_EQ(wallCut, run.impactAtWall);
        if (!run.split) {
            EXPECT_GT(list.shot().x, static_cast<float>(kWallRight));  // it flew on past
        }
    }
}

}  // namespace
