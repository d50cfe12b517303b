// The game binary with the options of the player's display and data: the pointer mapped
// through the bars of a scaled window, F12's screenshots, and the other maps (loaded, and
// played: falling off the islands).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using e2e::GameDir;
using e2e::headlessArgs;
using e2e::RunResult;

namespace {

constexpr int kFrames = 24;
constexpr int kSeed = 3;

// Runs the game in `dir` with `args` and the environment changed by `environment` (words for
// env(1): NAME=VALUE sets, "-u" NAME unsets); this test's own environment stays as it is.
RunResult runWithEnvironment(const GameDir& dir, const std::vector<std::string>& environment,
                             const std::vector<std::string>& args) {
    std::vector<std::string> all = environment;
    all.push_back(SHELLCAST_PATH);
    all.push_back("--data");
    all.push_back(dir.path().string());
    all.insert(all.end(), args.begin(), args.end());
    return e2e::runProgram("/usr/bin/env", all, 300);
}

// Runs `script` headless with `extra` options and returns the collision mask at exit.
e2e::Pgm maskAfter(const std::string& script, const std::vector<std::string>& extra) {
    GameDir dir;
    dir.writeFile("click.input", script);
    std::vector<std::string> args = headlessArgs(kFrames, kSeed);
    for (const std::string& a : {std::string("--input"), (dir / "click.input").string(),
                                 std::string("--dump-mask"), (dir / "mask.pgm").string()}) {
        args.push_back(a);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult r = dir.run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return e2e::readPgm(dir / "mask.pgm");
}

// A click held for a few frames at window point (x, y).
std::string clickAt(int x, int y) {
    return "0 mouse " + std::to_string(x) + " " + std::to_string(y) +
           "\n4 button down 0\n8 button up 0\n";
}

TEST(ScaledWindow, AClickCarvesUnderThePointerThroughTheBarsAtAnyWindowSize) {
    // Map point (560, 420) is ground; the view stays at (0, 0), so it is the client point too.
    constexpr int kX = 560, kY = 420;
    const e2e::Pgm untouched = maskAfter("", {});
    ASSERT_EQ(untouched.width, e2e::kMapWidth);
    ASSERT_EQ(untouched.at(kX, kY), 0) << "the test point is not ground";
    const e2e::Pgm direct = maskAfter(clickAt(kX, kY), {});
    ASSERT_EQ(direct.width, e2e::kMapWidth);
    // The crater is centred on the point: free at the point and 25 pixels around it.
    EXPECT_NE(direct.at(kX, kY), 0);
    for (const auto& [dx, dy] : {std::pair{25, 0}, {-25, 0}, {0, 25}}) {
        EXPECT_NE(direct.at(kX + dx, kY + dy), 0) << dx << "," << dy;
    }

    // The same map point given in the pixels of larger windows, through their bars: the
    // masks come out identical.
    struct Case {
        const char* what;
        std::vector<std::string> options;
        int windowX, windowY;
    };
    const Case cases[] = {
        // 1920x1080, integer: the picture is 1280x960 at (320, 60), scale 2.
        {"integer 1920x1080",
         {"--window", "1920x1080", "--scale", "integer"},
         320 + 2 * kX,
         60 + 2 * kY},
        // 1000x500, linear: 666x500 at (167, 0); the pixel is the one whose block holds the point.
        {"linear 1000x500", {"--window", "1000x500", "--scale", "linear"}, 750, 438},
        // 640x800, nearest: 640x480 at (0, 160), scale 1.
        {"nearest 640x800", {"--window", "640x800", "--scale", "nearest"}, kX, 160 + kY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const e2e::Pgm scaled = maskAfter(clickAt(c.windowX, c.windowY), c.options);
        ASSERT_EQ(scaled.width, e2e::kMapWidth);
        EXPECT_TRUE(scaled.pixels == direct.pixels) << "the crater is elsewhere";
    }
    // A point on a bar is off the picture: nothing is carved there.
    const e2e::Pgm onBar = maskAfter(clickAt(100, 500), {"--window", "1920x1080"});
    EXPECT_TRUE(onBar.pixels == untouched.pixels);
}

bool samePicture(const tools::Canvas& a, const tools::Canvas& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.bytes(), a.bytes() + static_cast<size_t>(a.width()) * a.height() * 4,
                      b.bytes());
}

// The files of a directory.
std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) files.push_back(entry.path());
    return files;
}

TEST(Screenshots, F12SavesTheFramesPictureInThePicturesDirectoryAndTheLogSaysWhere) {
    testing_support::TempDir home;
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        fs::path expectedDir;
    };
    const std::string homeIs = "HOME=" + home.path().string();
    const Case cases[] = {
        {"from HOME", {"-u", "XDG_PICTURES_DIR", homeIs}, home / "Pictures" / "shellcast"},
        {"from XDG_PICTURES_DIR",
         {homeIs, "XDG_PICTURES_DIR=" + (home / "Bilder").string()},
         home / "Bilder" / "shellcast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        // F12 pressed at frame 10 and again at frame 14.
        dir.writeFile("shot.input",
                      "10 key down F12\n11 key up F12\n14 key down F12\n15 key up F12\n");
        std::vector<std::string> args = headlessArgs(kFrames, kSeed);
        for (const std::string& a :
             {std::string("--input"), (dir / "shot.input").string(),
              std::string("--screenshot-every"), std::string("1"), (dir / "frames").string()}) {
            args.push_back(a);
        }
        const RunResult r = runWithEnvironment(dir, c.environment, args);
        ASSERT_EQ(r.status, 0) << r.err;

        // Two PNG files and nothing else (no temporary file left behind).
        const std::vector<fs::path> files = filesIn(c.expectedDir);
        ASSERT_EQ(files.size(), 2u);
        std::vector<std::string> logged;
        for (const fs::path& file : files) {
            EXPECT_EQ(file.extension(), ".png") << file;
            EXPECT_EQ(file.filename().string().rfind("shellcast-", 0), 0u) << file;
            EXPECT_TRUE(e2e::hasLine(dir.logLines(), "> Captura de tela salva em " +
                                                         e2e::literal(file.string()) + "\\."))
                << file;
        }
        // Each is the picture of the frame it was asked in, pixel for pixel.
        // In the order the log names them: within one second the second shot is "...-2.png",
        // which sorts before the first one's name.
        const std::vector<std::string> log = dir.logLines();
        const auto loggedAt = [&](const fs::path& file) {
            return std::find_if(log.begin(), log.end(),
                                [&](const std::string& line) {
                                    return line.find(file.string()) != std::string::npos;
                                }) -
                   log.begin();
        };
        const bool inOrder = loggedAt(files[0]) < loggedAt(files[1]);
        const fs::path first = inOrder ? files[0] : files[1];
        const fs::path second = inOrder ? files[1] : files[0];
        const tools::Canvas shot10 = e2e::readPng(first);
        ASSERT_EQ(shot10.width(), e2e::kScreenWidth);
        ASSERT_EQ(shot10.height(), e2e::kScreenHeight);
        const tools::Canvas frame10 = e2e::readPng(dir / "frames" / e2e::screenshotName(10));
        const tools::Canvas frame14 = e2e::readPng(dir / "frames" / e2e::screenshotName(14));
        EXPECT_TRUE(samePicture(shot10, frame10));
        EXPECT_FALSE(samePicture(shot10, frame14)) << "the players fall: frames differ";
        EXPECT_TRUE(samePicture(e2e::readPng(second), frame14));
    }
}

TEST(Screenshots, WithoutAPicturesDirectoryTheLogWarnsAndTheGameGoesOn) {
    GameDir dir;
    dir.writeFile("shot.input", "3 key down F12\n4 key up F12\n");
    std::vector<std::string> args = headlessArgs(8, kSeed);
    args.push_back("--input");
    args.push_back((dir / "shot.input").string());
    const RunResult r = runWithEnvironment(dir, {"-u", "HOME", "-u", "XDG_PICTURES_DIR"}, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(e2e::hasLine(dir.logLines(),
                             ">WARNING: Não foi possível salvar a captura de tela: no pictures "
                             "directory.*"));
}

TEST(Maps, MapOptionLoadsTheNamedMapAndAMissingOneStopsTheStartUp) {
    const fs::path mapDir = fs::path(SHELLCAST_DATA_DIR) / "Mapas";
    for (const char* name : {"Ilhas", "Caverna"}) {
        SCOPED_TRACE(name);
        GameDir dir;
        dir.writeFile("Data/Mapas/" + std::string(name) + ".map",
                      testing_support::readFile(mapDir / (std::string(name) + ".map")));
        std::vector<std::string> args = headlessArgs(2, kSeed);
        for (const std::string& a : {std::string("--map"), std::string(name),
                                     std::string("--dump-mask"), (dir / "mask.pgm").string()}) {
            args.push_back(a);
        }
        const RunResult r = dir.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(e2e::hasLine(dir.logLines(), e2e::literal("> Mapa [" + std::string(name) +
                                                              ".map] carregado com sucesso.")));
        // The mask at exit is the map's own (nothing was carved in two frames).
        const std::vector<tools::PackageMember> members =
            e2e::readPackageMembers(mapDir / (std::string(name) + ".map"));
        const std::string mask = e2e::memberBytes(members, "mask.raw");
        const e2e::Pgm dumped = e2e::readPgm(dir / "mask.pgm");
        ASSERT_EQ(dumped.pixels.size(), mask.size());
        size_t differing = 0;
        for (size_t i = 0; i < mask.size(); ++i) {
            differing += (dumped.pixels[i] == 0) != (mask[i] == 0) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
    }

    GameDir dir;
    std::vector<std::string> args = headlessArgs(2, kSeed);
    args.push_back("--map");
    args.push_back("Nenhum");
    const RunResult r = dir.run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("shellcast: cannot start: Data/Mapas/Nenhum.map: not found", 0), 0u)
        << r.err;
    EXPECT_TRUE(e2e::hasLine(
        dir.logLines(), e2e::literal(">WARNING: Arquivo de mapas Nenhum.map não encontrado.")));
}

TEST(Maps, OnTheIslandsAVehicleDrivenOffTheEdgeFallsIntoTheSeaAndLeavesTheMatch) {
    // "Jogador 01" waits for everyone to land, then drives left until the run ends: on the
    // islands his island ends and he falls; on the test map the ground goes on to the edge.
    struct Case {
        const char* map;
        bool staysInPlay;
    };
    const fs::path mapDir = fs::path(SHELLCAST_DATA_DIR) / "Mapas";
    for (const Case& c : {Case{"Ilhas", false}, Case{"Mapa Teste", true}}) {
        SCOPED_TRACE(c.map);
        GameDir dir;
        const std::string file = std::string(c.map) + ".map";
        dir.writeFile("Data/Mapas/" + file, testing_support::readFile(mapDir / file));
        dir.writeFile("drive.input", "0 mouse 320 240\n400 key down LEFT\n");
        std::vector<std::string> args = headlessArgs(1000, 5);
        for (const std::string& a :
             {std::string("--match"), std::string("--map"), std::string(c.map),
              std::string("--input"), (dir / "drive.input").string(), std::string("--dump-state"),
              (dir / "state.json").string()}) {
            args.push_back(a);
        }
        const RunResult r = dir.run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const e2e::Json state = e2e::readJson(dir / "state.json");
        const e2e::Json& human = state["players"][0];
        ASSERT_EQ(human["name"].string(), "Jogador 01");
        ASSERT_EQ(human["inPlay"].type(), e2e::Json::Type::Bool);
        EXPECT_EQ(human["inPlay"].number() != 0, c.staysInPlay);
        EXPECT_EQ(human["y"].number() > e2e::kMapHeight, !c.staysInPlay) << human["y"].number();
    }
}

}  // namespace
