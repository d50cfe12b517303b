// One scripted session of the game, run headless with a fixed frame time on a map made here
// (flat ground and a floating block): the players fall and settle, the pointer reads the
// ground and carves it, "Jogador 01" aims, charges and fires a shell into the ground under a
// computer player, and Enter changes the wind. The same script is run again (shorter, for
// determinism and resting places), on the same map with transparent tiles (to see what a hole
// must look like), and with a device loss. One more run on the build's default data checks
// the log.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tools/common/image_io.h"
#include "tools/common/map_package.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// ---- the field: a map made for the session ----

constexpr int kGroundTop = 400;  // flat ground from this row down, the whole width
struct Rect {
    int x0, y0, x1, y1;
};
constexpr Rect kBlock{250, 150, 350, 230};  // a floating block of ground

// The field's terrain: striped earth under a strip of grass, so holes are easy to see.
tools::Canvas fieldTerrain() {
    tools::Canvas terrain(kMapWidth, kMapHeight);
    const auto paint = [&](const Rect& r) {
        for (int y = r.y0; y < r.y1; ++y) {
            for (int x = r.x0; x < r.x1; ++x) {
                const int depth = y - r.y0;
                terrain.at(x, y) = depth < 4         ? tools::rgb(0x3C9A3C)
                                   : (depth / 8) % 2 ? tools::rgb(0x8B5A2B)
                                                     : tools::rgb(0x6E4520);
            }
        }
    };
    paint({0, kGroundTop, kMapWidth, kMapHeight});
    paint(kBlock);
    return terrain;
}

const tools::MapPictures& fieldPictures() {
    static const tools::MapPictures pictures = tools::cutTerrain(fieldTerrain(), 128);
    return pictures;
}

// The field's package: its tiles (or fully transparent ones), the default map's background
// and the field's mask.
std::vector<tools::PackageMember> fieldMembers(bool transparentTiles) {
    const std::string clear = tools::encodeTga(tools::Canvas(256, 256));
    std::vector<tools::PackageMember> members;
    for (int t = 0; t < tools::kTileCount; ++t) {
        members.push_back({tools::tileMemberName(t),
                           transparentTiles ? clear : tools::encodeTga(fieldPictures().tiles[t])});
    }
    members.push_back({"fundo.tga", memberBytes(defaultMapMembers(), "fundo.tga")});
    members.push_back({"mask.raw", fieldPictures().mask});
    return members;
}

bool groundAtStart(int x, int y) {
    if (x < 0 || y < 0 || x >= kMapWidth || y >= kMapHeight) return false;
    return fieldPictures().mask[static_cast<size_t>(y) * kMapWidth + x] == 0;
}

// ---- the session ----

// With this seed "Jogador 01" rides a vehicle that aims from 0 to 90 degrees, and the shot
// below lands under kzt_7's resting place.
constexpr int kSeed = 2;
constexpr double kFrameTime = 0.0166667;

struct Point {
    int x, y;
};
// Screen points of the pointer; the view stays at (0, 0), so they are map points too.
constexpr Point kSky{380, 80};
constexpr Point kBlockPoint{300, 190};

// The timeline, in frames of 1/60 second.
constexpr int kPointerToBlock = 120;
constexpr int kCarveFrom = 190;  // left button held for 10 frames
constexpr int kCarveTo = 200;
constexpr int kAimFrom = 330;  // Up held for one second: the aim rises 0.2 radians
constexpr int kAimTo = 390;
constexpr int kChargeFrom = 400;  // Space held for 166 frames: strength 83
constexpr int kChargeTo = 566;
constexpr int kEnterA = 690;  // two new winds
constexpr int kEnterB = 700;
constexpr int kSessionFrames = 721;
constexpr int kSettleFrames = 361;  // the same script until all players rest
constexpr int kLossAt = 119;        // the device is lost before this frame
constexpr int kLossFrames = 123;

std::string sessionScript() {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "0 mouse %d %d\n"
                  "%d mouse %d %d\n"
                  "%d button down 0\n%d button up 0\n"
                  "%d key down UP\n%d key up UP\n"
                  "%d key down SPACE\n%d key up SPACE\n"
                  "%d key down RETURN\n%d key up RETURN\n"
                  "%d key down RETURN\n%d key up RETURN\n",
                  kSky.x, kSky.y, kPointerToBlock, kBlockPoint.x, kBlockPoint.y, kCarveFrom,
                  kCarveTo, kAimFrom, kAimTo, kChargeFrom, kChargeTo, kEnterA, kEnterA + 1, kEnterB,
                  kEnterB + 1);
    return text;
}

struct SessionRun {
    std::unique_ptr<GameDir> dir;
    RunResult result;
    std::vector<std::string> log;
    Json state;

    fs::path shots() const { return *dir / "shots"; }
    tools::Canvas shot(int frame) const { return readPng(shots() / screenshotName(frame)); }
    Pgm mask() const { return readPgm(*dir / "mask.pgm"); }
};

// Runs `script` in a fresh directory with screenshots every `shotEvery` frames and both
// dumps; `prepare` may change the data first, `extra` gives more options.
using Prepare = std::function<void(GameDir&)>;
using ExtraArgs = std::function<std::vector<std::string>(const GameDir&)>;
std::unique_ptr<SessionRun> runScript(const std::string& script, int frames, int seed,
                                      int shotEvery, const Prepare& prepare,
                                      const ExtraArgs& extra = nullptr) {
    auto run = std::make_unique<SessionRun>();
    run->dir = std::make_unique<GameDir>();
    GameDir& dir = *run->dir;
    if (prepare) prepare(dir);
    dir.writeFile("session.input", script);
    std::vector<std::string> args = headlessArgs(frames, seed);
    for (const std::string& a :
         {std::string("--input"), (dir / "session.input").string(),
          std::string("--screenshot-every"), std::to_string(shotEvery), (dir / "shots").string(),
          std::string("--dump-state"), (dir / "state.json").string(), std::string("--dump-mask"),
          (dir / "mask.pgm").string()}) {
        args.push_back(a);
    }
    if (extra) {
        const std::vector<std::string> more = extra(dir);
        args.insert(args.end(), more.begin(), more.end());
    }
    run->result = dir.run(args);
    EXPECT_FALSE(run->result.timedOut);
    EXPECT_EQ(run->result.status, 0) << run->result.err;
    run->log = dir.logLines();
    if (run->result.status == 0) run->state = readJson(dir / "state.json");
    return run;
}

void useField(GameDir& dir) {
    dir.writeMap(fieldMembers(false));
}
// The field with fully transparent tiles: what is drawn where no ground is seen (background,
// players, labels), pixel for pixel.
void useClearField(GameDir& dir) {
    dir.writeMap(fieldMembers(true));
}

// The whole session.
const SessionRun& sessionRun() {
    static const auto run = runScript(sessionScript(), kSessionFrames, kSeed, 60, useField);
    return *run;
}

// The same script until every player has come to rest, before the shot.
const SessionRun& settleRun() {
    static const auto run = runScript(sessionScript(), kSettleFrames, kSeed, 60, useField);
    return *run;
}

// The whole session with transparent tiles.
const SessionRun& referenceRun() {
    static const auto run = runScript(sessionScript(), kSessionFrames, kSeed, 120, useClearField);
    return *run;
}

// The same script with the device lost before frame kLossAt.
fs::path afterLossShot(const GameDir& dir) {
    return dir / "after_loss.png";
}
const SessionRun& lossRun() {
    static const auto run =
        runScript(sessionScript(), kLossFrames, kSeed, 60, useField, [](const GameDir& dir) {
            return std::vector<std::string>{"--lose-device-at", std::to_string(kLossAt),
                                            "--screenshot-at", std::to_string(kLossAt + 3),
                                            afterLossShot(dir).string()};
        });
    return *run;
}

// A short run on the build's default data, the pointer resting in the middle.
constexpr int kDefaultDataFrames = 200;
const SessionRun& defaultDataRun() {
    static const auto run =
        runScript("0 mouse 320 240\n", kDefaultDataFrames, 1, kDefaultDataFrames, nullptr);
    return *run;
}

// ---- reading the results ----

struct PlayerState {
    std::string name;
    double x = 0, y = 0;
    int airborne = -1;
};

std::vector<PlayerState> players(const Json& state) {
    std::vector<PlayerState> out;
    const Json& list = state["players"];
    for (size_t i = 0; i < list.size(); ++i) {
        out.push_back({list[i]["name"].string(), list[i]["x"].number(), list[i]["y"].number(),
                       static_cast<int>(list[i]["airborne"].number())});
    }
    return out;
}

double distance(int x, int y, int cx, int cy) {
    return std::hypot(static_cast<double>(x - cx), static_cast<double>(y - cy));
}

bool samePixel(const tools::Rgba& a, const tools::Rgba& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Pixels that were ground at start, from `from` (exclusive) to `to` (inclusive) away from a
// centre, and on screen.
std::vector<Point> groundAround(int cx, int cy, double from, double to) {
    std::vector<Point> out;
    for (int y = cy - 45; y <= cy + 45; ++y) {
        for (int x = cx - 45; x <= cx + 45; ++x) {
            const double d = distance(x, y, cx, cy);
            if (d > from && d <= to && groundAtStart(x, y) && x < kScreenWidth &&
                y < kScreenHeight) {
                out.push_back({x, y});
            }
        }
    }
    return out;
}

// Share of `points` that look different in two screenshots (-1 without pictures or points).
double shareDiffering(const tools::Canvas& a, const tools::Canvas& b,
                      const std::vector<Point>& points) {
    if (points.empty() || a.empty() || b.empty()) return -1.0;
    int differing = 0;
    for (const Point& p : points) {
        if (!samePixel(a.at(p.x, p.y), b.at(p.x, p.y))) ++differing;
    }
    return static_cast<double>(differing) / static_cast<double>(points.size());
}

// Width of what differs between two screenshots in the text box right of and below `at`
// (where the status line at the pointer is written); 0 when nothing does.
int changedWidth(const tools::Canvas& a, const tools::Canvas& b, Point at) {
    if (a.empty() || b.empty()) return -1;
    int first = -1, last = -1;
    for (int x = at.x - 1; x < at.x + 100 && x < kScreenWidth; ++x) {
        for (int y = at.y - 1; y < at.y + 22 && y < kScreenHeight; ++y) {
            if (!samePixel(a.at(x, y), b.at(x, y))) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

bool samePicture(const tools::Canvas& a, const tools::Canvas& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.empty()) return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!samePixel(a.at(x, y), b.at(x, y))) return false;
        }
    }
    return true;
}

bool blueish(const tools::Rgba& p) {
    return p.b > 150 && p.r < 100;
}
bool reddish(const tools::Rgba& p) {
    return p.r > 150 && p.b < 100;
}
// Bright green pixels around the place of the strength marker for `x`.
int greenPixels(const tools::Canvas& c, int cx, int cy) {
    int n = 0;
    for (int y = cy - 12; y <= cy + 12; ++y) {
        for (int x = std::max(cx - 17, 0); x <= cx + 17; ++x) {
            const tools::Rgba p = c.at(x, y);
            if (p.g > 150 && p.r < 100 && p.b < 100) ++n;
        }
    }
    return n;
}

const char* const kStamp =
    "(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
    "\\d{2} \\d{2}:\\d{2}:\\d{2} \\d{4}";

// ---- the tests ----

TEST(GameSession, LogFramesTheRunWithBannerStartupLinesStatisticsAndClosingStamp) {
    const SessionRun& run = defaultDataRun();
    const std::vector<std::string>& log = run.log;
    ASSERT_GE(log.size(), 20u);

    const std::string equals = "> " + std::string(50, '=');
    const std::string banner[] = {
        literal(equals),
        std::string(">  Debug\\.log criado em: ") + kStamp + "\\.",
        "> ",
        ">   -{38} ",
        literal(">  |    KZT DirectX Library versão 1.0    |"),
        ">  \\|.{38}\\|",
        ">  \\|.{38}\\|",
        ">  \\|.{38}\\|",
        ">   -{38} ",
        "> ",
    };
    for (size_t i = 0; i < std::size(banner); ++i) {
        EXPECT_TRUE(std::regex_match(log[i], std::regex(banner[i])))
            << "line " << i + 1 << ": " << log[i];
    }

    std::vector<std::string> startup = {
        literal("> Direct3d iniciado com sucesso em 640x480x32bpp."),
        literal("> DirectInput iniciado com sucesso."),
        literal("> Vertex Buffer para sprites criado com sucesso."),
        literal("> Arquivo de pacote Data\\gfx.kpf aberto com sucesso."),
        literal("> ----Estatísticas do Pacote lido----"),
        literal(">  Versão: 100 "),
        ">  Numero de arquivos no pacote: \\d+ ",
        "> ",
    };
    for (const char* name : {"mensagens01", "diversos", "novamira", "tiros", "vento", "fonte01"}) {
        startup.push_back(
            literal(std::string("> Textura ") + name + ".tga carregada com sucesso."));
    }
    startup.push_back(literal("> Vertex Buffers para fontes criado com sucesso."));
    startup.push_back(literal("> Tamanho de fonte lido com sucesso em fonte01.dat."));
    startup.push_back(literal("> Textura explosao.tga carregada com sucesso."));
    for (int n = 1; n <= 8; ++n) {
        startup.push_back("> Textura p" + std::to_string(n) + "\\.tga carregada com sucesso\\.");
    }
    for (int n = 1; n <= 10; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "mobile%02d", n);
        startup.push_back(std::string("> Textura ") + name + "\\.tga carregada com sucesso\\.");
    }
    startup.push_back(literal("> Mapa iniciado com sucesso."));
    startup.push_back(
        literal("> Arquivo de pacote Data\\Mapas\\Mapa Teste.map aberto com sucesso."));
    for (int n = 1; n <= 15; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d", n);
        startup.push_back(std::string("> Textura ") + name + "\\.tga carregada com sucesso\\.");
    }
    startup.push_back(literal("> Textura fundo.tga carregada com sucesso."));
    startup.push_back(
        literal("> Arquivo de colisão mask.raw carregado com sucesso do mapa Mapa Teste.map."));
    startup.push_back(literal("> Mapa [Mapa Teste.map] carregado com sucesso."));
    EXPECT_EQ(findInOrder(log, startup), "");

    // 200 frames at 60 a second complete three seconds of statistics: 60 frames in each,
    // and a running average of 30, 45, then 52.
    const std::vector<std::string> closing = {
        "> ",
        literal("> Menor taxa de framerate..: 60 fps."),
        literal("> Taxa média de framerate..: 52 fps."),
        literal("> Maior taxa de framerate..: 60 fps."),
        "> ",
        "> ",
        std::string(">  Debug\\.log encerrado em: ") + kStamp + "\\.",
        literal(equals),
    };
    const size_t tail = log.size() - closing.size();
    for (size_t i = 0; i < closing.size(); ++i) {
        EXPECT_TRUE(std::regex_match(log[tail + i], std::regex(closing[i])))
            << "line " << tail + i + 1 << ": " << log[tail + i];
    }
    EXPECT_FALSE(hasLine(log, ">(WARNING|ERRO): .*"));

    // And the run drew the game: the picture of the last frame is not one colour.
    const tools::Canvas last = run.shot(0);
    ASSERT_EQ(last.width(), kScreenWidth);
    int unlike = 0;
    for (int x = 0; x < kScreenWidth; x += 8) {
        if (!samePixel(last.at(x, 300), last.at(0, 300))) ++unlike;
    }
    EXPECT_GT(unlike, 10);
}

TEST(GameSession, AllPlayersFallAndComeToRestOnTheGroundWithTheirLabels) {
    const SessionRun& settled = settleRun();
    ASSERT_EQ(settled.result.status, 0);
    const std::vector<PlayerState> rest = players(settled.state);
    ASSERT_EQ(rest.size(), 9u);
    const double startX[] = {100, 1000, 936, 872, 808, 744, 680, 616, 552};
    const double startY[] = {50, 10, 10, 10, 10, 10, 10, 10, 10};
    for (size_t i = 0; i < rest.size(); ++i) {
        SCOPED_TRACE(rest[i].name);
        EXPECT_EQ(rest[i].name, i == 0 ? "Jogador 01" : "kzt_" + std::to_string(i - 1));
        EXPECT_EQ(rest[i].airborne, 0);
        EXPECT_NEAR(rest[i].x, startX[i], 0.5);
        EXPECT_GT(rest[i].y, startY[i]);
        // Standing on the ground: the contact point is within a few pixels of the surface.
        EXPECT_NEAR(rest[i].y, kGroundTop, 3.0);
    }

    // Six seconds later nobody away from the shell's crater has moved.
    const SessionRun& session = sessionRun();
    ASSERT_EQ(session.result.status, 0);
    const std::vector<PlayerState> later = players(session.state);
    ASSERT_EQ(later.size(), rest.size());
    const double impactX = session.state["shot"]["x"].number();
    for (size_t i = 0; i < rest.size(); ++i) {
        if (std::fabs(rest[i].x - impactX) < 60) continue;
        EXPECT_EQ(later[i].x, rest[i].x) << rest[i].name;
        EXPECT_EQ(later[i].y, rest[i].y) << rest[i].name;
        EXPECT_EQ(later[i].airborne, 0) << rest[i].name;
    }

    // Each player on screen has its name tag with the full red energy bar in a black frame,
    // 18 pixels below its contact point.
    const tools::Canvas shot = settled.shot(360);
    ASSERT_FALSE(shot.empty());
    int checked = 0;
    for (const PlayerState& p : rest) {
        const float tx = static_cast<float>(p.x);
        const float ty = static_cast<float>(p.y) + 18.0f;
        const int barX = static_cast<int>(tx - 24.0f);
        const int barY = static_cast<int>(ty + 11.0f);
        if (barX < 0 || barX + 48 > kScreenWidth) continue;
        SCOPED_TRACE(p.name);
        ++checked;
        int red = 0, black = 0;
        for (int x = barX + 3; x < barX + 45; ++x) {
            for (int y = barY + 1; y < barY + 3; ++y) {
                const tools::Rgba c = shot.at(x, y);
                if (c.r == 255 && c.g == 0 && c.b == 0) ++red;
            }
            const tools::Rgba frame = shot.at(x, barY - 1);
            if (frame.r == 0 && frame.g == 0 && frame.b == 0) ++black;
        }
        EXPECT_EQ(red, 42 * 2);
        EXPECT_EQ(black, 42);
    }
    EXPECT_EQ(checked, 3);  // Jogador 01, kzt_7 and kzt_6
}

TEST(GameSession, ShotCarvesACraterIntoMaskAndPicturesAndThePlayerAboveFallsIn) {
    const SessionRun& session = sessionRun();
    const SessionRun& settled = settleRun();
    const SessionRun& reference = referenceRun();
    ASSERT_EQ(session.result.status, 0);
    ASSERT_EQ(settled.result.status, 0);
    ASSERT_EQ(reference.result.status, 0);

    const Json& shot = session.state["shot"];
    EXPECT_EQ(shot["active"].number(), 0.0);
    // Space was down for 166 frames, gaining 30 a second.
    EXPECT_NEAR(session.state["lastHumanStrength"].number(),
                (kChargeTo - kChargeFrom) * 30 * kFrameTime, 0.01);
    const int cx = static_cast<int>(shot["x"].number());
    const int cy = static_cast<int>(shot["y"].number());
    ASSERT_TRUE(cx >= 30 && cx < kScreenWidth - 30 && cy >= 30 && cy < kScreenHeight - 30)
        << "the shell should land in view: " << cx << "," << cy;

    // The mask: a disc of radius 30 is free around the impact (and around the pointer's
    // crater); nothing else changed.
    const Pgm mask = session.mask();
    ASSERT_EQ(mask.width, kMapWidth);
    ASSERT_EQ(mask.height, kMapHeight);
    int carvedHere = 0, strayChanges = 0, groundLeftInside = 0;
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) {
            const bool solidNow = mask.at(x, y) == 0;
            const bool solidBefore = groundAtStart(x, y);
            const double dShot = distance(x, y, cx, cy);
            const double dBlock = distance(x, y, kBlockPoint.x, kBlockPoint.y);
            if (solidNow && (dShot <= 28 || dBlock <= 28)) ++groundLeftInside;
            if (solidNow == solidBefore) continue;
            if (solidNow || (dShot > 30 && dBlock > 30)) ++strayChanges;
            if (dShot <= 30) ++carvedHere;
        }
    }
    EXPECT_EQ(groundLeftInside, 0);
    EXPECT_EQ(strayChanges, 0);
    EXPECT_GT(carvedHere, 1000) << "the shell hit ground, not air";

    // The computer player resting over the impact has fallen into the crater and rests there.
    const std::vector<PlayerState> rest = players(settled.state);
    const std::vector<PlayerState> after = players(session.state);
    ASSERT_EQ(rest.size(), after.size());
    int fallen = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (std::fabs(rest[i].x - cx) > 20 || std::fabs(rest[i].y - cy) > 20) continue;
        SCOPED_TRACE(rest[i].name);
        ++fallen;
        EXPECT_GT(after[i].y, rest[i].y + 15);
        EXPECT_LE(after[i].y, cy + 31);
        EXPECT_EQ(after[i].airborne, 0);
    }
    EXPECT_EQ(fallen, 1) << "one player should stand over the impact at " << cx << "," << cy;

    // The pictures: where the ground was cut away the tiles are transparent, so the session's
    // screenshot shows there exactly what the run with transparent tiles shows; before the
    // shot, and around the crater, the terrain is seen instead.
    const std::vector<Point> hole = groundAround(cx, cy, -1, 28);
    const std::vector<Point> ring = groundAround(cx, cy, 31, 40);
    ASSERT_GT(hole.size(), 1000u);
    EXPECT_EQ(shareDiffering(session.shot(720), reference.shot(720), hole), 0.0);
    EXPECT_GE(shareDiffering(session.shot(480), reference.shot(480), hole), 0.8);
    EXPECT_GE(shareDiffering(session.shot(720), reference.shot(720), ring), 0.8);
}

TEST(GameSession, HoldingTheLeftButtonCarvesUnderThePointerAndTheStatusLineReadsTheGround) {
    const SessionRun& session = sessionRun();
    const SessionRun& reference = referenceRun();
    ASSERT_EQ(session.result.status, 0);
    ASSERT_EQ(reference.result.status, 0);
    ASSERT_FALSE(groundAtStart(kSky.x, kSky.y));
    ASSERT_TRUE(groundAtStart(kBlockPoint.x, kBlockPoint.y));

    // Frame 60: pointer over the sky; frame 120: over the block. What changed right of each
    // pointer is its status line: coordinates ("380,80", six characters) over the sky, "COL"
    // (three) over the ground.
    const tools::Canvas overSky = session.shot(60);
    const tools::Canvas overGround = session.shot(kPointerToBlock);
    const int coordinates = changedWidth(overSky, overGround, kSky);
    const int col = changedWidth(overSky, overGround, kBlockPoint);
    EXPECT_GE(coordinates, 40);
    EXPECT_GE(col, 12);
    EXPECT_LE(col, 38);
    EXPECT_GT(coordinates, col + 10);

    // The button was held over the block: the mask is free in the disc under the pointer,
    // the tiles are transparent there, and the pointer's line now gives coordinates.
    const Pgm mask = session.mask();
    ASSERT_EQ(mask.width, kMapWidth);
    const std::vector<Point> hole = groundAround(kBlockPoint.x, kBlockPoint.y, -1, 28);
    ASSERT_GT(hole.size(), 2000u);
    int groundLeft = 0;
    for (const Point& p : hole) {
        if (mask.at(p.x, p.y) == 0) ++groundLeft;
    }
    EXPECT_EQ(groundLeft, 0);
    EXPECT_EQ(shareDiffering(session.shot(240), reference.shot(240), hole), 0.0);
    EXPECT_GE(shareDiffering(session.shot(120), reference.shot(120), hole), 0.8);
    // With transparent tiles only the status line changes there between frames 120 and 240:
    // "COL", then "300,190".
    EXPECT_GE(changedWidth(reference.shot(120), reference.shot(240), kBlockPoint), 45);
}

TEST(GameSession, StrengthBarGrowsWhileSpaceIsHeldAndMarksTheLastShot) {
    const SessionRun& session = sessionRun();
    ASSERT_EQ(session.result.status, 0);
    // Frame 480 draws the strength of 80 frames of charging: 40, a blue bar 216 pixels long.
    const tools::Canvas charging = session.shot(480);
    ASSERT_FALSE(charging.empty());
    const int blueEnd = 50 + static_cast<int>(5.4f * 40.0f);
    // (The marker of the last shot covers the bar's first pixels.)
    EXPECT_TRUE(blueish(charging.at(70, 454)));
    EXPECT_TRUE(blueish(charging.at(blueEnd - 4, 454)));
    EXPECT_TRUE(reddish(charging.at(blueEnd + 4, 454)));
    EXPECT_TRUE(reddish(charging.at(585, 454)));
    // Before the first shot the marker stands at the bar's left end.
    const int marker = static_cast<int>(5.4f * 83.0f + 50.0f);
    EXPECT_GT(greenPixels(charging, 50, 445), 10);
    EXPECT_EQ(greenPixels(charging, marker, 445), 0);

    // After the shot: no charge, and the marker at the strength of the shot (83).
    const tools::Canvas after = session.shot(720);
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(reddish(after.at(70, 454)));
    EXPECT_TRUE(reddish(after.at(blueEnd - 4, 454)));
    EXPECT_GT(greenPixels(after, marker, 445), 10);
    EXPECT_EQ(greenPixels(after, 50, 445), 0);
}

TEST(GameSession, EnterBlowsANewWindWithinItsRangesAndTheIndicatorShowsIt) {
    const SessionRun& session = sessionRun();
    ASSERT_EQ(session.result.status, 0);
    const Json& wind = session.state["wind"];
    const double speed = wind["speed"].number();
    const double angle = wind["angle"].number();
    EXPECT_GE(speed, 0.0);
    EXPECT_LE(speed, 7.999);
    EXPECT_GE(angle, 0.0);
    EXPECT_LE(angle, 359.0);
    EXPECT_EQ(angle, std::floor(angle));
    // Angle 0 blows upwards, 90 to the right.
    const double radians = angle / 180.0 * std::numbers::pi;
    EXPECT_NEAR(wind["x"].number(), std::sin(radians) * speed, 1e-4);
    EXPECT_NEAR(wind["y"].number(), -std::cos(radians) * speed, 1e-4);
    ASSERT_GE(speed, 1.0) << "this seed's wind would not change the number shown";

    // Frame 660 shows the first wind (speed 0, angle 0), frame 720 the new one: the number in
    // the disc and the arrow around it change.
    const tools::Canvas before = session.shot(660);
    const tools::Canvas after = session.shot(720);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    int numberChanged = 0, indicatorChanged = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 270; x < 370; ++x) {
            if (samePixel(before.at(x, y), after.at(x, y))) continue;
            ++indicatorChanged;
            if (std::abs(x - 320) <= 9 && std::abs(y - 32) <= 12) ++numberChanged;
        }
    }
    EXPECT_GT(numberChanged, 20);
    EXPECT_GT(indicatorChanged, numberChanged + 20);
}

TEST(GameSession, SameScriptGivesIdenticalScreenshots) {
    const SessionRun& session = sessionRun();
    const SessionRun& settled = settleRun();
    ASSERT_EQ(session.result.status, 0);
    ASSERT_EQ(settled.result.status, 0);
    for (int frame = 0; frame < kSettleFrames; frame += 60) {
        EXPECT_TRUE(samePicture(session.shot(frame), settled.shot(frame))) << "frame " << frame;
    }
    // And they are pictures of a game that moves.
    EXPECT_FALSE(samePicture(settled.shot(60), settled.shot(120)));
}

TEST(GameSession, DeviceLossSkipsTwoFramesThenDrawingResumesWhereItLeftOff) {
    const SessionRun& loss = lossRun();
    const SessionRun& settled = settleRun();
    ASSERT_EQ(loss.result.status, 0);
    ASSERT_EQ(settled.result.status, 0);
    EXPECT_TRUE(samePicture(loss.shot(0), settled.shot(0)));
    EXPECT_TRUE(samePicture(loss.shot(60), settled.shot(60)));
    // The lost frame (119) and the frame of the reset (120) draw nothing: the picture of
    // frame 120 is still that of frame 118, while the players are falling.
    EXPECT_FALSE(samePicture(loss.shot(120), settled.shot(120)));
    // Afterwards the game goes on from where it stopped, two frames late, drawn as before
    // (lighting switched off again after the reset). The first frame after the reset still
    // draws the background with the device's default filter, so the frame after it is the
    // one compared.
    EXPECT_TRUE(samePicture(readPng(afterLossShot(*loss.dir)), settled.shot(120)));
    EXPECT_FALSE(hasLine(loss.log, ">(WARNING|ERRO): .*"));
}

}  // namespace
}  // namespace e2e
