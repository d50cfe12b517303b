// A whole match played by the computers in the real game, headless: it reaches a result and the
// game ends by itself three seconds after it, with the result in the state dump.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::GameDir;

// At the fixed frame time of 0.0333333 s, 40000 frames give about 1333 seconds of game time for
// the match to end in.
constexpr int kFrameLimit = 40000;

TEST(MatchSession, ComputersPlayAWholeMatchToItsResult) {
    GameDir dir;
    const std::vector<std::string> args = {"--headless",
                                           "--fixed-frame-time",
                                           "0.0333333",
                                           "--frames",
                                           std::to_string(kFrameLimit),
                                           "--seed",
                                           "3",
                                           "--match",
                                           "--computers-only",
                                           "--difficulty",
                                           "hard",
                                           "--dump-state",
                                           (dir / "state.json").string()};
    const e2e::RunResult result = dir.run(args);
    // Nothing in the state dump is checked unless the game exits with status 0; on failure its
    // stderr is shown.
    ASSERT_EQ(result.status, 0) << result.err;
    const e2e::Json state = e2e::readJson(dir / "state.json");
    // The match's flags come out of the dump as numbers, 1.0 for set and 0.0 for clear.
    const e2e::Json& match = state["match"];
    EXPECT_EQ(match["on"].number(), 1.0);
    ASSERT_EQ(match["over"].number(), 1.0) << "the match ended before the frame limit";
    EXPECT_EQ(match["difficulty"].string(), "hard");
    EXPECT_GT(match["turn"].number(), 8.0) << "every combatant had a turn";
    std::vector<std::string> left;
    // Each player's energy must stay within 0 to 1000, and the names of those still in play are
    // gathered to decide the result.
    for (size_t i = 0; i < state["players"].size(); ++i) {
        const e2e::Json& player = state["players"][i];
        EXPECT_GE(player["energy"].number(), 0.0);
        EXPECT_LE(player["energy"].number(), 1000.0);
        if (player["inPlay"].number() == 1.0) left.push_back(player["name"].string());
    }
    ASSERT_LE(left.size(), 1u) << "at most one combatant is left";
    // No one left means a draw with a null winner. Exactly one left means no draw, and that
    // player's name must be the winner.
    if (left.empty()) {
        EXPECT_EQ(match["draw"].number(), 1.0);
        EXPECT_EQ(match["winner"].type(), e2e::Json::Type::Null);
    } else {
        EXPECT_EQ(match["draw"].number(), 0.0);
        EXPECT_EQ(match["winner"].string(), left[0]);
    }
}

}  // namespace
