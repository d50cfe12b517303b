// Edge scrolling with the pointer placed by the script: near an edge inside the window the view
// scrolls; outside the window it stays where it is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace e2e {
namespace {

constexpr int kFrames = 30;
constexpr int kSeed = 1;

struct PointerCase {
    int x, y;
    bool scrollsX, scrollsY;
};

class EdgeScrolling : public testing::TestWithParam<PointerCase> {};

TEST_P(EdgeScrolling, FollowsThePointerInsideTheWindowOnly) {
    const PointerCase& c = GetParam();
    GameDir dir;
    dir.writeFile("pointer.input",
                  "0 mouse " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
    std::vector<std::string> args = headlessArgs(kFrames, kSeed);
    for (const std::string& a : {std::string("--input"), (dir / "pointer.input").string(),
                                 std::string("--dump-state"), (dir / "state.json").string()}) {
        args.push_back(a);
    }
    const RunResult result = dir.run(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const Json state = readJson(dir / "state.json");
    // Scrolling towards the right or bottom edge moves the view's origin below zero.
    EXPECT_EQ(state["view"]["x"].number() < 0.0, c.scrollsX);
    EXPECT_EQ(state["view"]["y"].number() < 0.0, c.scrollsY);
}

INSTANTIATE_TEST_SUITE_P(Pointer, EdgeScrolling,
                         testing::Values(PointerCase{630, 240, true, false},   // right margin
                                         PointerCase{320, 470, false, true},   // bottom margin
                                         PointerCase{700, 240, false, false},  // right of it
                                         PointerCase{320, 520, false, false},  // below it
                                         PointerCase{900, 900, false, false}));

}  // namespace
}  // namespace e2e
