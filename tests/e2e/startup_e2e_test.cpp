// The game binary on bad input: options it cannot use, graphics packages that lack a picture,
// maps and settings files that are missing or broken.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/byte_strings.h"
#include "tools/common/image_io.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The sentence every refused command line must put on standard error; the tests look for it
// anywhere in the output, not at a fixed place.
const char* const kHint = "Run with --help for more information.";
// Matched with regex_match, so it must cover the whole line: '>' and two spaces, then English day
// and month abbreviations, a two-digit day, a clock time and a four-digit year, ending in an
// escaped period.
const char* const kClosingStamp =
    ">  Debug\\.log encerrado em: (Mon|Tue|Wed|Thu|Fri|Sat|Sun) "
    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{2} \\d{2}:\\d{2}:\\d{2} \\d{4}\\.";

// The last two lines of a log that was closed properly.
void expectClosed(const std::vector<std::string>& log) {
    // The assertion returns from this helper before log[size - 2] is read on a log of fewer than
    // two lines; the calling test keeps running.
    ASSERT_GE(log.size(), 2u);
    EXPECT_TRUE(std::regex_match(log[log.size() - 2], std::regex(kClosingStamp)))
        << log[log.size() - 2];
    // The very last line is "> " followed by fifty '=' characters.
    EXPECT_EQ(log.back(), "> " + std::string(50, '='));
}

// Holds both when the screenshot directory was never made and when it was made but no frame was
// written into it.
bool emptyOrMissing(const fs::path& dir) {
    return !fs::exists(dir) || fs::is_empty(dir);
}

// A headless run that would leave a screenshot of every frame in "shots" and a state dump in
// "state.json": a start-up that fails must leave neither.
std::vector<std::string> argsWithFrameTraces(const GameDir& dir, int frames) {
    // The trace options are appended after the headless ones, so the screenshot directory and
    // state file sit inside this test's own game directory.
    std::vector<std::string> args = headlessArgs(frames, 1);
    for (const std::string& a :
         {std::string("--screenshot-every"), std::string("1"), (dir / "shots").string(),
          std::string("--dump-state"), (dir / "state.json").string()}) {
        args.push_back(a);
    }
    return args;
}

// ---- command line ----

struct BadOptions {
    // Label for SCOPED_TRACE, so a failing case names itself.
    const char* what;
    // Passed to the program as they stand, with no other options added.
    std::vector<std::string> args;
};

TEST(CommandLine, BadOptionsExitWithStatusTwoAndTheHint) {
    // Each case is a usage error caught while the options are read. Counts such as
    // "99999999999999999999" exceed even 2^64 - 1 (about 1.8e19), so the parse must refuse them
    // rather than wrap; "10.5" is refused only because it passes the ten-second ceiling, and "nan"
    // and "inf" because they are not finite.
    const BadOptions cases[] = {
        {"unknown option", {"--bogus"}},
        {"stray argument", {"--headless", "extra"}},
        {"no frames", {"--frames", "0"}},
        {"frames not a number", {"--frames", "ten"}},
        {"frame time of zero", {"--fixed-frame-time", "0"}},
        {"negative frame time", {"--fixed-frame-time", "-0.02"}},
        {"frame time not a number", {"--fixed-frame-time", "nan"}},
        {"infinite frame time", {"--fixed-frame-time", "inf"}},
        {"frame time beyond ten seconds", {"--fixed-frame-time", "10.5"}},
        {"screenshot frame beyond any count", {"--screenshot-at", "99999999999999999999", "x.png"}},
        {"screenshot interval beyond any count",
         {"--screenshot-every", "99999999999999999999", "shots"}},
        {"screenshot interval of zero", {"--screenshot-every", "0", "shots"}},
        {"screenshot frame not a number", {"--screenshot-at", "last", "x.png"}},
        {"empty input script path", {"--input", ""}},
        {"empty screenshot directory", {"--screenshot-every", "2", ""}},
        {"empty screenshot file", {"--screenshot-at", "2", ""}},
        {"empty mask dump path", {"--dump-mask", ""}},
        {"empty state dump path", {"--dump-state", ""}},
        {"negative seed", {"--seed", "-3"}},
        {"screenshot interval without a directory", {"--screenshot-every", "5"}},
        {"negative screenshot frame", {"--screenshot-at", "-1", "x.png"}},
        {"negative device-loss frame", {"--lose-device-at", "-2"}},
        {"option without its value", {"--headless", "--input"}},
        {"window size without an x", {"--window", "800"}},
        {"window side of zero", {"--window", "0x600"}},
        {"window side too large", {"--window", "800x20000"}},
        {"window size with a sign", {"--window", "-800x600"}},
        {"unknown scale mode", {"--scale", "bicubic"}},
        {"map name with a path", {"--map", "../Mapa Teste"}},
        {"empty map name", {"--map", ""}},
    };
    for (const BadOptions& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case, so the log checked below holds only this run.
        GameDir dir;
        const RunResult r = dir.run(c.args);
        EXPECT_FALSE(r.timedOut);
        // Status 2 marks a refused command line, apart from status 1, which marks a start-up that
        // began and failed.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(kHint), std::string::npos) << r.err;
        // Refused before start-up: no device was made.
        EXPECT_FALSE(hasLine(dir.logLines(), ">.*Direct3d.*"));
    }
}

TEST(CommandLine, HelpListsTheRunOptions) {
    // Help needs no game directory, so the binary is run directly.
    const RunResult r = runProgram(SHELLCAST_PATH, {"--help"}, 60);
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--headless", "--frames", "--fixed-frame-time", "--input", "--screenshot-every",
          "--screenshot-at", "--data", "--dump-mask", "--dump-state", "--seed", "--lose-device-at",
          "--map", "--window", "--scale"}) {
        // Only a substring test: each option name must appear somewhere in the help text.
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
}

TEST(CommandLine, UnusableDataDirectoryOrInputScriptIsNamed) {
    GameDir dir;
    const std::string missingDir = (dir / "no such dir").string();
    // The missing data directory must be named in full on standard error.
    RunResult r = runProgram(SHELLCAST_PATH, {"--data", missingDir, "--headless"}, 60);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(missingDir), std::string::npos) << r.err;

    const std::string missingScript = (dir / "none.input").string();
    r = dir.run({"--headless", "--input", missingScript});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(missingScript), std::string::npos) << r.err;

    dir.writeFile("bad.input", "0 mouse 10 10\n5 key down SPAC\n");
    r = dir.run({"--headless", "--input", (dir / "bad.input").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.input:2:"), std::string::npos) << r.err;
    // The script is checked before any device is made.
    EXPECT_FALSE(hasLine(dir.logLines(), ">.*Direct3d.*"));
}

TEST(CommandLine, InputScriptMustBeARegularFileOfAtMost64MiB) {
    GameDir dir;
    // Sparse: the size is what counts, nothing of it need be read.
    const fs::path oversized = dir / "huge.input";
    dir.writeFile("huge.input", "");
    // 64 << 20 is 67108864 bytes; one more byte makes 67108865. resize_file fills with zeros, so
    // the file takes little space on disk, and only its size is tested.
    fs::resize_file(oversized, (std::uintmax_t{64} << 20) + 1);
    // A directory and /dev/zero are both refused by their file type; /dev/zero would never end if
    // read, so a timeout here would mean the type check was skipped.
    const struct {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"a directory", dir.path().string(), "not a regular file"},
        {"an endless device", "/dev/zero", "not a regular file"},
        {"one byte over 64 MiB", oversized.string(), "larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = dir.run({"--headless", "--frames", "1", "--input", c.path});
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 2);
        // The path comes first, followed by ": " and then the reason.
        EXPECT_NE(r.err.find(c.path + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(hasLine(dir.logLines(), ">.*Direct3d.*"));
    }
}

// The one line on standard error that tells why start-up failed: the file, the reason and
// where the log is.
void expectStartupFailureTold(const RunResult& r, const GameDir& dir, const std::string& file,
                              const std::string& reason) {
    // Status 1: the options were accepted, but start-up failed afterwards.
    EXPECT_EQ(r.status, 1) << r.err;
    // Standard error must hold exactly this one line, e.g. "shellcast: cannot start: Data/gfx.kpf:
    // not found (details in <dir>/debug.log)", where the log path is absolute inside the test
    // directory.
    const std::string line = "shellcast: cannot start: " + file + ": " + reason + " (details in " +
                             (dir / "debug.log").string() + ")\n";
    EXPECT_EQ(r.err, line);
}

// ---- graphics package ----

struct MissingPicture {
    const char* what;
    const char* member;  // removed from gfx.kpf; null: no gfx.kpf at all
    // Pattern for the log line that reports the loss.
    std::string warning;
    const char* lastLoaded;  // the texture loaded just before, if any
    const char* reason;      // as told on standard error
};

TEST(StartupFailure, MissingStartupTextureEndsTheProgramBeforeAnyFrame) {
    // The first case deletes the whole package. The other two drop one picture, and for those the
    // log must show the texture loaded just before it and then the warning.
    const MissingPicture cases[] = {
        {"no graphics package", nullptr,
         ">WARNING: Faltando arquivo mensagens01\\.tga no arquivo de gfx .*", nullptr, "not found"},
        {"no novamira.tga", "novamira.tga",
         literal(">WARNING: Faltando arquivo no arquivo de gfx Data\\gfx.kpf."),
         "> Textura diversos\\.tga carregada com sucesso\\.",
         "novamira.tga is missing or does not decode"},
        {"no fonte01.tga", "fonte01.tga",
         literal(">WARNING: Faltando arquivo no arquivo de gfx Data\\gfx.kpf."),
         "> Textura vento\\.tga carregada com sucesso\\.",
         "fonte01.tga is missing or does not decode"},
    };
    for (const MissingPicture& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        if (c.member == nullptr) {
            fs::remove(dir / "Data" / "gfx.kpf");
        } else {
            // The package is rewritten with every default member except the one named.
            dir.writeGfx(withoutMember(defaultGfxMembers(), c.member));
        }
        const RunResult r = dir.run(argsWithFrameTraces(dir, 30));
        EXPECT_FALSE(r.timedOut);
        // Standard error names the package with forward slashes, even where the log writes
        // "Data\gfx.kpf".
        expectStartupFailureTold(r, dir, "Data/gfx.kpf", c.reason);
        const std::vector<std::string> log = dir.logLines();
        if (c.lastLoaded != nullptr) {
            // An empty result means both patterns were found in this order.
            EXPECT_EQ(findInOrder(log, {c.lastLoaded, c.warning}), "");
        } else {
            // With no package at all, no texture loads first, so only the warning's presence is
            // checked.
            EXPECT_TRUE(hasLine(log, c.warning));
        }
        // No frame, no shut-down statistics, no dumps; the log is still closed.
        EXPECT_TRUE(emptyOrMissing(dir / "shots"));
        EXPECT_FALSE(hasLine(log, "> Menor taxa de framerate.*"));
        // p1.tga is never reached, so the loading stopped at the failing picture.
        EXPECT_FALSE(hasLine(log, "> Textura p1\\.tga.*"));
        EXPECT_FALSE(fs::exists(dir / "state.json"));
        expectClosed(log);
    }
}

// The graphics package's pictures are taken up to 1024 pixels on a side: a few bytes that
// declare 4096x4096 (what the device would take) are refused from their header, and a real
// 1024x1024 picture is used.
TEST(StartupFailure, GraphicsPackagePicturesAreBoundedTo1024PixelsASide) {
    // Replaces novamira.tga with the given bytes and appends it at the end of the member list.
    const auto withLoadingPicture = [](std::string bytes) {
        std::vector<tools::PackageMember> members =
            withoutMember(defaultGfxMembers(), "novamira.tga");
        members.push_back({"novamira.tga", std::move(bytes)});
        return members;
    };
    {
        GameDir dir;
        // A few bytes whose header declares 4096 on each side; they must be refused from the
        // header alone.
        dir.writeGfx(withLoadingPicture(testing_support::tinyRleTga(4096)));
        const RunResult r = dir.run(argsWithFrameTraces(dir, 30));
        EXPECT_FALSE(r.timedOut);
        expectStartupFailureTold(r, dir, "Data/gfx.kpf",
                                 "novamira.tga is missing or does not decode");
        EXPECT_TRUE(hasLine(dir.logLines(), literal(">WARNING: Imagem novamira.tga de 4096x4096 "
                                                    "pixels excede o limite de 1024 pixels por "
                                                    "lado.")));
    }
    {
        // Run-length packets of 128 grey pixels: 1024x1024 in 40 KiB.
        std::string picture = testing_support::tinyRleTga(1024).substr(0, 18);
        // The first 18 bytes are the TGA header declaring 1024 on a side. Each packet is 0xFF
        // (run-length bit set, count 127 + 1 = 128 pixels) followed by one opaque grey pixel. That
        // gives 1048576 / 128 = 8192 packets of 5 bytes, or 40960 bytes.
        for (int packet = 0; packet < 1024 * 1024 / 128; ++packet)
            picture += "\xFF\x80\x80\x80\xFF";
        GameDir dir;
        dir.writeGfx(withLoadingPicture(picture));
        // Three frames are enough to show that start-up went through and the game ran.
        const RunResult r = dir.run(argsWithFrameTraces(dir, 3));
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(hasLine(dir.logLines(), "> Textura novamira\\.tga carregada com sucesso\\."));
    }
}

TEST(StartupFailure, MissingVehiclePictureEndsTheLoopAtItsFirstTurn) {
    GameDir dir;
    // Only p3.tga is removed, so p1 and p2 load before the failure.
    dir.writeGfx(withoutMember(defaultGfxMembers(), "p3.tga"));
    // --frames is only a safety net: the loop must end before the first frame.
    const RunResult r = dir.run(argsWithFrameTraces(dir, 600));
    EXPECT_FALSE(r.timedOut);
    expectStartupFailureTold(r, dir, "Data/gfx.kpf",
                             "a picture of the vehicles or characters is missing");
    const std::vector<std::string> log = dir.logLines();
    // The statistics show 999 as the lowest rate and 0 for the average and highest, the values
    // logged here when no frame was counted.
    EXPECT_EQ(findInOrder(log,
                          {
                              "> Textura p2\\.tga carregada com sucesso\\.",
                              ">WARNING: Faltando arquivo p3\\.tga no arquivo de gfx "
                              "(Data\\\\)?gfx\\.kpf\\.",
                              // Start-up goes on to the map; the loop then ends at once.
                              "> Mapa \\[Mapa Teste\\.map\\] carregado com sucesso\\.",
                              "> ",
                              "> Menor taxa de framerate\\.\\.: 999 fps\\.",
                              "> Taxa média de framerate\\.\\.: 0 fps\\.",
                              "> Maior taxa de framerate\\.\\.: 0 fps\\.",
                          }),
              "");
    // Loading stops at p3, so p4 is never tried.
    EXPECT_FALSE(hasLine(log, "> Textura p4\\.tga.*"));
    EXPECT_TRUE(emptyOrMissing(dir / "shots"));
    expectClosed(log);

    // No frame ran: every player is still where start-up put it.
    const Json state = readJson(dir / "state.json");
    // Start-up reached the map, so the state dump is written here, unlike in the other failures.
    // The dump lists nine players: "Jogador 01" at (100, 50), then eight named kzt_0 to kzt_7.
    ASSERT_EQ(state["players"].size(), 9u);
    EXPECT_EQ(state["players"][0]["name"].string(), "Jogador 01");
    EXPECT_EQ(state["players"][0]["x"].number(), 100.0);
    EXPECT_EQ(state["players"][0]["y"].number(), 50.0);
    for (size_t i = 0; i < 8; ++i) {
        const Json& p = state["players"][i + 1];
        EXPECT_EQ(p["name"].string(), "kzt_" + std::to_string(i));
        // x = 1000 - 64 * i at y = 10; for example kzt_7 is at 1000 - 448 = 552.
        EXPECT_EQ(p["x"].number(), 1000.0 - 64.0 * static_cast<double>(i));
        EXPECT_EQ(p["y"].number(), 10.0);
    }
    for (size_t i = 0; i < 9; ++i) {
        const Json& p = state["players"][i];
        // No step ran, so every player is still airborne where start-up placed it.
        EXPECT_EQ(p["airborne"].number(), 1.0);
        EXPECT_GE(p["vehicle"].number(), 0.0);
        // Vehicle indices lie in 0..9 and character indices in 0..7.
        EXPECT_LE(p["vehicle"].number(), 9.0);
        EXPECT_GE(p["character"].number(), 0.0);
        EXPECT_LE(p["character"].number(), 7.0);
    }
}

// ---- map ----

TEST(BadMap, StopsTheStartUpWithItsReason) {
    // A map package whose tile 07.tga is no picture.
    auto brokenTile = defaultMapMembers();
    // Keeps every member of the package but makes 07.tga's contents unreadable as a picture.
    for (auto& m : brokenTile) {
        if (m.name == "07.tga") m.bytes = "not a picture";
    }
    // Each case prepares the map its own way. The last one captures brokenTile by reference, which
    // stays alive through the loop below.
    const struct {
        const char* what;
        std::string warning;
        const char* reason;
        std::function<void(GameDir&)> prepare;
    } cases[] = {
        {"no map file", literal(">WARNING: Arquivo de mapas Mapa Teste.map não encontrado."),
         "not found", [](GameDir& d) { d.removeMap(); }},
        {"not a package", literal(">WARNING: Arquivo de mapas Mapa Teste.map inválido."),
         "not a map package",
         [](GameDir& d) { d.writeMapBytes("this is no map package, just text\n"); }},
        {"too few members", literal(">WARNING: Arquivo de mapas Mapa Teste.map inválido."),
         "too few members for a map",
         [](GameDir& d) {
             // A package of only a tile and a mask has too few members to be a map.
             d.writeMap({{"01.tga", memberBytes(defaultMapMembers(), "01.tga")},
                         {"mask.raw", defaultMask()}});
         }},
        {"no collision mask",
         literal(">WARNING: Faltando arquivo mask.raw no arquivo de mapas Mapa Teste.map."),
         "mask.raw is missing",
         [](GameDir& d) { d.writeMap(withoutMember(defaultMapMembers(), "mask.raw")); }},
        {"a tile that does not decode",
         literal(">WARNING: Erro ao carregar 07.tga do arquivo de mapas Mapa Teste.map."),
         "07.tga does not decode", [&](GameDir& d) { d.writeMap(brokenTile); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        c.prepare(dir);
        const RunResult r = dir.run(argsWithFrameTraces(dir, 40));
        EXPECT_FALSE(r.timedOut);
        expectStartupFailureTold(r, dir, "Data/Mapas/Mapa Teste.map", c.reason);
        const std::vector<std::string> log = dir.logLines();
        EXPECT_TRUE(hasLine(log, c.warning));
        // No map was reported as loaded.
        EXPECT_FALSE(hasLine(log, "> Mapa \\[.*\\] carregado com sucesso\\."));
        // No frame, no shut-down statistics, no dumps; the log is still closed.
        EXPECT_FALSE(hasLine(log, "> Menor taxa de framerate.*"));
        EXPECT_TRUE(emptyOrMissing(dir / "shots"));
        EXPECT_FALSE(fs::exists(dir / "state.json"));
        expectClosed(log);
    }
}

TEST(BadMap, ACutMapPackageStopsTheStartUp) {
    GameDir dir;
    // The test directory starts with a working map; its bytes are read back here.
    const std::string whole = testing_support::readFile(dir / "Data" / "Mapas" / "Mapa Teste.map");
    // Requires a package big enough that half of it is still a sizeable, cut file.
    ASSERT_GT(whole.size(), 1000u);
    // Keeps only the first half, so the package ends partway through its members.
    dir.writeMapBytes(std::string_view(whole).substr(0, whole.size() / 2));
    const RunResult r = dir.run(argsWithFrameTraces(dir, 40));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    // Only the prefix is checked, since the reason depends on where the cut falls.
    EXPECT_NE(r.err.find("shellcast: cannot start: Data/Mapas/Mapa Teste.map: "), std::string::npos)
        << r.err;
    const std::vector<std::string> log = dir.logLines();
    EXPECT_FALSE(hasLine(log, "> Mapa \\[.*\\] carregado com sucesso\\."));
    EXPECT_FALSE(fs::exists(dir / "state.json"));
    expectClosed(log);
}

// ---- settings file ----

TEST(BadConfig, WarnsAndKeepsTheGamesOwnDisplayMode) {
    // A record asking for 800x600 in full screen at 16 bits, behind a bad header.
    std::string record(20, '\0');
    // Little-endian: 0x20 + 0x03 * 256 = 800.
    record[0] = '\x20';
    record[1] = '\x03';  // 800
    record[4] = '\x58';
    // 0x58 + 0x02 * 256 = 600.
    record[5] = '\x02';  // 600
    record[8] = 16;
    // Byte 8 holds the bit depth (16), and byte 10 the full-screen flag.
    record[10] = 1;
    // Each header is wrong in a different way: "V11" with its zero, the right-looking "V10"
    // followed by 'X' where the zero should be, and a file cut after seven bytes.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"wrong magic", std::string("[KZTCFGFileV11]\0", 16) + record},
        {"magic without its terminating zero", std::string("[KZTCFGFileV10]X") + record},
        {"cut inside the magic", "[KZTCFG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        dir.writeFile("config.cfg", c.bytes);
        // Three frames, with a screenshot taken at frame 2.
        std::vector<std::string> args = headlessArgs(3, 1);
        for (const std::string& a :
             {std::string("--screenshot-at"), std::string("2"), (dir / "shot.png").string()}) {
            args.push_back(a);
        }
        const RunResult r = dir.run(args);
        EXPECT_FALSE(r.timedOut);
        // The run must succeed, since the screenshot is read below.
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> log = dir.logLines();
        // The warning comes first, then a device in 640x480x32bpp rather than the record's
        // 800x600x16, then the map and the statistics.
        EXPECT_EQ(findInOrder(log, {literal(">WARNING: Erro ao ler arquivo de configurações "
                                            "\"config.cfg\". Arquivo inválido."),
                                    literal("> Direct3d iniciado com sucesso em 640x480x32bpp."),
                                    "> Mapa \\[Mapa Teste\\.map\\] carregado com sucesso\\.",
                                    "> Menor taxa de framerate\\.\\.: \\d+ fps\\."}),
                  "");
        const tools::Canvas shot = readPng(dir / "shot.png");
        // The screenshot matches the game's own screen size, not the 800x600 asked for in the
        // settings file.
        EXPECT_EQ(shot.width(), kScreenWidth);
        EXPECT_EQ(shot.height(), kScreenHeight);
    }
}

}  // namespace
}  // namespace e2e
