// The whole game, headless with a fixed frame time and the default data, for a few thousand
// frames with a shot every second: frames per second, and where each frame's time goes, phase
// by phase. The screen is 640x480 unless a "config.cfg" in the run directory asks for another
// size. The last line is "game-frame WxH: F fps", F from the median frame.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/config_record.h"
#include "game/frame_timing.h"
#include "game/game.h"
#include "game/run_harness.h"
#include "game/run_options.h"

namespace {

namespace fs = std::filesystem;
using shellcast::FramePhase;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Time between the frame's marks, summed per phase, and each drawn frame's whole time.
class PhaseClock final : public shellcast::FrameTimingRecorder {
  public:
    explicit PhaseClock(const shellcast::World& world) : world_(world) {}

    void frameStarted() override {
        // Shells that went up since the last frame (one may be in flight at a time).
        const bool flying = world_.players().shot().active;
        if (flying && !shellFlying_) ++shells_;
        shellFlying_ = flying;
        start_ = last_ = nowNs();
        if (first_ == 0) first_ = start_;
    }
    void phaseDone(FramePhase phase) override {
        const int64_t t = nowNs();
        phaseNs_[static_cast<int>(phase)] += t - last_;
        last_ = t;
        if (phase == FramePhase::Present) {
            frameNs_.push_back(t - start_);
            end_ = t;
        }
    }

    const std::vector<int64_t>& frames() const { return frameNs_; }
    int64_t phaseNs(int phase) const { return phaseNs_[phase]; }
    int64_t loopNs() const { return end_ - first_; }
    int64_t firstFrameAt() const { return first_; }
    int shells() const { return shells_; }

  private:
    const shellcast::World& world_;
    int64_t start_ = 0, last_ = 0, first_ = 0, end_ = 0;
    int64_t phaseNs_[shellcast::kFramePhaseCount] = {};
    std::vector<int64_t> frameNs_;
    bool shellFlying_ = false;
    int shells_ = 0;
};

const char* const kPhaseNames[shellcast::kFramePhaseCount] = {
    "begin scene + clear",
    "input + controls",
    "world step",
    "terrain",
    "players + shell",
    "labels",
    "particles",
    "pointer",
    "text",
    "end scene + present",
};

// A shot every second: "Jogador 01" turns left (onto the hill beside it in the default map),
// raises its aim, then holds Space for 20 to 50 frames (strength 10 to 25) once a second, so
// that short shells cut craters in view and throw particles. The pointer rests in the middle
// (no scrolling).
std::string benchScript(int64_t frames) {
    std::string script =
        "0 mouse 320 240\n0 key down LEFT\n1 key up LEFT\n0 key down UP\n45 key up UP\n";
    for (int64_t second = 1; second * 60 < frames; ++second) {
        const int64_t press = second * 60;
        const int64_t hold = 20 + (second % 4) * 10;
        script += std::to_string(press) + " key down SPACE\n";
        script += std::to_string(press + hold) + " key up SPACE\n";
    }
    return script;
}

double ms(int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    int64_t frames = 3000;
    std::string dataDir;
    CLI::App app{
        "Frame benchmark: the whole game headless (640x480, or the size a config.cfg in the "
        "data directory asks for) with a fixed frame time of 1/60 s, "
        "the default data and a scripted shot every second.\nPrints frames per second and the "
        "time of each phase of a frame; the last line is \"game-frame WxH: F fps\" (the "
        "median frame).",
        "game_frame_bench"};
    app.add_option("--frames", frames, "Frames to run")->check(CLI::Range(60, 1000000));
    app.add_option("--data", dataDir,
                   "Directory holding Data/ (default: this build tree); debug.log is written "
                   "there")
        ->type_name("DIR");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }

    const fs::path script =
        fs::temp_directory_path() / ("game_frame_bench_" + std::to_string(::getpid()) + ".input");
    {
        std::ofstream out(script, std::ios::trunc);
        out << benchScript(frames);
        if (!out) {
            std::fprintf(stderr, "game_frame_bench: cannot write %s\n", script.c_str());
            return 1;
        }
    }
    // The game reads Data/ from, and writes debug.log into, its working directory.
    const std::string runDir = dataDir.empty() ? SHELLCAST_BENCH_RUN_DIR : dataDir;
    if (::chdir(runDir.c_str()) != 0) {
        std::fprintf(stderr, "game_frame_bench: cannot enter %s: %s\n", runDir.c_str(),
                     std::strerror(errno));
        return 2;
    }
    // The screen size the game will get: its own, or what "config.cfg" there asks for.
    kzt::ConfigRecord config{};
    kzt::DisplayRequest screen{false, shellcast::Game::kScreenWidth, shellcast::Game::kScreenHeight,
                               0};
    kzt::readConfigFile(config, screen);

    shellcast::RunOptions options;
    options.headless = true;
    options.fixedFrameTime = 1.0 / 60.0;
    options.frames = frames;
    options.seed = 1;
    options.inputScript = script.string();
    shellcast::RunHarness harness(options);
    std::string error;
    const bool scriptRead = harness.loadInput(&error);
    fs::remove(script);
    if (!scriptRead) {
        std::fprintf(stderr, "game_frame_bench: %s\n", error.c_str());
        return 1;
    }

    shellcast::Game game(harness);
    PhaseClock clock(game.world());
    game.setTimingRecorder(&clock);
    const int64_t started = nowNs();
    game.run();

    std::vector<int64_t> times = clock.frames();
    if (static_cast<int64_t>(times.size()) != frames) {
        std::fprintf(stderr, "game_frame_bench: %zu of %lld frames drawn; see debug.log in %s\n",
                     times.size(), static_cast<long long>(frames), fs::current_path().c_str());
        return 1;
    }
    std::sort(times.begin(), times.end());
    const auto percentile = [&](double p) {
        return times[static_cast<size_t>(p * static_cast<double>(times.size() - 1))];
    };
    int64_t total = 0;
    for (int p = 0; p < shellcast::kFramePhaseCount; ++p) total += clock.phaseNs(p);
    const double n = static_cast<double>(frames);

    std::printf(
        "game-frame bench: %lld frames at %dx%d, fixed frame time 1/60 s, a shot every "
        "second, default data in %s\n",
        static_cast<long long>(frames), screen.width, screen.height, fs::current_path().c_str());
    std::printf("start-up: %.1f ms; shells fired: %d\n", ms(clock.firstFrameAt() - started),
                clock.shells());
    std::printf("whole loop: %.1f frames/s (%.3f s)\n", n / (ms(clock.loopNs()) / 1e3),
                ms(clock.loopNs()) / 1e3);
    std::printf("frame time (ms): median %.3f, mean %.3f, 5%% %.3f, 95%% %.3f, max %.3f\n",
                ms(percentile(0.5)), ms(total) / n, ms(percentile(0.05)), ms(percentile(0.95)),
                ms(times.back()));
    std::printf("%-22s %10s %8s\n", "phase", "mean ms", "share");
    for (int p = 0; p < shellcast::kFramePhaseCount; ++p) {
        std::printf("%-22s %10.4f %7.1f%%\n", kPhaseNames[p], ms(clock.phaseNs(p)) / n,
                    100.0 * static_cast<double>(clock.phaseNs(p)) / static_cast<double>(total));
    }
    std::printf("game-frame %dx%d: %.1f fps\n", screen.width, screen.height,
                1e9 / static_cast<double>(percentile(0.5)));
    return 0;
}
