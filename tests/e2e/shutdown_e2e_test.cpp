// The game's end: an interrupt or a termination request shuts it down as Escape does, and
// output files that cannot be written are told and leave nothing half-written behind.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char* const kClosingStamp =
    ">  Debug\\.log encerrado em: (Mon|Tue|Wed|Thu|Fri|Sat|Sun) "
    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{2} \\d{2}:\\d{2}:\\d{2} \\d{4}\\.";

void expectClosed(const std::vector<std::string>& log) {
    ASSERT_GE(log.size(), 2u);
    EXPECT_TRUE(std::regex_match(log[log.size() - 2], std::regex(kClosingStamp)))
        << log[log.size() - 2];
    EXPECT_EQ(log.back(), "> " + std::string(50, '='));
}

std::vector<std::string> withArgs(std::vector<std::string> args,
                                  const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The names in `dir` other than `keep`: what a failed write left behind.
std::vector<std::string> leftovers(const fs::path& dir, const std::vector<std::string>& keep) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) names.push_back(name);
    }
    return names;
}

// ---- signals ----

TEST(QuitSignal, EndsTheRunAsEscapeDoes) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        GameDir dir;
        // Far more frames than the test waits for: only the signal ends this run.
        const std::vector<std::string> args =
            withArgs(headlessArgs(100000000, 1),
                     {"--screenshot-every", "10", (dir / "shots").string(), "--dump-state",
                      (dir / "state.json").string(), "--dump-mask", (dir / "mask.pgm").string()});
        // Sent once frames are running: the tenth frame's screenshot is there.
        const SignalWhen when{signal,
                              [&] { return fs::exists(dir / "shots" / screenshotName(10)); }};
        const RunResult r = dir.run(args, &when);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> log = dir.logLines();
        EXPECT_EQ(findInOrder(log, {"> Mapa \\[Mapa Teste\\.map\\] carregado com sucesso\\.",
                                    "> Menor taxa de framerate\\.\\.: \\d+ fps\\.",
                                    "> Maior taxa de framerate\\.\\.: \\d+ fps\\."}),
                  "");
        expectClosed(log);
        const Json state = readJson(dir / "state.json");
        EXPECT_EQ(state["players"].size(), 9u);
        const Pgm mask = readPgm(dir / "mask.pgm");
        EXPECT_EQ(mask.width, kMapWidth);
        EXPECT_EQ(mask.height, kMapHeight);
    }
}

// ---- output files ----

// Runs the game with the size of every file it writes limited to `blocks` blocks of the
// shell's `ulimit -f` (512 or 1024 bytes): writes beyond fail with EFBIG, as on a full disk,
// whoever runs the test (a read-only directory would not stop root). SIGXFSZ is ignored, so
// the failing write returns its error instead of ending the process.
RunResult runWithFileSizeLimit(const GameDir& dir, int blocks,
                               const std::vector<std::string>& args) {
    std::vector<std::string> all{
        "-c", "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\"",
        SHELLCAST_PATH, "--data", dir.path().string()};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/bin/sh", all, 300);
}

// 32 blocks hold the log and the state dump, not a screenshot (over 200 KB) nor the mask
// (983,056 bytes).
constexpr int kSmallFileLimit = 32;

TEST(OutputFile, DumpThatCannotBeWrittenIsToldAndLeavesTheOldFile) {
    GameDir dir;
    dir.writeFile("mask.pgm", "the mask of an earlier run");
    const RunResult r = runWithFileSizeLimit(
        dir, kSmallFileLimit,
        withArgs(headlessArgs(3, 1), {"--dump-mask", (dir / "mask.pgm").string(), "--dump-state",
                                      (dir / "state.json").string()}));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "shellcast: cannot write the mask dump " + (dir / "mask.pgm").string() +
                         ": write failed: File too large\n");
    EXPECT_EQ(testing_support::readFile(dir / "mask.pgm"), "the mask of an earlier run");
    // The dump that fits is written whole.
    EXPECT_EQ(readJson(dir / "state.json")["players"].size(), 9u);
    expectClosed(dir.logLines());
    EXPECT_EQ(leftovers(dir.path(), {"Data", "debug.log", "mask.pgm", "state.json"}),
              std::vector<std::string>{});
}

TEST(OutputFile, ScreenshotSeriesStopsAtItsFirstFailureAndIsToldOnce) {
    GameDir dir;
    const RunResult r = runWithFileSizeLimit(
        dir, kSmallFileLimit,
        withArgs(headlessArgs(5, 1), {"--screenshot-every", "1", (dir / "shots").string(),
                                      "--screenshot-at", "3", (dir / "at.png").string()}));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string series = "shellcast: cannot write the screenshot " +
                               (dir / "shots" / screenshotName(0)).string() +
                               ": write failed: File too large\n";
    const std::string single = "shellcast: cannot write the screenshot " +
                               (dir / "at.png").string() + ": write failed: File too large\n";
    EXPECT_EQ(r.err, series + single);
    EXPECT_TRUE(fs::is_empty(dir / "shots"));
    EXPECT_FALSE(fs::exists(dir / "at.png"));
    expectClosed(dir.logLines());
}

TEST(OutputFile, LogThatCannotBeWrittenIsToldOnceAndTheGamePlaysOn) {
    GameDir dir;
    // One block: the log's banner already does not fit.
    const RunResult r = runWithFileSizeLimit(dir, 1, headlessArgs(3, 1));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "debug.log: cannot write: File too large; going on without the log\n");
}

}  // namespace
}  // namespace e2e
