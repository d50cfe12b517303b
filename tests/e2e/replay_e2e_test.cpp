// Recorded sessions replayed: a run records its input with --record, and the recording alone
// (no --seed, no --fixed-frame-time, no --frames) brings a new run to the same end: the same
// state and mask dumps. In the beta with a scripted session, in a computers-only match, and
// with the real-time clock, whose frame times differ from run to run.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/input/scripted_input.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/test_support.h"

namespace e2e {
namespace {

// Players land, "Jogador 01" drives, aims, charges and fires, the pointer carves a crater.
constexpr const char* kSession =
    "0 mouse 320 240\n"
    "160 key down RIGHT\n"
    "220 key up RIGHT\n"
    "230 key down UP\n"
    "260 key up UP\n"
    "270 key down SPACE\n"
    "370 key up SPACE\n"
    "500 mouse 280 70\n"
    "510 button down 0\n"
    "530 button up 0\n";

// The events of a recording.
std::vector<platform::ScriptEvent> readRecording(const GameDir& dir) {
    std::vector<platform::ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(platform::parseInputScript(testing_support::readFile(dir / "rec.script"),
                                           "rec.script", &events, &error))
        << error;
    return events;
}

// Runs `args` with the session's script, recording it; then replays the recording with only
// `replayArgs`. Both runs dump their state and mask; the test compares them.
void recordThenReplay(GameDir& dir, std::vector<std::string> args,
                      std::vector<std::string> replayArgs) {
    dir.writeFile("session.script", kSession);
    args.insert(args.end(),
                {"--input", (dir / "session.script").string(), "--record",
                 (dir / "rec.script").string(), "--dump-state", (dir / "recorded.json").string(),
                 "--dump-mask", (dir / "recorded.pgm").string()});
    const RunResult recorded = dir.run(args);
    ASSERT_EQ(recorded.status, 0) << recorded.err;

    replayArgs.insert(replayArgs.end(), {"--headless", "--input", (dir / "rec.script").string(),
                                         "--dump-state", (dir / "replayed.json").string(),
                                         "--dump-mask", (dir / "replayed.pgm").string()});
    const RunResult replayed = dir.run(replayArgs);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
}

void expectSameDumps(const GameDir& dir) {
    const std::string state = testing_support::readFile(dir / "recorded.json");
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(testing_support::readFile(dir / "replayed.json"), state);
    const std::string mask = testing_support::readFile(dir / "recorded.pgm");
    ASSERT_FALSE(mask.empty());
    EXPECT_TRUE(testing_support::readFile(dir / "replayed.pgm") == mask)
        << "the replayed mask differs";
}

// Frames of each frame time recorded, and the frames that were recorded.
std::multiset<float> frameTimes(const std::vector<platform::ScriptEvent>& events) {
    std::multiset<float> times;
    for (const auto& event : events) {
        if (event.kind == platform::ScriptEvent::Kind::FrameTime) times.insert(event.seconds);
    }
    return times;
}

TEST(Replay, ARecordedSessionReplaysToTheSameStateAndMask) {
    GameDir dir;
    recordThenReplay(dir, headlessArgs(600, 7), {});
    expectSameDumps(dir);

    const auto events = readRecording(dir);
    EXPECT_EQ(platform::scriptSeed(events), 7);
    const auto times = frameTimes(events);
    EXPECT_EQ(times.size(), 600u);
    EXPECT_EQ(times.count(0.0166667f), 600u);
    // The shot and the pointer carved the ground: the run that was reproduced did something.
    const Pgm mask = readPgm(dir / "replayed.pgm");
    ASSERT_EQ(mask.pixels.size(), defaultMask().size());
    int carved = 0;
    for (size_t i = 0; i < mask.pixels.size(); ++i) {
        if (defaultMask()[i] == 0 && mask.pixels[i] != 0) ++carved;
    }
    EXPECT_GT(carved, 0);
}

TEST(Replay, ARecordedComputersOnlyMatchReplaysToTheSameEnd) {
    GameDir dir;
    std::vector<std::string> args = headlessArgs(1500, 11);
    args.insert(args.end(), {"--match", "--computers-only"});
    recordThenReplay(dir, args, {"--match", "--computers-only"});
    expectSameDumps(dir);
    // The recording says which options its replay needs.
    const std::string recording = testing_support::readFile(dir / "rec.script");
    EXPECT_EQ(recording.substr(0, recording.find('\n')),
              "# shellcast input recording, 1500 frames; replay: shellcast --input FILE --match "
              "--difficulty normal --computers-only");

    // The computers have taken turns and hit one another by then.
    const Json state = readJson(dir / "replayed.json");
    EXPECT_GT(state["match"]["turn"].number(), 1.0);
    double damage = 0.0;
    for (size_t i = 0; i < state["players"].size(); ++i) {
        damage += 1000.0 - state["players"][i]["energy"].number();
    }
    EXPECT_GT(damage, 0.0);
}

TEST(Replay, ARecordingOfTheRealTimeClockReplaysItsFrameTimes) {
    GameDir dir;
    recordThenReplay(dir, {"--headless", "--frames", "400", "--seed", "5"}, {});
    expectSameDumps(dir);

    // The clock gave frames of different lengths, and all of them were written down.
    const auto times = frameTimes(readRecording(dir));
    EXPECT_EQ(times.size(), 400u);
    EXPECT_GT(std::set<float>(times.begin(), times.end()).size(), 1u);
}

TEST(Replay, ABadRecordingStopsTheGameNamingTheLine) {
    GameDir dir;
    dir.writeFile("rec.script", "0 seed 3\n0 dt 0.016\n1 dt -0.016\n");
    const RunResult run = dir.run({"--headless", "--input", (dir / "rec.script").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("rec.script:3: 'dt' takes the frame's duration in seconds, from 0 to "
                           "3600"),
              std::string::npos)
        << run.err;
}

TEST(Replay, ARecordingThatCannotBeWrittenIsReportedWithAFailureStatus) {
    GameDir dir;
    std::vector<std::string> args = headlessArgs(5, 1);
    args.insert(args.end(), {"--record", (dir / "missing" / "rec.script").string()});
    const RunResult run = dir.run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("shellcast: cannot write the recording "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace e2e
