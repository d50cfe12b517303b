// The world steps apart from drawing: a whole scripted session played by the real game (window
// headless, every frame drawn) is replayed step by step into a world that has no graphics
// device at all, and both end in the same state, bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/run_harness.h"
#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using shellcast::Controls;
using shellcast::Player;
using shellcast::World;

constexpr int kFrames = 1000;
constexpr int kSeed = 7;

// The steps a game took.
class StepLog final : public shellcast::StepObserver {
  public:
    void stepTaken(float dt, const Controls& controls) override {
        steps.emplace_back(dt, controls);
    }
    std::vector<std::pair<float, Controls>> steps;
};

// Floats compared by their bits: the replay must not be merely close.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectSamePlayer(const Player& drawn, const Player& replayed) {
    SCOPED_TRACE(drawn.name);
    EXPECT_EQ(drawn.name, replayed.name);
    for (const auto& [a, b] :
         {std::pair{drawn.x, replayed.x}, std::pair{drawn.y, replayed.y},
          std::pair{drawn.vx, replayed.vx}, std::pair{drawn.vy, replayed.vy},
          std::pair{drawn.tilt, replayed.tilt}, std::pair{drawn.shownTilt, replayed.shownTilt},
          std::pair{drawn.targetTilt, replayed.targetTilt}, std::pair{drawn.aim, replayed.aim}}) {
        EXPECT_TRUE(sameBits(a, b)) << a << " vs " << b;
    }
    EXPECT_EQ(drawn.airborne, replayed.airborne);
    EXPECT_EQ(drawn.facing, replayed.facing);
    EXPECT_EQ(drawn.probeLeft, replayed.probeLeft);
    EXPECT_EQ(drawn.probeRight, replayed.probeRight);
    EXPECT_EQ(drawn.vehicle, replayed.vehicle);
    EXPECT_EQ(drawn.character, replayed.character);
}

TEST(WorldReplay, AWorldWithoutADeviceEndsWhereTheDrawnGameEnded) {
    // The drawn run, in this process, in a directory with the build's data.
    e2e::GameDir dir;
    StepLog log;
    shellcast::RunOptions options;
    options.headless = true;
    options.fixedFrameTime = 0.02;
    options.frames = kFrames;
    options.seed = kSeed;
    options.inputScript = (fs::path(SHELLCAST_E2E_DATA) / "golden_session.input").string();
    shellcast::RunHarness harness(options);
    std::string error;
    ASSERT_TRUE(harness.loadInput(&error)) << error;
    auto game = std::make_unique<shellcast::Game>(harness);
    {
        const testing_support::ScopedWorkingDirectory inDir(dir.path());
        game->setStepObserver(&log);
        ASSERT_EQ(game->run(), 0);
    }
    ASSERT_EQ(log.steps.size(), static_cast<size_t>(kFrames));
    const World& drawn = game->world();
    ASSERT_TRUE(drawn.players().shot().active || drawn.players().lastHumanStrength() > 0.0f)
        << "the session fires shells";

    // The same steps into a world on the map's mask alone.
    World replayed;
    ASSERT_TRUE(replayed.battlefield().init(shellcast::Game::kScreenWidth,
                                            shellcast::Game::kScreenHeight, nullptr));
    const std::string& mask = e2e::defaultMask();
    ASSERT_TRUE(replayed.battlefield().useMask(reinterpret_cast<const uint8_t*>(mask.data()),
                                               static_cast<int32_t>(mask.size())));
    replayed.random().reseed(kSeed);
    replayed.addRoster();
    for (const auto& [dt, controls] : log.steps) replayed.step(dt, controls);

    ASSERT_EQ(drawn.players().count(), replayed.players().count());
    for (int32_t i = 0; i < drawn.players().count(); ++i) {
        expectSamePlayer(*drawn.players().playerAt(i), *replayed.players().playerAt(i));
    }
    const shellcast::Shot& a = drawn.players().shot();
    const shellcast::Shot& b = replayed.players().shot();
    EXPECT_EQ(a.active, b.active);
    EXPECT_TRUE(sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.vx, b.vx) &&
                sameBits(a.vy, b.vy));
    EXPECT_TRUE(sameBits(drawn.environment().windX, replayed.environment().windX));
    EXPECT_TRUE(sameBits(drawn.environment().windY, replayed.environment().windY));
    EXPECT_TRUE(sameBits(drawn.strength(), replayed.strength()));
    EXPECT_EQ(drawn.particles().particles().size(), replayed.particles().particles().size());
    EXPECT_EQ(0, std::memcmp(drawn.battlefield().mask(), replayed.battlefield().mask(),
                             shellcast::Battlefield::kMaskSize))
        << "the craters of the shells and of the pointer are in both masks";
}

}  // namespace
