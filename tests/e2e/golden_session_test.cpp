// A recorded session against what the game produced for it before its restructuring: the log
// (timestamps aside), the state and mask dumps and the pictures of every 50th frame must come
// out byte for byte the same. The fixtures live in tests/e2e/data; SHELLCAST_UPDATE_GOLDEN=DIR
// writes what this build produces into DIR instead of comparing (to review a deliberate change).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::GameDir;

constexpr int kFrames = 1400;
constexpr int kSeed = 7;
constexpr int kShotEvery = 50;

const fs::path kData = SHELLCAST_E2E_DATA;

// FNV-1a, 64 bits: a short fingerprint of bytes.
uint64_t fingerprint(const uint8_t* bytes, size_t size) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

std::string hex(uint64_t value) {
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

// The log with the two timestamps replaced, one line per line.
std::string normalisedLog(const std::vector<std::string>& lines) {
    const std::regex stamp(R"(\w{3} \w{3} \d{2} \d{2}:\d{2}:\d{2} \d{4})");
    std::string out;
    for (const std::string& line : lines) out += std::regex_replace(line, stamp, "TIME") + "\n";
    return out;
}

// "mask HASH" and "frame N HASH" lines: fingerprints of the mask dump and of the decoded
// pixels of each screenshot.
std::string fingerprints(const GameDir& dir) {
    const std::string mask = testing_support::readFile(dir / "mask.pgm");
    std::string out = "mask " +
                      hex(fingerprint(reinterpret_cast<const uint8_t*>(mask.data()), mask.size())) +
                      "\n";
    for (int frame = 0; frame < kFrames; frame += kShotEvery) {
        const tools::Canvas shot = e2e::readPng(dir / "shots" / e2e::screenshotName(frame));
        const size_t size = static_cast<size_t>(shot.width()) * shot.height() * 4;
        out += "frame " + std::to_string(frame) + " " + hex(fingerprint(shot.bytes(), size)) + "\n";
    }
    return out;
}

TEST(GoldenSession, LogDumpsAndPicturesAreThoseOfTheRecordedRun) {
    GameDir dir;
    std::vector<std::string> args = {"--headless",
                                     "--fixed-frame-time",
                                     "0.02",
                                     "--frames",
                                     std::to_string(kFrames),
                                     "--seed",
                                     std::to_string(kSeed),
                                     "--input",
                                     (kData / "golden_session.input").string(),
                                     "--screenshot-every",
                                     std::to_string(kShotEvery),
                                     (dir / "shots").string(),
                                     "--dump-state",
                                     (dir / "state.json").string(),
                                     "--dump-mask",
                                     (dir / "mask.pgm").string()};
    const e2e::RunResult result = dir.run(args);
    ASSERT_EQ(result.status, 0) << result.err;

    const std::string log = normalisedLog(dir.logLines());
    const std::string state = testing_support::readFile(dir / "state.json");
    const std::string prints = fingerprints(dir);

    if (const char* update = std::getenv("SHELLCAST_UPDATE_GOLDEN")) {
        testing_support::writeFile(fs::path(update) / "golden_session.log", log);
        testing_support::writeFile(fs::path(update) / "golden_session.state.json", state);
        testing_support::writeFile(fs::path(update) / "golden_session.prints", prints);
        GTEST_SKIP() << "golden files written to " << update;
    }
    EXPECT_EQ(log, testing_support::readFile(kData / "golden_session.log"));
    EXPECT_EQ(state, testing_support::readFile(kData / "golden_session.state.json"));
    EXPECT_EQ(prints, testing_support::readFile(kData / "golden_session.prints"));
}

}  // namespace
