// The events a step of the world reports for sounds and the screen's shake: a landing after a
// fall, the charge, the shot and its impact, each in the step it happens.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/world.h"

using shellcast::Controls;
using shellcast::World;
using shellcast::WorldEvents;

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int32_t kFloor = 600;  // every row from here down is ground

// A world on a flat floor with the human player dropped from 100 pixels above it.
class WorldEventsTest : public ::testing::Test {
  protected:
    WorldEventsTest() {
        std::vector<uint8_t> mask(static_cast<size_t>(shellcast::Battlefield::kMaskSize), 1);
        std::fill(mask.begin() + kFloor * shellcast::Battlefield::kWidth, mask.end(), 0);
        world_.battlefield().init(640, 480, nullptr);
        world_.battlefield().useMask(mask.data(), static_cast<int32_t>(mask.size()));
        world_.players().add(shellcast::kHumanName, 0, 0, false);
        world_.players().setPosition(shellcast::kHumanName, 300.0f, kFloor - 100.0f);
    }

    std::vector<WorldEvents> steps(int count, const Controls& controls) {
        std::vector<WorldEvents> all;
        for (int i = 0; i < count; ++i) {
            world_.step(kStep, controls);
            all.push_back(world_.events());
        }
        return all;
    }

    World world_;
};

}  // namespace

TEST_F(WorldEventsTest, TheChargeStartsAndEndsInTheStepsOfSpace) {
    steps(180, Controls{});  // land first
    Controls press;
    press.chargeStarted = press.chargeHeld = true;
    world_.step(kStep, press);
    EXPECT_TRUE(world_.events().chargeStarted);
    EXPECT_FALSE(world_.events().chargeEnded);

    Controls hold;
    hold.chargeHeld = true;
    for (const WorldEvents& e : steps(59, hold)) {
        EXPECT_FALSE(e.chargeStarted);
        EXPECT_FALSE(e.chargeEnded);
    }

    world_.step(kStep, Controls{});  // released: the shot goes
    EXPECT_TRUE(world_.events().chargeEnded);
    EXPECT_TRUE(world_.events().fired);
    EXPECT_NEAR(world_.events().strength, 30.0f, 0.5f);  // one second at 30 a second

    // A full charge fires by itself and ends the charge too.
    steps(240, Controls{});
    world_.step(kStep, press);
    const auto held = steps(240, hold);
    const int ended = static_cast<int>(std::count_if(
        held.begin(), held.end(), [](const WorldEvents& e) { return e.chargeEnded; }));
    EXPECT_EQ(ended, 1);
}
