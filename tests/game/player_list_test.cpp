// Players on terrains built in code: roster, aiming, driving, falling and settling, shots.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/angles.h"
#include "game/controls.h"
#include "game/particle_system.h"
#include "game/player_list.h"
#include "game/vehicle_catalogue.h"
#include "game/world.h"
#include "tests/game/game_fixtures.h"

using game_fixtures::Field;
using game_fixtures::Mask;
using shellcast::MoveCause;
using shellcast::Player;
using shellcast::PlayerList;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

float degrees(float d) {
    return d / 180.0f * shellcast::kPi;
}

// Adds one player to `field`, drops it at (x, y) and leaves it `steps` steps to settle.
void dropOne(Field& field, float x, float y, int32_t vehicle = 0, int steps = 300,
             float dt = kFrame) {
    ASSERT_TRUE(field.players().add("p", 0, vehicle, false));
    field.players().setPosition("p", x, y);
    field.run(steps, dt);
}

}  // namespace

TEST(PlayerRoster, FindIndexIsExactAndFindsTheFirstOfTwins) {
    Field field{Mask()};
    PlayerList& list = field.players();
    EXPECT_EQ(list.findIndex("Jogador 01"), -1);  // empty list
    ASSERT_TRUE(list.add("Jogador 01", 3, 4, false));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(list.add(("kzt_" + std::to_string(i)).c_str(), i, i, true));
    EXPECT_EQ(list.findIndex("Jogador 01"), 0);
    EXPECT_EQ(list.findIndex("kzt_0"), 1);
    EXPECT_EQ(list.findIndex("kzt_7"), 8);
    EXPECT_EQ(list.findIndex("jogador 01"), -1);
    EXPECT_EQ(list.findIndex("Jogador 01 "), -1);
    EXPECT_EQ(list.findIndex(""), -1);
    EXPECT_EQ(list.findIndex(nullptr), -1);
    EXPECT_FALSE(list.add(nullptr, 0, 0, false));
    EXPECT_EQ(list.count(), 9);

    const Player& human = *list.playerAt(0);
    EXPECT_FALSE(human.isComputer);
    EXPECT_TRUE(human.airborne);
    EXPECT_EQ(human.character, 3);
    EXPECT_EQ(human.vehicle, 4);
    EXPECT_EQ(human.energy, 1000);
    EXPECT_TRUE(list.playerAt(8)->isComputer);
    EXPECT_EQ(list.playerAt(9), nullptr);
    EXPECT_EQ(list.playerAt(-1), nullptr);

    // Twins: by-name operations reach the first only; each still aims within its own class.
    ASSERT_TRUE(list.add("twin", 0, 0, true));  // class 0: lowest 0 degrees
    ASSERT_TRUE(list.add("twin", 0, 7, true));  // class 3: lowest 40 degrees
    list.setPosition("twin", 5.0f, 6.0f);
    EXPECT_EQ(list.playerAt(9)->x, 5.0f);
    EXPECT_EQ(list.playerAt(10)->x, 0.0f);
    EXPECT_EQ(list.playerAt(9)->aim, 0.0f);
    EXPECT_EQ(list.playerAt(10)->aim, degrees(40.0f));
    list.setPosition("nobody", 1.0f, 1.0f);  // nothing happens
}

TEST(PlayerAim, StartsAtTheLowestAngleOfItsClassAndTurnsWithinIt) {
    const int32_t lowest[] = {0, 15, 30, 40, 30, 30, 30, 40, 0, 30};
    const int32_t highest[] = {90, 75, 60, 50, 60, 60, 60, 50, 90, 60};
    Field field{Mask()};
    PlayerList& list = field.players();
    for (int32_t v = 0; v < shellcast::kVehicleCount; ++v) {
        SCOPED_TRACE(v);
        const std::string name = std::string("v").append(std::to_string(v));
        ASSERT_TRUE(list.add(name.c_str(), 0, v, true));
        const Player& player = *list.playerAt(v);
        EXPECT_EQ(player.aim, degrees(static_cast<float>(lowest[v])));
        list.turnAim(name.c_str(), 10.0f);
        EXPECT_EQ(player.aim, degrees(static_cast<float>(highest[v])));
        list.turnAim(name.c_str(), -0.05f);
        EXPECT_FLOAT_EQ(player.aim, degrees(static_cast<float>(highest[v])) - 0.05f);
        list.turnAim(name.c_str(), -10.0f);
        EXPECT_EQ(player.aim, degrees(static_cast<float>(lowest[v])));
    }
    // Class 2 in single precision: 30 degrees is 0.5235988 radians.
    EXPECT_EQ(list.playerAt(2)->aim, 0.5235988f);
    list.turnAim("nobody", 1.0f);
}

TEST(PlayerAim, AimAngleCombinesAimTiltAndFacing) {
    Field field{Mask()};
    PlayerList& list = field.players();
    ASSERT_TRUE(list.add("a", 0, 0, false));
    Player& player = *list.playerAt(0);
    player.shownTilt = 0.1f;
    player.aim = 0.5f;
    EXPECT_NEAR(list.aimAngle("a", -1), 34.3775f, 1e-3);  // facing right: (0.1 + 0.5) / pi * 180
    player.facing = 1;
    EXPECT_NEAR(list.aimAngle("a", -1), 22.9183f, 1e-3);  // facing left: (0.5 - 0.1) / pi * 180
    EXPECT_EQ(list.aimAngle("ignored", 0), list.aimAngle("a", -1));
    EXPECT_EQ(list.aimAngle("nobody", -1), 0.0f);
    EXPECT_EQ(list.aimAngle("a", 1), 0.0f);
    EXPECT_EQ(list.aimAngle("a", -2), 0.0f);
}

TEST(PlayerMove, StopsAtTheMapEdgesAndTurnsOnlyForTheControls) {
    Field field{Mask()};
    PlayerList& list = field.players();
    ASSERT_TRUE(list.add("a", 0, 0, false));
    list.setPosition("a", 0.0f, 300.0f);
    list.move("a", -5.0f, 0.0f, MoveCause::Controls);
    EXPECT_EQ(list.playerAt(0)->x, 0.0f);
    EXPECT_EQ(list.playerAt(0)->facing, 1);
    list.setPosition("a", 1280.0f, 300.0f);
    list.move("a", 5.0f, 2.0f, MoveCause::Controls);
    EXPECT_EQ(list.playerAt(0)->x, 1280.0f);
    EXPECT_EQ(list.playerAt(0)->y, 302.0f);
    EXPECT_EQ(list.playerAt(0)->facing, 0);
    list.move("a", -5.0f, 0.0f, MoveCause::Physics);  // the physics' move keeps the facing
    EXPECT_EQ(list.playerAt(0)->x, 1275.0f);
    EXPECT_EQ(list.playerAt(0)->facing, 0);
    list.move("nobody", 5.0f, 0.0f, MoveCause::Controls);
}

TEST(PlayerMove, AWallBesideTheVehicleBlocksFromItsHeightUp) {
    // Ground rising beside a player whose contact point is (100, 500): rows of a step whose
    // top is `rise` rows above the contact row. The right-hand test reaches one row lower.
    struct Case {
        float dx;
        int32_t rise;
        bool blocked;
    };
    const Case cases[] = {{+1, 8, false}, {+1, 9, true},  {-1, 9, false},
                          {-1, 10, true}, {+1, 42, true}, {-1, 42, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " rise " << c.rise);
        Mask mask;
        if (c.dx > 0) {
            mask.solid(101, 500 - c.rise, 200, 768);
        } else {
            mask.solid(0, 500 - c.rise, 100, 768);
        }
        Field field(mask);
        PlayerList& list = field.players();
        ASSERT_TRUE(list.add("a", 0, 0, false));
        list.setPosition("a", 100.5f, 500.0f);
        list.move("a", c.dx, 0.0f, MoveCause::Controls);
        EXPECT_EQ(list.playerAt(0)->x, c.blocked ? 100.5f : 100.5f + c.dx);
    }
    // A block hanging higher than 42 rows above the contact row is driven under.
    Field field(Mask().solid(101, 400, 200, 458).solid(0, 400, 100, 458));
    PlayerList& list = field.players();
    ASSERT_TRUE(list.add("a", 0, 0, false));
    list.setPosition("a", 100.5f, 500.0f);
    list.move("a", 1.0f, 0.0f, MoveCause::Controls);
    list.move("a", -2.0f, 0.0f, MoveCause::Controls);
    EXPECT_EQ(list.playerAt(0)->x, 99.5f);
}

TEST(PlayerMove, DrivingClimbsLowStepsAndStopsAtHighOnes) {
    // Steps measured from the floor the player rests on (it rests a row above the surface).
    struct Case {
        int side;
        int32_t height;
        bool climbs;
    };
    const Case cases[] = {{+1, 8, true}, {+1, 9, true},  {+1, 10, false},
                          {-1, 8, true}, {-1, 10, true}, {-1, 11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " height " << c.height);
        Mask mask;
        mask.floor(500);
        if (c.side > 0) {
            mask.solid(130, 500 - c.height, 1280, 768);
        } else {
            mask.solid(0, 500 - c.height, 70, 768);
        }
        Field field(mask);
        dropOne(field, 100.0f, 450.0f);
        PlayerList& list = field.players();
        ASSERT_FALSE(list.playerAt(0)->airborne);
        for (int i = 0; i < 240; ++i) {  // four seconds at 25 pixels per second
            list.move("p", c.side * 25.0f * kFrame, 0.0f, MoveCause::Controls);
            field.step(kFrame);
        }
        field.run(120, kFrame);
        const Player& player = *list.playerAt(0);
        if (c.climbs) {
            EXPECT_NEAR(player.x, 100.0f + c.side * 100.0f, 0.5f) << "drove on over the step";
            EXPECT_NEAR(player.y, 499.0f - c.height, 1.0f) << "rests on the step";
        } else {
            EXPECT_NEAR(player.x, c.side > 0 ? 128.3f : 72.9f, 0.1f) << "stopped at the step";
            EXPECT_NEAR(player.y, 499.0f, 1.0f);
        }
        EXPECT_FALSE(player.airborne);
    }
}

TEST(PlayerPhysics, WindDriftsAFallingPlayerOnlyBeyondTwoPixelsOfSpeed) {
    struct Case {
        float vy;
        float vx;  // after one step
    };
    // Wind 4 to the right, 0.1 seconds: the drift is 4 / 2 * 0.1.
    const Case cases[] = {{2.9f, 0.0f},  {3.0f, 1.2f}, {-2.99f, 0.0f},
                          {-3.0f, 1.2f}, {0.0f, 0.0f}, {40.0f, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vy);
        Field field{Mask()};  // open sky
        field.environment().windX = 4.0f;
        field.environment().windSpeed = 4.0f;
        field.environment().windAngle = 90.0f;
        PlayerList& list = field.players();
        ASSERT_TRUE(list.add("a", 0, 0, false));
        list.setPosition("a", 600.0f, 100.0f);
        Player& player = *list.playerAt(0);
        player.vx = 1.0f;
        player.vy = c.vy;
        field.step(0.1f);
        EXPECT_FLOAT_EQ(player.vx, c.vx);
        EXPECT_FLOAT_EQ(player.vy, c.vy + 9.8f * 6.0f * 0.1f);
        // The move used the new velocity, six pixels per unit per second.
        EXPECT_FLOAT_EQ(player.x, 600.0f + 6.0f * 0.1f * c.vx);
        EXPECT_TRUE(player.airborne);
    }
}

TEST(PlayerPhysics, SettlesLevelOnFlatGround) {
    const float stepTimes[] = {kFrame, 0.01f, 1.0f / 30.0f, 0.1f};
    for (float dt : stepTimes) {
        SCOPED_TRACE(dt);
        Field field(Mask().floor(500));
        PlayerList& list = field.players();
        ASSERT_TRUE(list.add("p", 0, 0, false));
        list.setPosition("p", 300.0f, 50.0f);
        int restedAt = -1;
        for (int step = 0; step < 2000; ++step) {
            field.step(dt);
            const Player& player = *list.playerAt(0);
            if (restedAt < 0 && !player.airborne && player.vy == 0.0f) restedAt = step;
            if (restedAt >= 0) {
                // Once at rest, the probes stay within one pixel of the surface and there is
                // no slope.
                EXPECT_GE(player.probeLeft, -1);
                EXPECT_LE(player.probeLeft, 1);
                EXPECT_GE(player.probeRight, -1);
                EXPECT_LE(player.probeRight, 1);
                EXPECT_EQ(player.targetTilt, 0.0f);
            }
        }
        const Player& player = *list.playerAt(0);
        EXPECT_GE(restedAt, 0);
        EXPECT_FALSE(player.airborne);
        EXPECT_EQ(player.x, 300.0f);
        EXPECT_GT(player.y, 497.0f);
        EXPECT_LT(player.y, 500.0f);  // the contact pixel itself stays free
        EXPECT_EQ(player.tilt, 0.0f);
        EXPECT_EQ(player.shownTilt, 0.0f);
    }
}

TEST(PlayerPhysics, TiltsWithTheSlopeUnderIt) {
    // Ground rising by one pixel every two columns, to the right or to the left.
    for (int direction : {+1, -1}) {
        SCOPED_TRACE(direction);
        Mask mask;
        for (int32_t x = 0; x < game_fixtures::kWidth; ++x) {
            mask.solid(x, 500 - direction * (x - 640) / 2, x + 1, 768);
        }
        Field field(mask);
        dropOne(field, 640.0f, 300.0f, 0, 600);
        const Player& player = *field.players().playerAt(0);
        EXPECT_FALSE(player.airborne);
        // Counter-clockwise (positive) when the ground rises to the right.
        EXPECT_NEAR(player.shownTilt, direction * std::atan(0.5f), 0.1f);
        EXPECT_NEAR(player.tilt, player.targetTilt, 0.05f);
        EXPECT_GT(direction * player.probeLeft, 1);
        EXPECT_LT(direction * player.probeRight, -1);
    }
}

TEST(PlayerPhysics, TiltShownOnlyPastTheDeadBand) {
    Field field{Mask()};
    PlayerList& list = field.players();
    ASSERT_TRUE(list.add("a", 0, 0, false));
    Player& player = *list.playerAt(0);
    player.tilt = 0.046f;
    field.step(0.0f);  // no time passes: only the dead band acts
    EXPECT_EQ(player.shownTilt, 0.0f);
    player.tilt = std::nextafter(0.046f, 1.0f);
    field.step(0.0f);
    EXPECT_EQ(player.shownTilt, player.tilt);
}

TEST(PlayerPhysics, FallsIntoACraterOpenedUnderIt) {
    Field field(Mask().floor(500));
    dropOne(field, 400.0f, 450.0f);
    PlayerList& list = field.players();
    ASSERT_FALSE(list.playerAt(0)->airborne);
    const float restingY = list.playerAt(0)->y;

    field.terrain().carveCrater(0, 0, 400, 500, 30);  // the disc reaches down to row 529
    field.step(kFrame);
    EXPECT_TRUE(list.playerAt(0)->airborne);
    field.run(600, kFrame);
    const Player& player = *list.playerAt(0);
    EXPECT_FALSE(player.airborne);
    EXPECT_GT(player.y, restingY + 25.0f);
    EXPECT_LT(player.y, 530.0f);
    EXPECT_NEAR(player.x, 400.0f, 1.0f);
    EXPECT_NEAR(player.shownTilt, 0.0f, 0.05f);  // the crater's bottom is level under it
}

TEST(PlayerPhysics, PlayersOutOfPlayAreLeftAlone) {
    Field field{Mask()};
    PlayerList& list = field.players();
    ASSERT_TRUE(list.add("a", 0, 0, false));
    ASSERT_TRUE(list.add("b", 0, 0, false));
    list.playerAt(0)->outOfPlay = true;
    field.run(10, kFrame);
    EXPECT_EQ(list.playerAt(0)->y, 0.0f);
    EXPECT_GT(list.playerAt(1)->y, 0.0f);
}

// A shaft through the bottom of the map: the player over it falls through and leaves play one
// screen height below the bottom edge (its fall ends there); the one beside it stays in play.
TEST(PlayerPhysics, APlayerFallenAScreenBelowTheMapLeavesPlay) {
    constexpr float kFallOutY = game_fixtures::kHeight + PlayerList::kFallOutDepth;
    Field field(Mask().floor(700).fill(380, 700, 420, game_fixtures::kHeight, 1));
    PlayerList& list = field.players();
    ASSERT_TRUE(list.add("over the shaft", 0, 0, false));
    ASSERT_TRUE(list.add("on the ground", 0, 0, false));
    list.setPosition("over the shaft", 400.0f, 600.0f);
    list.setPosition("on the ground", 200.0f, 600.0f);
    const Player& faller = *list.playerAt(0);
    int steps = 0;
    for (; steps < 6000 && !faller.outOfPlay; ++steps) {
        ASSERT_LE(faller.y, kFallOutY) << "still in play below the limit at step " << steps;
        field.step(kFrame);
    }
    ASSERT_TRUE(faller.outOfPlay);
    EXPECT_GT(faller.y, kFallOutY);
    EXPECT_FALSE(faller.wreck);
    const float leftAt = faller.y;
    field.run(600, kFrame);
    EXPECT_EQ(faller.y, leftAt);  // no longer falling
    EXPECT_FALSE(list.playerAt(1)->outOfPlay);
    EXPECT_FALSE(list.playerAt(1)->airborne);

    // A wreck falls out the same way and is no longer a wreck to draw.
    Player& wreck = *list.playerAt(1);
    wreck.outOfPlay = true;
    wreck.wreck = true;
    list.setPosition("on the ground", 400.0f, 600.0f);
    field.run(6000, kFrame);
    EXPECT_FALSE(wreck.wreck);
    EXPECT_GT(wreck.y, kFallOutY);
    EXPECT_LT(wreck.y, kFallOutY + 100.0f);
}

TEST(Wobble, SwingsBetweenItsBoundsAndTurnsWithinOneStep) {
    shellcast::Wobble wobble;
    wobble.step(0.5f);  // +0.02
    EXPECT_FLOAT_EQ(wobble.value, 0.02f);
    EXPECT_FALSE(wobble.falling);
    wobble.step(0.5f);  // +0.02 reaches 0.04: turns and falls back in the same step
    EXPECT_FLOAT_EQ(wobble.value, 0.02f);
    EXPECT_TRUE(wobble.falling);
    wobble.step(1.25f);  // -0.05
    EXPECT_FLOAT_EQ(wobble.value, -0.03f);
    EXPECT_FALSE(wobble.falling);
}

TEST(Wobble, StepsOnlyInAWorldWithPlayers) {
    shellcast::World world;
    game_fixtures::useMask(world.battlefield(), Mask());
    world.step(0.5f, shellcast::Controls{});
    EXPECT_EQ(world.wobble().value, 0.0f);
    ASSERT_TRUE(world.players().add("a", 0, 0, false));
    world.step(0.5f, shellcast::Controls{});
    EXPECT_FLOAT_EQ(world.wobble().value, 0.02f);
    EXPECT_FLOAT_EQ(world.scene().wobble, 0.02f);  // what the frame turns the pictures by
}

TEST(PlayerShot, FiresFromTheMuzzleAndRefusesASecondShell) {
    Field field{Mask()};
    PlayerList& list = field.players();
    ASSERT_TRUE(list.add("Jogador 01", 0, 0, false));
    ASSERT_TRUE(list.add("kzt_0", 0, 0, true));
    list.setPosition("Jogador 01", 200.0f, 600.0f);
    list.setPosition("kzt_0", 800.0f, 600.0f);
    list.playerAt(1)->facing = 1;

    EXPECT_FALSE(list.fire("nobody", 10.0f));
    EXPECT_FALSE(list.shot().active);
    // Facing right at 0 degrees: the turret pivot is floor(cos(pi/4) * 44) = 31 pixels right
    // and floor(sin(-pi/4) * 44) = -32 pixels up, the muzzle 16 further right.
    ASSERT_TRUE(list.fire("Jogador 01", 40.0f));
    EXPECT_TRUE(list.shot().active);
    EXPECT_FLOAT_EQ(list.shot().x, 200.0f + 31.0f + 16.0f);
    EXPECT_FLOAT_EQ(list.shot().y, 600.0f - 32.0f);
    EXPECT_FLOAT_EQ(list.shot().vx, 40.0f);
    EXPECT_NEAR(list.shot().vy, 0.0f, 1e-5);
    EXPECT_STREQ(list.shot().shooter, "Jogador 01");
    EXPECT_EQ(list.lastHumanStrength(), 40.0f);

    EXPECT_FALSE(list.fire("Jogador 01", 70.0f));
    EXPECT_FALSE(list.fire("kzt_0", 70.0f));
    EXPECT_EQ(list.lastHumanStrength(), 40.0f);
    EXPECT_FLOAT_EQ(list.shot().vx, 40.0f);
    EXPECT_STREQ(list.shot().shooter, "Jogador 01");

    // Once that shell has left the map, a computer player fires to the left: the human's
    // strength stays.
    field.run(200, kFrame);
    ASSERT_FALSE(list.shot().active);
    ASSERT_TRUE(list.fire("kzt_0", 25.0f));
    EXPECT_EQ(list.lastHumanStrength(), 40.0f);
    EXPECT_STREQ(list.shot().shooter, "kzt_0");
    EXPECT_LT(list.shot().vx, 0.0f);
    EXPECT_LT(list.shot().x, list.playerAt(1)->x);
}

TEST(PlayerShot, ALongShooterNameIsCut) {
    Field field{Mask()};
    PlayerList& list = field.players();
    const std::string name(200, 'n');
    ASSERT_TRUE(list.add(name.c_str(), 0, 0, false));
    list.setPosition(name.c_str(), 600.0f, 600.0f);
    ASSERT_TRUE(list.fire(name.c_str(), 10.0f));
    EXPECT_EQ(std::string(list.shot().shooter), name.substr(0, 127));
}

TEST(PlayerShot, StraightUpReachesItsHighestPointAfterHalfASecond) {
    constexpr float kStep = 0.01f;  // k = 0.1 per step
    Field field{Mask()};
    PlayerList& list = field.players();
    ASSERT_TRUE(list.add("a", 0, 0, false));  // class 0 aims up to 90 degrees
    list.setPosition("a", 600.0f, 700.0f);
    list.turnAim("a", 10.0f);
    ASSERT_EQ(list.aimAngle("a", -1), 90.0f);
    ASSERT_TRUE(list.fire("a", 50.0f));
    EXPECT_NEAR(list.shot().vx, 0.0f, 1e-5);
    EXPECT_NE(list.shot().vx, 0.0f);  // cos of the single-precision pi/2
    EXPECT_EQ(list.shot().vy, -50.0f);

    float previousY = list.shot().y;
    field.step(kStep);
    EXPECT_FLOAT_EQ(list.shot().y, previousY - 5.0f);  // the climb is k * vy per step
    int apexStep = 0;
    for (int step = 1; step < 200 && list.shot().active; ++step) {
        previousY = list.shot().y;
        field.step(kStep);
        if (list.shot().y > previousY && apexStep == 0) apexStep = step;
    }
    // 50 / 9.8 = 5.1 units of k: about 0.51 seconds of steps.
    EXPECT_NEAR(apexStep * kStep, 0.51f, 0.015f);
}

TEST(PlayerShot, ImpactCarvesACraterAndThrowsThreeParticles) {
    // A wall in column `wall`, all rows. Column 1279 cannot be hit: the shell's square reaches
    // it only when its far corner is outside the map, so the shell leaves the map instead.
    struct Case {
        int32_t wall;
        bool impact;
    };
    const Case cases[] = {{1260, true}, {1279, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        const Mask mask = Mask().solid(c.wall, 0, c.wall + 1, 768);
        shellcast::World world;
        game_fixtures::useMask(world.battlefield(), mask);
        PlayerList& list = world.players();
        ASSERT_TRUE(list.add("a", 0, 0, false));
        list.setPosition("a", 1150.0f, 400.0f);
        ASSERT_TRUE(list.fire("a", 30.0f));
        for (int step = 0; step < 400 && list.shot().active; ++step) {
            world.step(kFrame, shellcast::Controls{});
        }
        ASSERT_FALSE(list.shot().active);
        // The step's scene shows the shell where it ended.
        const shellcast::WorldScene& scene = world.scene();
        ASSERT_TRUE(scene.shellSeen);
        const float lastX = scene.shellX, lastY = scene.shellY;
        EXPECT_EQ(lastX, list.shot().x);
        EXPECT_EQ(lastY, list.shot().y);
        const auto carved =
            game_fixtures::differences(world.battlefield().mask(), mask.bytes().data());
        if (!c.impact) {
            EXPECT_GT(lastX, 1280.0f);
            EXPECT_TRUE(carved.empty());
            EXPECT_TRUE(scene.particles.empty());
            EXPECT_TRUE(world.particles().particles().empty());
            continue;
        }
        EXPECT_LT(lastX, 1280.0f);
        // The crater is centred on the shell's pixel: the wall is freed 29 rows either side.
        const int32_t cx = static_cast<int32_t>(lastX), cy = static_cast<int32_t>(lastY);
        EXPECT_EQ(carved.size(), 59u);
        EXPECT_EQ(world.battlefield().isSolid(0, 0, c.wall, cy - 29), false);
        EXPECT_EQ(world.battlefield().isSolid(0, 0, c.wall, cy - 30), true);
        EXPECT_LE(c.wall - cx, 29);
        // The scene shows the particles as thrown; the step then aged them once.
        ASSERT_EQ(scene.particles.size(), 3u);
        for (const shellcast::Particle& p : scene.particles) {
            EXPECT_GE(p.x - lastX, -8.0f);
            EXPECT_LE(p.x - lastX, 7.0f);
            EXPECT_NEAR(p.x - lastX, std::round(p.x - lastX), 1e-3);  // whole pixels
            EXPECT_NEAR(p.y - lastY, std::round(p.y - lastY), 1e-3);
            EXPECT_GE(p.y - lastY, -8.0f);
            EXPECT_LE(p.y - lastY, 7.0f);
            EXPECT_EQ(std::fmod(p.spin, 2.0f), 0.0f);
            EXPECT_GE(p.spin, 0.0f);
            EXPECT_LE(p.spin, 30.0f);
            EXPECT_EQ(p.alpha, 255.0f);
            EXPECT_EQ(p.lifetime, 0.5f);
            EXPECT_EQ(p.r, 255);
            EXPECT_EQ(p.g, 255);
            EXPECT_EQ(p.b, 255);
            EXPECT_EQ(p.age, 0.0f);
        }
        ASSERT_EQ(world.particles().particles().size(), 3u);
        for (const shellcast::Particle& p : world.particles().particles()) {
            EXPECT_EQ(p.age, kFrame);
        }
    }
}
