// Computers-only matches on the default map: seeds 1 to 20 per difficulty, 1/60 s steps,
// simulated by the world and the match rules alone (the game's step without its drawing).
// Reports the simulated frames per CPU-second, the computers' decision time per turn, the
// turns per match and the share of computer shots that damaged an opponent. The last line is
// "match: F fps, decision median M us, worst W us, turns T" for normal difficulty.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/package_file.h"
#include "game/match.h"
#include "game/world.h"
#include "platform/clock/clock.h"

namespace {

// Plays computers-only matches on the map's collision mask and gathers their statistics per
// difficulty. playMatch builds a fresh World on the mask with one seed, then advances the world
// and the Match by fixed steps until the result has stood for kResultSeconds or the turn passes
// kTurnLimit, and copies the match's counters into a MatchResult. main reads the mask out of the
// map package once, then runs seeds 1 to N for Easy, Hard and Normal in that order, printing two
// lines per difficulty. Because Normal runs last, its line is also the closing line.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kResultSeconds = 3.0f;  // a headless match ends this long after its result
constexpr int32_t kTurnLimit = 400;     // a match still going after this many turns is cut
// A match counts as within the goal only if it finished and took at most this many turns.
constexpr int32_t kTurnGoal = 60;

// Thread CPU time, so the fps figure leaves out time this thread spent not running.
double cpuSeconds() {
    return static_cast<double>(platform::threadCpuNanoseconds()) / 1e9;
}

struct MatchResult {
    int32_t turns = 0;
    int64_t frames = 0;
    bool finished = false;
    std::vector<int64_t> decisions;
    int32_t shots = 0;
    int32_t hits = 0;
};

MatchResult playMatch(const std::vector<uint8_t>& mask, uint32_t seed,
                      shellcast::Difficulty difficulty) {
    shellcast::World world;
    world.battlefield().init(640, 480, nullptr);
    world.battlefield().useMask(mask.data(), static_cast<int32_t>(mask.size()));
    world.random().reseed(seed);
    world.addRoster();
    shellcast::Match match(world, {difficulty, 1, true});
    match.begin();
    MatchResult result;
    // The loop stops at turn 401, or once over() holds and secondsSinceResult() reaches 3 s. So
    // finished is false only for a match cut off by the turn limit.
    while (match.turn() <= kTurnLimit &&
           !(match.over() && match.secondsSinceResult() >= kResultSeconds)) {
        world.step(kStep, match.controlsFor({}, kStep));
        match.afterStep(kStep);
        ++result.frames;
    }
    result.turns = match.turn();
    result.finished = match.over();
    result.decisions = match.decisionTimes();
    result.shots = match.computerShots();
    result.hits = match.computerHits();
    return result;
}

template <typename T>
T median(std::vector<T> values) {
    // This gives 0 for a difficulty with no recorded decision times.
    if (values.empty()) return T{};
    std::sort(values.begin(), values.end());
    // For an even count this is the upper middle value: 20 matches give index 10, the eleventh
    // smallest.
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int32_t matches = 20;
    std::string data = SHELLCAST_BENCH_RUN_DIR;
    CLI::App app{"Match benchmark: computers-only matches, seeds 1 to N, per difficulty.",
                 "match_bench"};
    app.add_option("--matches", matches, "Matches per difficulty")->check(CLI::Range(1, 1000));
    app.add_option("--data", data, "Directory holding Data/ (default: this build tree)");
    CLI11_PARSE(app, argc, argv);

    kzt::PackageFile package;
    const std::string directory = data + "/Data/Mapas/";
    if (!package.open("Mapa Teste.map", directory.c_str())) {
        std::fprintf(stderr, "match_bench: cannot read %sMapa Teste.map\n", directory.c_str());
        return 1;
    }
    const int32_t index = package.findIndex("mask.raw", false);
    // The size is 0 when the entry is missing; the index check below then rejects the map.
    std::vector<uint8_t> mask(static_cast<size_t>(index >= 0 ? package.entry(index).size : 0));
    uint8_t* buffer = mask.data();
    // A read shorter or longer than the entry's size is treated as no mask.
    if (index < 0 || package.readData(index, &buffer, false) != static_cast<int32_t>(mask.size())) {
        std::fprintf(stderr, "match_bench: the map has no readable mask\n");
        return 1;
    }

    std::printf(
        "match bench: %d computers-only matches per difficulty, 1/60 s steps, world "
        "and rules only (no drawing); fps are steps per CPU-second of this thread\n",
        matches);
    std::string lastLine;
    for (const shellcast::Difficulty difficulty :
         {shellcast::Difficulty::Easy, shellcast::Difficulty::Hard,
          shellcast::Difficulty::Normal}) {
        std::vector<int32_t> turns;
        std::vector<int64_t> decisions;
        int64_t frames = 0;
        int32_t shots = 0, hits = 0, withinGoal = 0, finished = 0;
        // The timer covers every match of this difficulty, including World and Match set-up, not
        // only the steps.
        const double started = cpuSeconds();
        for (int32_t seed = 1; seed <= matches; ++seed) {
            const MatchResult r = playMatch(mask, static_cast<uint32_t>(seed), difficulty);
            turns.push_back(r.turns);
            decisions.insert(decisions.end(), r.decisions.begin(), r.decisions.end());
            frames += r.frames;
            shots += r.shots;
            hits += r.hits;
            finished += r.finished ? 1 : 0;
            withinGoal += r.finished && r.turns <= kTurnGoal ? 1 : 0;
        }
        // Example: 20 matches of 30,000 steps in 4 CPU-seconds give 150,000 fps.
        const double fps = static_cast<double>(frames) / (cpuSeconds() - started);
        const int64_t worst =
            decisions.empty() ? 0 : *std::max_element(decisions.begin(), decisions.end());
        std::printf(
            "%-6s: %d of %d matches ended, %d within %d turns; turns median %d; computer "
            "shots %d, %.1f %% did damage\n",
            shellcast::difficultyName(difficulty), finished, matches, withinGoal, kTurnGoal,
            median(turns), shots, shots > 0 ? 100.0 * hits / shots : 0.0);
        // snprintf cuts the line at 159 characters rather than overrunning the buffer.
        char line[160];
        std::snprintf(line, sizeof line,
                      "match: %.0f fps, decision median %lld us, worst %lld us, turns %d", fps,
                      static_cast<long long>(median(decisions)), static_cast<long long>(worst),
                      median(turns));
        std::printf("%-6s: %s\n", shellcast::difficultyName(difficulty), line);
        // Overwritten each pass, so after the loop it holds Normal's line.
        lastLine = line;
    }
    std::printf("%s\n", lastLine.c_str());
    return 0;
}
