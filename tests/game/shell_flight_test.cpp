// The shell's flight simulated ahead of time lands where the real shell lands: same steps, same
// point, same end (hit or lost), with and without wind.

#include <gtest/gtest.h>

#include <cstring>

#include "game/shell_flight.h"
#include "game/world.h"
#include "tests/game/game_fixtures.h"

namespace {

using game_fixtures::Mask;
using shellcast::Environment;
using shellcast::ShellLanding;
using shellcast::ShellState;
using shellcast::World;

constexpr float kStep = 1.0f / 60.0f;
constexpr int32_t kMaxSteps = 100000;

struct FlightCase {
    const char* what;
    float aimRaise;  // radians added to the lowest aim
    int32_t facing;
    float strength;
    float windX;
    float windY;
    ShellState end;
};

// A world on flat ground at y = 600 with a wall at x = 700..712, one player standing at x = 300.
void prepare(World& world, const Mask& mask) {
    ASSERT_TRUE(world.battlefield().init(640, 480, nullptr));
    ASSERT_TRUE(world.battlefield().useMask(mask.bytes().data(),
                                            static_cast<int32_t>(mask.bytes().size())));
    ASSERT_TRUE(world.players().add("p", 0, 0, false));
    world.players().setPosition("p", 300.0f, 560.0f);
    for (int i = 0; i < 300; ++i) world.step(kStep, {});
    ASSERT_FALSE(world.players().playerAt(0)->airborne);
}

class ShellFlight : public ::testing::TestWithParam<FlightCase> {};

TEST_P(ShellFlight, PredictionEqualsTheRealFlight) {
    const FlightCase& c = GetParam();
    const Mask mask = Mask().floor(600).solid(700, 300, 712, 600);
    World world;
    prepare(world, mask);
    shellcast::Player& player = *world.players().playerAt(0);
    player.facing = c.facing;
    world.players().turnAim("p", c.aimRaise);
    Environment environment;
    environment.windX = c.windX;
    environment.windY = c.windY;
    world.setEnvironment(environment);

    const shellcast::Shot launched = shellcast::launchShell(player, c.strength);
    const ShellLanding predicted =
        shellcast::predictLanding(launched, environment, kStep, world.battlefield(), kMaxSteps);
    ASSERT_EQ(predicted.end, c.end) << c.what;

    // The real shell, fired and flown by the world's steps.
    ASSERT_TRUE(world.players().fire("p", c.strength));
    int32_t steps = 0;
    while (world.players().shot().active && steps < kMaxSteps) {
        world.step(kStep, {});
        ++steps;
    }
    EXPECT_EQ(steps, predicted.steps) << c.what;
    const shellcast::Shot& real = world.players().shot();
    EXPECT_EQ(std::memcmp(&real.x, &predicted.x, sizeof real.x), 0) << real.x << " " << predicted.x;
    EXPECT_EQ(std::memcmp(&real.y, &predicted.y, sizeof real.y), 0) << real.y << " " << predicted.y;
    // A hit cut its crater round the predicted point; a lost shell cut nothing.
    const auto carved = game_fixtures::differences(mask.bytes().data(), world.battlefield().mask());
    EXPECT_EQ(carved.empty(), c.end == ShellState::Lost);
    for (const auto& [x, y] : carved) {
        const float dx = static_cast<float>(x) - predicted.x;
        const float dy = static_cast<float>(y) - predicted.y;
        ASSERT_LE(dx * dx + dy * dy, 32.0f * 32.0f) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellFlight,
    ::testing::Values(FlightCase{"calm, to the right", 0.5f, 0, 40.0f, 0.0f, 0.0f, ShellState::Hit},
                      FlightCase{"calm, to the left", 0.3f, 1, 35.0f, 0.0f, 0.0f, ShellState::Hit},
                      FlightCase{"into the wall", 0.1f, 0, 60.0f, 0.0f, 0.0f, ShellState::Hit},
                      FlightCase{"with a crosswind", 0.6f, 0, 45.0f, -3.0f, 1.5f, ShellState::Hit},
                      FlightCase{"off the top", 1.2f, 0, 100.0f, 0.0f, -9.0f, ShellState::Lost}));

}  // namespace
