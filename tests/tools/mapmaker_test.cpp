// Runs the built mapmaker on pictures made here and reads back what it wrote.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/tools/tool_run.h"
#include "tools/common/canvas.h"
#include "tools/common/image_io.h"
#include "tools/common/map_package.h"

using testing_support::TempDir;
using testing_support::writeFile;
using tools::Canvas;
using tools::Rgba;

namespace {

// A terrain with a wavy ground, a floating block, and one row whose alpha runs through
// every value, for the threshold. Colours vary everywhere, air included.
Canvas syntheticTerrain() {
    // Ground lies below y = 500 + 40 sin(x / 50), so the surface stays between rows 460 and 540; a
    // 60x40 block sits at x 200 to 259, y 100 to 139. Row 50 sets alpha to x % 256, so every alpha
    // from 0 to 255 appears five times across the 1280 columns.
    Canvas c(1280, 768);
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1280; ++x) {
            bool ground =
                y > 500 + 40 * std::sin(x / 50.0) || (x >= 200 && x < 260 && y >= 100 && y < 140);
            uint8_t alpha = ground ? 255 : 0;
            if (y == 50) alpha = static_cast<uint8_t>(x % 256);
            // The uint8_t casts make colours wrap: x = 300 gives red 44.
            c.at(x, y) = Rgba{static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                              static_cast<uint8_t>(x + y), alpha};
        }
    }
    return c;
}

Canvas gradient(int w, int h) {
    Canvas c(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red runs from 0 to 255 across and green from 0 to 255 down, since x * 255 / (w - 1)
            // reaches 255 at the last column. w and h must be at least 2.
            c.at(x, y) = Rgba{static_cast<uint8_t>(x * 255 / (w - 1)),
                              static_cast<uint8_t>(y * 255 / (h - 1)), 90, 255};
        }
    }
    return c;
}

// A 24-bit TGA (no alpha channel), written by hand.
std::string tgaWithoutAlpha(int w, int h) {
    // This is the 18-byte TGA header. Type 2 is uncompressed true colour, bytes 12 to 15 hold
    // width and height little-endian, 24 is the bits per pixel, and 0x20 puts the first row at the
    // top.
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = static_cast<char>(w & 0xFF);
    t[13] = static_cast<char>(w >> 8);
    t[14] = static_cast<char>(h & 0xFF);
    t[15] = static_cast<char>(h >> 8);
    t[16] = 24;
    t[17] = 0x20;
    // Every pixel is 3 bytes of 0x40. Called with the map's size, this leaves the missing alpha
    // channel as the only thing to reject.
    t.append(static_cast<size_t>(w) * h * 3, '\x40');
    return t;
}

Canvas decode(const std::map<std::string, std::string>& members, const std::string& name) {
    Canvas c;
    std::string error;
    auto it = members.find(name);
    // A missing member records a failure and yields an empty Canvas; a decode error is also
    // non-fatal.
    if (it == members.end()) {
        ADD_FAILURE() << name << " missing";
        return c;
    }
    EXPECT_TRUE(tools::decodeImage(it->second, &c, &error)) << name << ": " << error;
    return c;
}

class Mapmaker : public ::testing::Test {
  protected:
    void SetUp() override {
        // terrain_ is built in the constructor, before SetUp writes it, so each test compares
        // against the same pixels it gave mapmaker.
        writeFile(dir_ / "terrain.png", tools::encodePng(terrain_));
        // Neither side of the 300x200 sky is a power of two, which the round-trip test relies on.
        writeFile(dir_ / "sky.png", tools::encodePng(gradient(300, 200)));
    }
    TempDir dir_;
    Canvas terrain_ = syntheticTerrain();
};

TEST_F(Mapmaker, RoundTripGivesTilesAndMaskThatMatchTheTerrain) {
    const auto out = dir_ / "Meu Mapa.map";
    const tool_run::Result r = tool_run::run(
        MAPMAKER_PATH,
        {(dir_ / "terrain.png").string(), (dir_ / "sky.png").string(), "-o", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto members = tool_run::readPackage(out);
    ASSERT_EQ(members.size(), 17u);
    ASSERT_EQ(members.count("mask.raw"), 1u);
    const std::string& mask = members.at("mask.raw");
    ASSERT_EQ(mask.size(), tools::kMaskSize);
    // The 1280x768 map splits into 5 x 3 = 15 tiles of 256 pixels, taken in rows of five.
    for (int t = 0; t < 15; ++t) {
        Canvas tile = decode(members, tools::tileMemberName(t));
        ASSERT_EQ(tile.width(), 256);
        ASSERT_EQ(tile.height(), 256);
        const int x0 = 256 * (t % 5), y0 = 256 * (t / 5);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const Rgba& src = terrain_.at(x0 + x, y0 + y);
                const Rgba& got = tile.at(x, y);
                // Without --threshold, an alpha of 128 or more is ground: on row 50, x = 128 is
                // ground and x = 127 is air.
                const bool ground = src.a >= 128;
                ASSERT_EQ(got.a, ground ? 255 : 0) << x0 + x << ", " << y0 + y;
                ASSERT_EQ(mask[static_cast<size_t>(y0 + y) * 1280 + x0 + x], ground ? 0 : 1)
                    << x0 + x << ", " << y0 + y;
                // Only ground pixels must keep their colour; air pixels are transparent in the
                // tile, and their colour is not checked.
                if (ground) {
                    ASSERT_TRUE(got.r == src.r && got.g == src.g && got.b == src.b)
                        << x0 + x << ", " << y0 + y;
                }
            }
        }
    }
    // A 300x200 background is resampled to a power of two, opaque, colours kept.
    Canvas sky = decode(members, "fundo.tga");
    // 300x200 comes back as 1024x1024. The corners show that the gradient survived resampling: red
    // near 0 at the top left and near 255 at the bottom right.
    ASSERT_EQ(sky.width(), 1024);
    ASSERT_EQ(sky.height(), 1024);
    EXPECT_EQ(sky.at(0, 0).a, 255);
    EXPECT_LT(sky.at(0, 0).r, 8);
    EXPECT_GT(sky.at(1023, 1023).r, 247);
    EXPECT_GT(sky.at(1023, 1023).g, 247);
    // mapmaker names the package it wrote on standard output.
    EXPECT_NE(r.out.find("Meu Mapa.map"), std::string::npos) << r.out;
}

TEST_F(Mapmaker, ThresholdDecidesWhichAlphaIsGround) {
    const auto out = dir_ / "t.map";
    // Rewriting sky.png replaces the fixture's 300x200 background with one whose sides are powers
    // of two.
    writeFile(dir_ / "sky.png", tools::encodePng(gradient(512, 256)));
    const tool_run::Result r =
        tool_run::run(MAPMAKER_PATH, {(dir_ / "terrain.png").string(), (dir_ / "sky.png").string(),
                                      "-o", out.string(), "--threshold", "200"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto members = tool_run::readPackage(out);
    ASSERT_EQ(members.count("mask.raw"), 1u);
    const std::string& mask = members.at("mask.raw");
    ASSERT_EQ(mask.size(), tools::kMaskSize);
    for (int x = 0; x < 1280; ++x) {
        // Row 50 has alpha x % 256, so with threshold 200, column 200 is ground and 199 is air,
        // and the pattern repeats from 456.
        ASSERT_EQ(mask[50 * 1280 + x], x % 256 >= 200 ? 0 : 1) << "alpha " << x % 256;
    }
    // A background whose sides are powers of two is kept at its size.
    Canvas sky = decode(members, "fundo.tga");
    EXPECT_EQ(sky.width(), 512);
    EXPECT_EQ(sky.height(), 256);
}

TEST_F(Mapmaker, BadInputStopsWithTheFileNamedAndNoPackage) {
    writeFile(dir_ / "notes.png", "just some text");
    writeFile(dir_ / "small.png", tools::encodePng(gradient(640, 480)));
    writeFile(dir_ / "opaque.tga", tgaWithoutAlpha(1280, 768));
    std::filesystem::create_directories(dir_ / "taken.map");
    const std::string terrain = (dir_ / "terrain.png").string(), sky = (dir_ / "sky.png").string();
    const std::string out = (dir_ / "out.map").string();
    struct Case {
        std::vector<std::string> args;
        std::string named, reason;
    };
    // Each case breaks one input: a missing, unreadable or wrong-sized terrain; a terrain without
    // alpha; a missing or unreadable background; an output in a missing directory; and an output
    // path that is an existing directory. Only the named file and a fragment of the reason are
    // checked.
    const std::vector<Case> cases = {
        {{(dir_ / "missing.png").string(), sky, "-o", out}, "missing.png", "No such file"},
        {{(dir_ / "notes.png").string(), sky, "-o", out}, "notes.png", "not a readable image"},
        {{(dir_ / "small.png").string(), sky, "-o", out}, "small.png", "1280x768"},
        {{(dir_ / "opaque.tga").string(), sky, "-o", out}, "opaque.tga", "alpha"},
        {{terrain, (dir_ / "nosky.png").string(), "-o", out}, "nosky.png", "No such file"},
        {{terrain, (dir_ / "notes.png").string(), "-o", out}, "notes.png", "not a readable image"},
        {{terrain, sky, "-o", (dir_ / "no" / "such" / "dir.map").string()},
         "dir.map",
         "No such file"},
        {{terrain, sky, "-o", (dir_ / "taken.map").string()}, "taken.map", "directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const tool_run::Result r = tool_run::run(MAPMAKER_PATH, c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    // Nothing written: no package and no temporary file left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "terrain.png" || name == "sky.png" || name == "notes.png" ||
                    name == "small.png" || name == "opaque.tga" || name == "taken.map")
            << "left behind: " << name;
    }
    // mapmaker must not write inside the directory that blocks its output path either.
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "taken.map"));
}

TEST_F(Mapmaker, PreviewShowsTheGroundOverTheBackground) {
    // A plain red background: every air pixel of the preview shows it.
    writeFile(dir_ / "red.png", tools::encodePng(Canvas(64, 64, tools::rgb(0xFF0000))));
    const auto preview = dir_ / "whole map.png";
    const tool_run::Result r =
        tool_run::run(MAPMAKER_PATH, {(dir_ / "terrain.png").string(), (dir_ / "red.png").string(),
                                      "-o", (dir_ / "m.map").string(), "--threshold", "200",
                                      "--preview", preview.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Canvas picture;
    std::string error;
    ASSERT_TRUE(tools::decodeImage(testing_support::readFile(preview), &picture, &error)) << error;
    ASSERT_EQ(picture.width(), 1280);
    ASSERT_EQ(picture.height(), 768);
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1280; ++x) {
            const Rgba& src = terrain_.at(x, y);
            // With threshold 200, pixels with alpha of 200 or more show the terrain colour fully
            // opaque, and all others show red. Being one colour, the background looks the same
            // whatever scaling the preview applies.
            const Rgba expected =
                src.a >= 200 ? Rgba{src.r, src.g, src.b, 255} : tools::rgb(0xFF0000);
            ASSERT_EQ(picture.at(x, y), expected) << x << ", " << y;
        }
    }

    // A preview that cannot be written stops mapmaker with the file named.
    const tool_run::Result bad =
        tool_run::run(MAPMAKER_PATH, {(dir_ / "terrain.png").string(), (dir_ / "red.png").string(),
                                      "-o", (dir_ / "m.map").string(), "--preview",
                                      (dir_ / "no" / "such" / "p.png").string()});
    // The preview path lies under directories that do not exist, and the error must name the file.
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("p.png"), std::string::npos) << bad.err;
}

TEST(MapmakerUsage, HelpAndMissingArguments) {
    const tool_run::Result help = tool_run::run(MAPMAKER_PATH, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("TERRAIN"), std::string::npos);
    EXPECT_NE(help.out.find("--threshold"), std::string::npos);
    EXPECT_NE(help.out.find("--preview"), std::string::npos);
    // No arguments at all is a usage error.
    const tool_run::Result none = tool_run::run(MAPMAKER_PATH, {});
    EXPECT_NE(none.status, 0);
    const tool_run::Result badThreshold =
        tool_run::run(MAPMAKER_PATH, {"a.png", "b.png", "-o", "c.map", "--threshold", "0"});
    EXPECT_NE(badThreshold.status, 0);
}

}  // namespace
