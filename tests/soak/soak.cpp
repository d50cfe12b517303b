// The soak: the real game, headless and drawing every frame, plays a long session from a seeded
// random script. Every kCheckEvery frames (and after the first and the last) it checks that the
// mask agrees with the tiles' pictures, that the players are on the map or out of play and that
// no number is NaN. It reports the resident memory after the first kCheckEvery frames and the
// peak after them, which must differ by less than kMemoryGrowthLimit.
//
//   soak [--frames N] [--seed S] [--data DIR]
//
// Exit status 0 when every check held, 1 when one failed, 2 on bad usage.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/run_harness.h"
#include "tests/soak/soak_checks.h"
#include "tests/soak/soak_script.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kCheckEvery = 10000;
// The resident size is first taken after this many frames (fewer in a shorter run).
constexpr int64_t kMemoryBaselineFrames = 10000;
constexpr int64_t kMemoryGrowthLimit = 1024 * 1024;  // bytes
constexpr double kFrameTime = 0.02;
// The address sanitizer keeps freed memory in quarantine (up to 256 MiB): the resident size
// then grows without a leak, so it is reported but not held to the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryHeldBySanitizer = true;
#else
constexpr bool kMemoryHeldBySanitizer = false;
#endif

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when not found.
int64_t statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1)) * 1024;
    }
    return -1;
}

// Restarts the peak resident size from the current one.
bool resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

double mebibytes(int64_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Runs the checks before the steps that begin frames 1, kCheckEvery + 1, ... (the frame before
// was drawn, so its craters are painted), measures the memory, and counts what failed.
class SoakObserver final : public shellcast::StepObserver {
  public:
    // `baselineFrames`: the frame after which the resident size is taken as the baseline.
    SoakObserver(const shellcast::Game* game, int64_t baselineFrames)
        : game_(game), baselineFrames_(baselineFrames) {}

    void stepTaken(float, const shellcast::Controls&) override {
        ++steps_;
        if (steps_ == 2 || (steps_ - 1) % kCheckEvery == 0) checkNow();
        if (steps_ - 1 == baselineFrames_) takeBaseline();
    }

    // The checks after the last frame.
    void finish() { checkNow(); }

    int64_t failures() const { return failures_; }
    int64_t checks() const { return checks_; }
    int64_t residentAfterFirstChecks() const { return residentAfterFirst_; }
    int64_t startupPeak() const { return startupPeak_; }

  private:
    void checkNow() {
        const shellcast::World& world = game_->world();
        ++checks_;
        for (const auto& problems : {soak::maskMatchesTiles(world),
                                     soak::playersOnTheMapOrOut(world), soak::noNaN(world)}) {
            for (const std::string& problem : problems) {
                ++failures_;
                std::printf("frame %lld: %s\n", static_cast<long long>(steps_ - 1),
                            problem.c_str());
            }
        }
        std::printf("checked after frame %lld: %lld failures so far, resident %.2f MiB\n",
                    static_cast<long long>(steps_ - 1), static_cast<long long>(failures_),
                    mebibytes(statusBytes("VmRSS")));
        std::fflush(stdout);
    }

    void takeBaseline() {
        startupPeak_ = statusBytes("VmHWM");
        residentAfterFirst_ = statusBytes("VmRSS");
        if (!resetPeakResident()) std::printf("the peak resident size cannot be reset\n");
    }

    const shellcast::Game* game_;
    int64_t baselineFrames_;
    int64_t steps_ = 0;
    int64_t checks_ = 0;
    int64_t failures_ = 0;
    int64_t residentAfterFirst_ = -1;
    int64_t startupPeak_ = -1;
};

// What the session did to the world: the ground cut away and the players that left play.
void reportSession(const shellcast::World& world) {
    int64_t free = 0;
    const uint8_t* mask = world.battlefield().mask();
    for (int32_t i = 0; i < shellcast::Battlefield::kMaskSize; ++i) free += mask[i];
    int32_t outOfPlay = 0;
    for (const shellcast::Player& p : world.players().players()) outOfPlay += p.outOfPlay ? 1 : 0;
    std::printf("at the end: %.1f %% of the map free, %d of %d players out of play\n",
                100.0 * static_cast<double>(free) / shellcast::Battlefield::kMaskSize, outOfPlay,
                world.players().count());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plays a long random session of the game headless and checks it."};
    int64_t frames = 1000000;
    uint32_t seed = 1;
    std::string data = SHELLCAST_DATA_DIR;
    app.add_option("--frames", frames, "frames to play")
        ->check(CLI::Range(int64_t{1}, int64_t{1} << 40));
    app.add_option("--seed", seed, "seed of the script and of the game");
    app.add_option("--data", data, "directory holding gfx.kpf and Mapas/")
        ->check(CLI::ExistingDirectory);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    testing_support::TempDir dir;
    fs::create_directories(dir.path() / "Data" / "Mapas");
    fs::copy_file(fs::path(data) / "gfx.kpf", dir.path() / "Data" / "gfx.kpf");
    fs::copy_file(fs::path(data) / "Mapas" / "Mapa Teste.map",
                  dir.path() / "Data" / "Mapas" / "Mapa Teste.map");
    const fs::path script = dir.path() / "soak.input";
    std::ofstream(script) << soak::randomScript(frames, seed);

    shellcast::RunOptions options;
    options.headless = true;
    options.fixedFrameTime = kFrameTime;
    options.frames = frames;
    options.seed = seed;
    options.inputScript = script.string();
    shellcast::RunHarness harness(options);
    std::string error;
    if (!harness.loadInput(&error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 1;
    }
    const int64_t baselineFrames = std::min(kMemoryBaselineFrames, frames / 2);
    const auto started = std::chrono::steady_clock::now();
    int64_t failures = 0, checks = 0, baseline = -1, startupPeak = -1;
    {
        const testing_support::ScopedWorkingDirectory inDir(dir.path());
        auto game = std::make_unique<shellcast::Game>(harness);
        SoakObserver observer(game.get(), baselineFrames);
        game->setStepObserver(&observer);
        if (game->run() != 0) {
            std::printf("the game ended with a failure\n");
            return 1;
        }
        observer.finish();
        failures = observer.failures();
        checks = observer.checks();
        baseline = observer.residentAfterFirstChecks();
        startupPeak = observer.startupPeak();
        reportSession(game->world());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const int64_t peak = statusBytes("VmHWM");
    std::printf("frames %lld, seed %u, %.1f s, checks %lld, failures %lld\n",
                static_cast<long long>(frames), seed, seconds, static_cast<long long>(checks),
                static_cast<long long>(failures));
    int status = failures == 0 ? 0 : 1;
    const int64_t growth = peak - baseline;
    std::printf(
        "resident after %lld frames %.2f MiB (peak until then %.2f MiB); peak after "
        "them %.2f MiB; growth %.3f MiB (limit %.0f MiB)\n",
        static_cast<long long>(baselineFrames), mebibytes(baseline), mebibytes(startupPeak),
        mebibytes(peak), mebibytes(growth), mebibytes(kMemoryGrowthLimit));
    if (baseline < 0 || (growth >= kMemoryGrowthLimit && !kMemoryHeldBySanitizer)) status = 1;
    std::printf("%s\n", status == 0 ? "soak held" : "soak FAILED");
    return status;
}
