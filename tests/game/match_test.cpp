// Match rules on terrains built in code: the damage rule, turns in roster order that skip the
// knocked out, the turn timer, whose keys count, computers that hit, energy that only falls.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/angles.h"
#include "game/computer_player.h"
#include "game/damage.h"
#include "game/match.h"
#include "game/shell_flight.h"
#include "game/vehicle_catalogue.h"
#include "game/world.h"
#include "tests/game/game_fixtures.h"

namespace {

using game_fixtures::Mask;
using shellcast::Controls;
using shellcast::Difficulty;
using shellcast::Match;
using shellcast::MatchSettings;
using shellcast::World;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kMinute = 60 * 60;

// A world on `mask` with combatants dropped at `xs` (named "Jogador 01", then kzt_0...).
void prepare(World& world, const Mask& mask, const std::vector<float>& xs) {
    ASSERT_TRUE(world.battlefield().init(640, 480, nullptr));
    ASSERT_TRUE(world.battlefield().useMask(mask.bytes().data(),
                                            static_cast<int32_t>(mask.bytes().size())));
    world.random().reseed(5);
    for (size_t i = 0; i < xs.size(); ++i) {
        const std::string name = i == 0 ? "Jogador 01" : "kzt_" + std::to_string(i - 1);
        ASSERT_TRUE(world.players().add(name.c_str(), 0, 1, i > 0));
        world.players().setPosition(name.c_str(), xs[i], 500.0f);
    }
}

// One step of the game's match loop with `keyboard` as the keys held.
void step(World& world, Match& match, const Controls& keyboard = {}) {
    world.step(kStep, match.controlsFor(keyboard, kStep));
    match.afterStep(kStep);
}

// Steps until the next turn starts (or `limit` steps pass); the steps taken.
int untilNextTurn(World& world, Match& match, int limit, const Controls& keyboard = {}) {
    const int turn = match.turn();
    int steps = 0;
    while (match.turn() == turn && !match.over() && steps < limit) {
        step(world, match, keyboard);
        ++steps;
    }
    return steps;
}

TEST(MatchDamage, FallsFromFourHundredAtTheMiddleToNoneAtSixtyPixels) {
    const struct {
        float distance;
        int32_t damage;
    } kCases[] = {{0.0f, 400}, {30.0f, 200}, {59.0f, 7}, {60.0f, 0}, {200.0f, 0}};
    for (const auto& c : kCases) {
        EXPECT_EQ(shellcast::damageAt(c.distance), c.damage) << c.distance;
    }
    // Measured to the middle of the vehicle, above its contact point.
    shellcast::Player player;
    player.x = 100.0f;
    player.y = 300.0f;
    EXPECT_EQ(shellcast::damageAt(shellcast::distanceToVehicle(
                  player, 100.0f, 300.0f - shellcast::kVehicleMiddleHeight)),
              400);
}

TEST(MatchDamage, DoneToACombatantIsNoMoreThanTheEnergyItHasLeft) {
    const struct {
        int32_t energy;
        float distance;
        int32_t damage;
    } kCases[] = {{120, 0.0f, 120}, {120, 30.0f, 120}, {120, 45.0f, 100}, {0, 0.0f, 0}};
    for (const auto& c : kCases) {
        shellcast::Player player;
        player.x = 100.0f;
        player.y = 300.0f;
        player.energy = c.energy;
        const float middle = player.y - shellcast::kVehicleMiddleHeight;
        EXPECT_EQ(shellcast::damageTo(player, player.x + c.distance, middle), c.damage)
            << c.energy << " energy, " << c.distance << " px";
    }
}

TEST(MatchTurns, FollowTheRosterAndSkipThoseOutOfPlay) {
    World world;
    prepare(world, Mask().floor(600), {100.0f, 400.0f, 700.0f, 1000.0f});
    // Four idle humans: every turn ends at its timer, nobody is hurt.
    Match match(world, MatchSettings{Difficulty::Normal, 4, false});
    match.begin();
    world.players().playerAt(2)->outOfPlay = true;  // the third is out before the first turn
    std::vector<int32_t> order;
    for (int turns = 0; turns < 5 && !match.over(); ++turns) {
        untilNextTurn(world, match, kMinute);
        order.push_back(match.active());
    }
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 3, 0, 1}));
}

TEST(MatchTurns, AnIdleHumanTurnEndsAtTheTimer) {
    World world;
    prepare(world, Mask().floor(600), {100.0f, 700.0f});
    Match match(world, MatchSettings{});
    match.begin();
    untilNextTurn(world, match, kMinute);  // the opening: everyone lands
    ASSERT_EQ(match.turn(), 1);
    ASSERT_TRUE(match.activeIsHuman());
    const int steps = untilNextTurn(world, match, 2 * kMinute);
    EXPECT_EQ(match.turn(), 2);
    EXPECT_EQ(match.active(), 1);
    EXPECT_NEAR(static_cast<float>(steps) * kStep, Match::kTurnSeconds, 2 * kStep);
    EXPECT_FALSE(world.players().shot().active);
}

TEST(MatchTurns, KeysMoveOnlyTheHumanWhoseTurnItIs) {
    World world;
    prepare(world, Mask().floor(600), {100.0f, 400.0f, 900.0f});
    Match match(world, MatchSettings{Difficulty::Normal, 2, false});
    match.begin();
    untilNextTurn(world, match, kMinute);
    ASSERT_EQ(world.players().playerAt(1)->name, "Jogador 02");
    Controls right;
    right.driveRight = true;
    right.carve = true;  // the pointer never carves in a match
    right.pointerX = 400;
    right.pointerY = 590;
    const std::vector<uint8_t> maskBefore(
        world.battlefield().mask(), world.battlefield().mask() + shellcast::Battlefield::kMaskSize);

    const float x0 = world.players().playerAt(0)->x;
    const float x1 = world.players().playerAt(1)->x;
    for (int i = 0; i < 60; ++i) step(world, match, right);  // Jogador 01's turn
    EXPECT_GT(world.players().playerAt(0)->x, x0 + 10.0f);
    EXPECT_EQ(world.players().playerAt(1)->x, x1);

    untilNextTurn(world, match, 2 * kMinute, right);  // its fuel runs out, then the timer
    ASSERT_EQ(match.active(), 1);
    const float y0 = world.players().playerAt(0)->x;
    for (int i = 0; i < 60; ++i) step(world, match, right);  // Jogador 02's turn
    EXPECT_GT(world.players().playerAt(1)->x, x1 + 10.0f);
    EXPECT_EQ(world.players().playerAt(0)->x, y0);

    untilNextTurn(world, match, 2 * kMinute);
    ASSERT_EQ(match.active(), 2);  // the computer's turn: the keys move nobody
    const float a = world.players().playerAt(0)->x;
    const float b = world.players().playerAt(1)->x;
    for (int i = 0; i < 60; ++i) step(world, match, right);
    EXPECT_EQ(world.players().playerAt(0)->x, a);
    EXPECT_EQ(world.players().playerAt(1)->x, b);
    EXPECT_TRUE(std::equal(maskBefore.begin(), maskBefore.end(), world.battlefield().mask()));
}

TEST(MatchTurns, DrivingStopsWhenTheTurnsFuelIsUsed) {
    World world;
    prepare(world, Mask().floor(600), {100.0f, 900.0f});
    Match match(world, MatchSettings{});
    match.begin();
    untilNextTurn(world, match, kMinute);
    Controls right;
    right.driveRight = true;
    const float x0 = world.players().playerAt(0)->x;
    for (int i = 0; i < 10 * 60; ++i) step(world, match, right);
    const float driven = world.players().playerAt(0)->x - x0;
    EXPECT_NEAR(driven, Match::kFuelPixels, 1.0f);
    EXPECT_LE(match.fuel(), 0.0f);
}

TEST(MatchComputers, HardHitsAReachableTargetWithoutWind) {
    World world;
    prepare(world, Mask().floor(600), {300.0f, 650.0f});
    Match match(world, MatchSettings{Difficulty::Hard, 1, true});
    match.begin();
    untilNextTurn(world, match, kMinute);
    world.setEnvironment(shellcast::Environment{});  // the turn's wind away: calm
    ASSERT_EQ(match.active(), 0);
    int steps = 0;
    while (!world.events().impact && steps < kMinute) {
        step(world, match);
        ++steps;
    }
    ASSERT_TRUE(world.events().impact) << "the computer fired and the shell landed";
    EXPECT_LT(world.players().playerAt(1)->energy, shellcast::kFullEnergy);
    EXPECT_EQ(world.players().playerAt(0)->energy, shellcast::kFullEnergy);
}

// Where the shot `plan` of `shooter` lands with its strength off by `strengthShare` and its aim
// by `degrees` (kept within the vehicle's aim range, as a computer's aim is): the damage it then
// does to the plan's target.
int32_t damageWhenOff(const World& world, int32_t shooter, const shellcast::ShotPlan& plan,
                      float strengthShare, float degrees) {
    shellcast::Player probe = *world.players().playerAt(shooter);
    probe.facing = plan.facing;
    const shellcast::AimRange& range = shellcast::aimRangeOf(probe.vehicle);
    probe.aim = std::clamp(plan.aim + shellcast::toRadians(degrees),
                           shellcast::toRadians(static_cast<float>(range.lowest)),
                           shellcast::toRadians(static_cast<float>(range.highest)));
    const shellcast::ShellLanding landing = shellcast::predictLanding(
        shellcast::launchShell(probe, plan.strength * (1.0f + strengthShare)), world.environment(),
        kStep, world.battlefield(), kMinute);
    if (landing.end != shellcast::ShellState::Hit) return 0;
    return shellcast::damageAt(
        shellcast::distanceToVehicle(*world.players().playerAt(plan.target), landing.x, landing.y));
}

TEST(MatchComputers, NormalPicksAShotThatStillHurtsWhenOffByTwoThirdsOfItsAimingError) {
    World world;
    prepare(world, Mask().floor(600), {200.0f, 750.0f});
    for (int i = 0; i < kMinute && world.players().playerAt(0)->airborne; ++i) {
        world.step(kStep, {});
    }
    world.setEnvironment(shellcast::Environment{});
    const shellcast::ShotPlan plan = shellcast::planShot(world, 0, Difficulty::Normal, kStep);
    ASSERT_EQ(plan.target, 1);
    ASSERT_GT(plan.damage, 0);
    // Normal aims within 5 % of the strength and 2.5 degrees; the most damaging shot when
    // aimed exactly (here strength 87.6 at the lowest aim) misses at one of these corners.
    constexpr float kTwoThirds = 2.0f / 3.0f;
    for (const float strengthShare : {-0.05f * kTwoThirds, 0.05f * kTwoThirds}) {
        for (const float degrees : {-2.5f * kTwoThirds, 2.5f * kTwoThirds}) {
            EXPECT_GT(damageWhenOff(world, 0, plan, strengthShare, degrees), 0)
                << "strength off by " << strengthShare << ", aim by " << degrees << " degrees";
        }
    }
}

// How far down a computer with no shot at its opponent has driven when it fires: it stands on
// a plateau whose right edge slopes down into a valley, and its only opponent is beyond a wall
// as high as the map.
float descentBeforeFiring(Difficulty difficulty) {
    constexpr int32_t kPlateau = 520;
    constexpr int32_t kSlopeFrom = 400;
    constexpr int32_t kSlopeTo = 700;
    constexpr int32_t kValley = 640;
    Mask mask;
    mask.floor(kValley).solid(0, kPlateau, kSlopeFrom, game_fixtures::kHeight);
    for (int32_t x = kSlopeFrom; x < kSlopeTo; ++x) {
        const int32_t surface =
            kPlateau + (x - kSlopeFrom) * (kValley - kPlateau) / (kSlopeTo - kSlopeFrom);
        mask.solid(x, surface, x + 1, game_fixtures::kHeight);
    }
    mask.solid(900, 0, 940, game_fixtures::kHeight)
        .solid(940, 600, game_fixtures::kWidth, game_fixtures::kHeight);
    World world;
    prepare(world, mask, {370.0f, 1100.0f});
    Match match(world, MatchSettings{difficulty, 1, true});
    match.begin();
    untilNextTurn(world, match, kMinute);  // the opening: both land
    world.setEnvironment(shellcast::Environment{});
    const float startY = world.players().playerAt(0)->y;
    for (int i = 0; i < kMinute && !world.players().shot().active; ++i) step(world, match);
    EXPECT_TRUE(world.players().shot().active) << "the computer fired";
    return world.players().playerAt(0)->y - startY;
}

TEST(MatchComputers, NormalAndHardStopDrivingWhereTheWayLeadsDownEasyDrivesOn) {
    for (const Difficulty careful : {Difficulty::Normal, Difficulty::Hard}) {
        EXPECT_LT(descentBeforeFiring(careful), 10.0f) << shellcast::difficultyName(careful);
    }
    EXPECT_GT(descentBeforeFiring(Difficulty::Easy), 20.0f);
}

TEST(MatchComputers, AComputersOnlyMatchEndsWithEnergyThatOnlyFalls) {
    World world;
    // Flat ground with a hill in the middle.
    prepare(world, Mask().floor(600).solid(560, 480, 720, 600), {150.0f, 420.0f, 860.0f, 1100.0f});
    Match match(world, MatchSettings{Difficulty::Normal, 1, true});
    match.begin();
    std::vector<int32_t> energy(4, shellcast::kFullEnergy);
    int steps = 0;
    while (!match.over() && steps < 60 * kMinute) {
        step(world, match);
        ++steps;
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t now = world.players().playerAt(i)->energy;
            ASSERT_LE(now, energy[static_cast<size_t>(i)]);
            ASSERT_GE(now, 0);
            energy[static_cast<size_t>(i)] = now;
        }
    }
    ASSERT_TRUE(match.over());
    int32_t inPlay = 0;
    for (const shellcast::Player& p : world.players().players()) inPlay += p.outOfPlay ? 0 : 1;
    EXPECT_LE(inPlay, 1);
    EXPECT_EQ(match.winner() >= 0, inPlay == 1);
    EXPECT_GT(match.computerShots(), 0);
}

}  // namespace
