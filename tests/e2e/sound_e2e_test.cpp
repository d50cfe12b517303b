// Sound and the screen's shake, end to end: what a scripted shot is heard as (the sound log),
// that muting and the shake change nothing simulated, what SDL's disk audio driver receives,
// and silent runs with a warning when sounds are missing or broken.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/test_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kSeed = 2;
constexpr int kChargeFrom = 300;  // every player has landed by then

// One line of the sound log.
struct Heard {
    int frame = 0;
    std::string name;
    double volume = 0, pan = 0;
};

std::vector<Heard> readSoundLog(const fs::path& path) {
    std::vector<Heard> heard;
    std::istringstream in(testing_support::readFile(path));
    Heard h;
    while (in >> h.frame >> h.name >> h.volume >> h.pan) heard.push_back(h);
    return heard;
}

// Sets an environment variable for the lifetime of the object (the game inherits it).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) old_ = std::make_unique<std::string>(old);
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::unique_ptr<std::string> old_;
};

// "Jogador 01" charges from kChargeFrom for `chargeFrames` frames and fires.
std::string shotScript(int chargeFrames) {
    char text[128];
    std::snprintf(text, sizeof text, "0 mouse 320 240\n%d key down SPACE\n%d key up SPACE\n",
                  kChargeFrom, kChargeFrom + chargeFrames);
    return text;
}

struct ShotRun {
    std::unique_ptr<GameDir> dir;
    RunResult result;
    std::vector<Heard> heard;
    Json state;
};

// Runs `script` for `frames` frames with the sound log and both dumps, plus `extra` options.
// `more` gives options that name files in the run's directory.
std::unique_ptr<ShotRun> runShot(
    const std::string& script, int frames, const std::vector<std::string>& extra = {},
    const std::function<void(GameDir&)>& prepare = nullptr,
    const std::function<std::vector<std::string>(const GameDir&)>& more = nullptr) {
    auto run = std::make_unique<ShotRun>();
    run->dir = std::make_unique<GameDir>();
    GameDir& dir = *run->dir;
    if (prepare) prepare(dir);
    dir.writeFile("shot.input", script);
    std::vector<std::string> args = headlessArgs(frames, kSeed);
    for (const std::string& a :
         {std::string("--input"), (dir / "shot.input").string(), std::string("--dump-sounds"),
          (dir / "sounds.log").string(), std::string("--dump-state"), (dir / "state.json").string(),
          std::string("--dump-mask"), (dir / "mask.pgm").string()}) {
        args.push_back(a);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    if (more) {
        const std::vector<std::string> named = more(dir);
        args.insert(args.end(), named.begin(), named.end());
    }
    run->result = dir.run(args);
    EXPECT_EQ(run->result.status, 0) << run->result.err;
    run->heard = readSoundLog(dir / "sounds.log");
    if (run->result.status == 0) run->state = readJson(dir / "state.json");
    return run;
}

// Index of the first line called `name` from `from` on; -1 when none.
int findHeard(const std::vector<Heard>& heard, const std::string& name, size_t from = 0) {
    for (size_t i = from; i < heard.size(); ++i) {
        if (heard[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int countHeard(const std::vector<Heard>& heard, const std::string& name) {
    int n = 0;
    for (const Heard& h : heard) n += h.name == name;
    return n;
}

// The two shots of the tests: a weak one lands left of the screen's centre, a strong one right.
struct ShotCase {
    const char* what;
    int chargeFrames;
    int frames;
};
const ShotCase kShortShot{"weak shot", 40, 420};
const ShotCase kLongShot{"strong shot", 110, 480};

const ShotRun& heardRun(const ShotCase& c) {
    static std::map<int, std::unique_ptr<ShotRun>> runs;
    auto& run = runs[c.chargeFrames];
    if (!run) {
        ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        run = runShot(shotScript(c.chargeFrames), c.frames);
    }
    return *run;
}

}  // namespace

TEST(SoundE2e, AScriptedShotIsHeardInOrderAndFromWhereItLands) {
    for (const ShotCase& c : {kShortShot, kLongShot}) {
        const ShotRun& run = heardRun(c);
        ASSERT_EQ(run.result.status, 0) << c.what;
        const std::vector<Heard>& heard = run.heard;
        const int shot = findHeard(heard, "shot");
        ASSERT_GE(shot, 0) << c.what;
        const int flight = findHeard(heard, "flight", static_cast<size_t>(shot));
        const int explosion = findHeard(heard, "explosion", static_cast<size_t>(shot));
        ASSERT_GE(flight, 0) << c.what;
        ASSERT_GE(explosion, 0) << c.what;
        EXPECT_LT(shot, flight) << c.what;
        EXPECT_LT(flight, explosion) << c.what;
        // The shot goes in the frame Space is released, the whistle with it, once.
        EXPECT_EQ(heard[shot].frame, kChargeFrom + c.chargeFrames) << c.what;
        EXPECT_EQ(heard[flight].frame, heard[shot].frame) << c.what;
        EXPECT_EQ(countHeard(heard, "flight"), 1) << c.what;
        EXPECT_EQ(countHeard(heard, "explosion"), 1) << c.what;
        EXPECT_GT(heard[explosion].frame, heard[shot].frame) << c.what;

        // The view stays at the map's corner: the pan follows the impact's offset from the
        // screen's centre. On screen the blast is placed at full volume; the limiter may turn
        // it down while the shot's thump still sounds, but not to a whisper.
        ASSERT_EQ(run.state["view"]["x"].number(), 0.0);
        const double impactX = run.state["shot"]["x"].number();
        const double offset = (impactX - kScreenWidth / 2.0) / (kScreenWidth / 2.0);
        EXPECT_NEAR(heard[explosion].pan, 0.7 * offset, 0.01) << c.what << " at " << impactX;
        EXPECT_GE(heard[explosion].volume, 0.5) << c.what;
        EXPECT_LE(heard[explosion].volume, 1.0) << c.what;
    }
    EXPECT_LT(heardRun(kShortShot).heard[findHeard(heardRun(kShortShot).heard, "explosion")].pan,
              0.0);
    EXPECT_GT(heardRun(kLongShot).heard[findHeard(heardRun(kLongShot).heard, "explosion")].pan,
              0.0);
}

TEST(SoundE2e, TheExplosionIsHeardInTheFrameTheShellHits) {
    const ShotRun& heard = heardRun(kShortShot);
    const int explosion = findHeard(heard.heard, "explosion");
    ASSERT_GE(explosion, 0);
    const int frame = heard.heard[explosion].frame;
    // Frames 0 to frame - 1 leave the shell flying; one frame more and it has hit.
    const auto before = runShot(shotScript(kShortShot.chargeFrames), frame, {"--mute"});
    const auto after = runShot(shotScript(kShortShot.chargeFrames), frame + 1, {"--mute"});
    EXPECT_EQ(before->state["shot"]["active"].number(), 1.0);
    EXPECT_EQ(after->state["shot"]["active"].number(), 0.0);
}

TEST(SoundE2e, MutedAndShakeFreeRunsSimulateAndLogTheSame) {
    const ShotRun& heard = heardRun(kShortShot);
    ASSERT_EQ(heard.result.status, 0);
    const int explosion = findHeard(heard.heard, "explosion");
    ASSERT_GE(explosion, 0);
    // The picture just after the blast, with the shake and without.
    const std::string justAfter = std::to_string(heard.heard[explosion].frame + 1);
    const auto pictureAt = [&](const GameDir& dir) {
        return std::vector<std::string>{"--screenshot-at", justAfter, (dir / "after.png").string()};
    };
    std::unique_ptr<ShotRun> shaken, quiet;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        shaken =
            runShot(shotScript(kShortShot.chargeFrames), kShortShot.frames, {}, nullptr, pictureAt);
    }
    quiet = runShot(shotScript(kShortShot.chargeFrames), kShortShot.frames,
                    {"--mute", "--no-shake"}, nullptr, pictureAt);
    ASSERT_EQ(shaken->result.status, 0);
    ASSERT_EQ(quiet->result.status, 0);
    for (const ShotRun* run : {shaken.get(), quiet.get()}) {
        for (const char* file : {"sounds.log", "state.json", "mask.pgm"}) {
            EXPECT_TRUE(testing_support::readFile(*run->dir / file) ==
                        testing_support::readFile(*heard.dir / file))
                << file;
        }
    }
    // The shake is there to be seen.
    const std::string withShake = testing_support::readFile(*shaken->dir / "after.png");
    ASSERT_FALSE(withShake.empty());
    EXPECT_FALSE(withShake == testing_support::readFile(*quiet->dir / "after.png"));
}

TEST(SoundE2e, TheDiskDriverHearsNothingBeforeTheShotAndTheShotAfter) {
    // Only the shot's sounds: landings and the charge are missing (and named in warnings).
    std::vector<tools::PackageMember> shotOnly;
    for (const auto& m : defaultSfxMembers()) {
        if (m.name.rfind("shot", 0) == 0 || m.name == "flight.wav" || m.name == "explosion.wav") {
            shotOnly.push_back(m);
        }
    }
    const auto keepShotOnly = [&](GameDir& dir) { dir.writeSfx(shotOnly); };
    testing_support::TempDir audio;
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const auto readSamples = [](const fs::path& path) {
        const std::string raw = testing_support::readFile(path);
        std::vector<int16_t> samples(raw.size() / 2);
        if (!samples.empty()) std::memcpy(samples.data(), raw.data(), samples.size() * 2);
        return samples;
    };

    {
        ScopedEnv file("SDL_DISKAUDIOFILE", (audio / "heard.raw").string());
        const auto run =
            runShot(shotScript(kShortShot.chargeFrames), kShortShot.frames + 60, {}, keepShotOnly);
        ASSERT_EQ(run->result.status, 0);
        EXPECT_NE(run->result.err.find("landing.wav"), std::string::npos) << run->result.err;
        const std::vector<int16_t> samples = readSamples(audio / "heard.raw");
        ASSERT_FALSE(samples.empty());
        size_t firstSound = 0;
        while (firstSound < samples.size() && samples[firstSound] == 0) ++firstSound;
        ASSERT_LT(firstSound, samples.size()) << "nothing was heard";
        EXPECT_GT(firstSound, 0u) << "sound before the shot";
        int16_t loudest = 0;
        for (size_t i = firstSound; i < samples.size(); ++i) {
            loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(samples[i])));
        }
        EXPECT_GT(loudest, 1000);
        EXPECT_LT(loudest, 32767) << "the mix reached full scale";
    }
    {
        // Muted from the start: the headless run opens no device, and nothing is written.
        ScopedEnv file("SDL_DISKAUDIOFILE", (audio / "muted.raw").string());
        const auto run = runShot(shotScript(kShortShot.chargeFrames), kShortShot.frames, {"--mute"},
                                 keepShotOnly);
        ASSERT_EQ(run->result.status, 0);
        for (int16_t s : readSamples(audio / "muted.raw")) ASSERT_EQ(s, 0);
        EXPECT_GE(findHeard(run->heard, "explosion"), 0);
    }
}

TEST(SoundE2e, MissingOrBrokenSoundsPlaySilentlyWithAWarningNamingThem) {
    struct Case {
        const char* what;
        std::function<void(GameDir&)> prepare;
        std::vector<std::string> named, notNamed;
    };
    std::vector<tools::PackageMember> broken = withoutMember(defaultSfxMembers(), "explosion.wav");
    broken.push_back({"explosion.wav", "RIFF\x10\0\0\0WAVEnot really"});
    const std::vector<Case> cases = {
        {"no sfx.kpf",
         [](GameDir& dir) { dir.removeSfx(); },
         {"sfx.kpf", "shot1.wav", "explosion.wav", "flight.wav"},
         {}},
        {"a broken member",
         [&](GameDir& dir) { dir.writeSfx(broken); },
         {"explosion.wav"},
         {"shot1.wav", "flight.wav"}},
    };
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    for (const Case& c : cases) {
        const auto run =
            runShot(shotScript(kShortShot.chargeFrames), kShortShot.frames, {}, c.prepare);
        EXPECT_EQ(run->result.status, 0) << c.what;
        for (const std::string& name : c.named) {
            EXPECT_NE(run->result.err.find(name), std::string::npos)
                << c.what << ": " << name << " not named in\n"
                << run->result.err;
        }
        for (const std::string& name : c.notNamed) {
            EXPECT_EQ(run->result.err.find(name), std::string::npos) << c.what << ": " << name;
        }
        // The game went on: the shot was fired and hit as it does with every sound.
        EXPECT_GE(findHeard(run->heard, "explosion"), 0) << c.what;
        EXPECT_EQ(run->state["shot"]["active"].number(), 0.0) << c.what;
    }
}

}  // namespace e2e
