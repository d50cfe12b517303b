// Runs the built makeassets and checks the data it writes the way the game will use it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/wave_info.h"
#include "tests/support/test_support.h"
#include "tests/tools/tool_run.h"
#include "tools/common/canvas.h"
#include "tools/common/image_io.h"
#include "tools/common/map_package.h"

using testing_support::readFile;
using testing_support::TempDir;
using tools::Canvas;

namespace {

bool isPowerOfTwo(int v) {
    // Clearing the lowest set bit with v & (v - 1) leaves zero only when exactly one bit was set:
    // 256 & 255 is 0, but 96 & 95 is 64. The v > 0 test rejects 0, for which the expression is
    // also zero.
    return v > 0 && (v & (v - 1)) == 0;
}

Canvas decodeTga(const std::string& name, const std::string& bytes) {
    // Probing reads the stored channel count, so a picture saved without alpha is reported even if
    // it decodes. Failures are non-fatal, and the canvas may come back empty, which callers check.
    tools::ImageFileInfo info;
    std::string error;
    EXPECT_TRUE(tools::probeImage(bytes, &info, &error)) << name << ": " << error;
    EXPECT_EQ(info.channels, 4) << name << " is not stored with alpha";
    Canvas c;
    EXPECT_TRUE(tools::decodeImage(bytes, &c, &error)) << name << ": " << error;
    return c;
}

// The generated maps, and how much of each is ground (a landscape, not an empty or a full
// map; the islands float in much open air).
struct GeneratedMap {
    const char* name;
    double minGround, maxGround;  // fractions of the map
};
// Each name is used both for the package Data/Mapas/<name>.map and for the preview
// previews/<name>.png. The ground fractions are checked in MasksAgreeWithTheTilesPixelForPixel.
const GeneratedMap kMaps[] = {
    {"Mapa Teste", 0.25, 0.75},
    {"Ilhas", 0.10, 0.40},
    {"Caverna", 0.40, 0.80},
};

// One generated data set shared by the tests of this file (generating takes a moment).
// "p<n>.tga", the picture of rider n.
std::string riderPictureName(int n) {
    char name[16];
    // Riders are numbered from 1, so n = 3 gives p3.tga.
    std::snprintf(name, sizeof name, "p%d.tga", n);
    return name;
}

class GeneratedData : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // makeassets runs once for the whole suite, with the contact sheet and map previews
        // requested so that GenerationIsDeterministic can check them. If this assertion fails,
        // setup returns early and the packages stay empty, so every test then fails on missing
        // members.
        dir_ = std::make_unique<TempDir>();
        const tool_run::Result r =
            tool_run::run(MAKEASSETS_PATH,
                          {dir_->path().string(), "--contact-sheet", (*dir_ / "sheet.png").string(),
                           "--map-previews", (*dir_ / "previews").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // Each package is read into a map from member name to bytes, so the tests below read
        // members from memory.
        gfx_ = tool_run::readPackage(*dir_ / "Data" / "gfx.kpf");
        sfx_ = tool_run::readPackage(*dir_ / "Data" / "sfx.kpf");
        for (const GeneratedMap& m : kMaps) {
            maps_[m.name] =
                tool_run::readPackage(*dir_ / "Data" / "Mapas" / (std::string(m.name) + ".map"));
        }
    }
    static void TearDownTestSuite() {
        // The static state outlives each test, so it is released once the suite ends. dir_ is
        // reset last, after the data read from it.
        gfx_.clear();
        sfx_.clear();
        maps_.clear();
        dir_.reset();
    }
    static Canvas picture(const std::map<std::string, std::string>& package,
                          const std::string& name) {
        // A missing member is a non-fatal failure that yields an empty Canvas, so one absent
        // picture does not hide the checks of the others.
        auto it = package.find(name);
        if (it == package.end()) {
            ADD_FAILURE() << name << " missing";
            return Canvas();
        }
        return decodeTga(name, it->second);
    }

    static std::unique_ptr<TempDir> dir_;
    static std::map<std::string, std::string> gfx_, sfx_;
    static std::map<std::string, std::map<std::string, std::string>> maps_;
};

// Static data members declared in the class need these definitions outside it.
std::unique_ptr<TempDir> GeneratedData::dir_;
std::map<std::string, std::string> GeneratedData::gfx_, GeneratedData::sfx_;
std::map<std::string, std::map<std::string, std::string>> GeneratedData::maps_;

TEST_F(GeneratedData, GraphicsPackageHoldsEveryPictureWithAGridThatDividesIt) {
    struct Expected {
        std::string name;
        int columns, rows;
        bool oneBitAlpha;  // loaded with one bit of alpha by the game
    };
    // columns and rows give each picture's frame grid, and both sides must divide evenly by it.
    std::vector<Expected> expected = {
        {"mensagens01.tga", 1, 4, true}, {"diversos.tga", 4, 4, true},
        {"novamira.tga", 2, 2, false},   {"tiros.tga", 4, 4, true},
        {"vento.tga", 1, 1, false},      {"fonte01.tga", 16, 16, false},
        {"explosao.tga", 1, 1, true},
    };
    for (int i = 1; i <= 8; ++i) expected.push_back({riderPictureName(i), 1, 1, true});
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        // %02d pads to two digits: 1 gives mobile01.tga and 10 gives mobile10.tga.
        std::snprintf(name, sizeof name, "mobile%02d.tga", i);
        expected.push_back({name, 1, 1, true});
    }
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        Canvas c = picture(gfx_, e.name);
        ASSERT_FALSE(c.empty());
        EXPECT_TRUE(isPowerOfTwo(c.width()) && isPowerOfTwo(c.height()))
            << c.width() << "x" << c.height();
        EXPECT_EQ(c.width() % e.columns, 0);
        EXPECT_EQ(c.height() % e.rows, 0);
        // drawn shows that some pixel is visible. binary stays true only while every alpha is
        // exactly 0 or 255, and it is enforced only for pictures marked oneBitAlpha.
        bool drawn = false, binary = true;
        for (int y = 0; y < c.height(); ++y) {
            for (int x = 0; x < c.width(); ++x) {
                uint8_t a = c.at(x, y).a;
                drawn |= a != 0;
                binary &= a == 0 || a == 255;
            }
        }
        EXPECT_TRUE(drawn) << "nothing drawn";
        if (e.oneBitAlpha) {
            EXPECT_TRUE(binary) << "alpha other than 0 and 255";
        }
    }
    // The glyph sheet is 16x16 cells of 16 pixels; the strength marker's frame is 32x32.
    EXPECT_EQ(picture(gfx_, "fonte01.tga").width(), 256);
    // Four columns in 128 pixels give 32-pixel frames, the size that
    // WindArrowCirclesTheDiscOutsideItsNumber scans by.
    EXPECT_EQ(picture(gfx_, "diversos.tga").width(), 128);
}

TEST_F(GeneratedData, GlyphAdvancesAreMeasuredFromTheFont) {
    ASSERT_EQ(gfx_.count("fonte01.dat"), 1u);
    // fonte01.dat holds one advance byte per character code, 256 in all, indexed by the code.
    const std::string& adv = gfx_.at("fonte01.dat");
    ASSERT_EQ(adv.size(), 256u);
    // Each byte is read as signed, so a stored value of 128 or more becomes negative and fails the
    // lower bound of 1. The upper bound of 16 is the cell width of the glyph sheet.
    auto a = [&](unsigned char c) { return static_cast<int>(static_cast<signed char>(adv[c])); };
    for (int c = 0; c < 256; ++c) {
        EXPECT_GE(a(static_cast<unsigned char>(c)), 1) << c;
        EXPECT_LE(a(static_cast<unsigned char>(c)), 16) << c;
    }
    // A proportional font: narrow and wide letters differ, and Windows-1252 letters with
    // accents advance like their base letters.
    EXPECT_LT(a('i'), a('W'));
    EXPECT_LT(a('l'), a('m'));
    EXPECT_EQ(a(0xE9), a('e'));  // é
    EXPECT_EQ(a(0xC7), a('C'));  // Ç
    // Glyph cells: 'A' (column 1, row 4) is drawn, a control code is blank.
    Canvas sheet = picture(gfx_, "fonte01.tga");
    // Counts pixels with alpha above 128 in a code's 16x16 cell, found at column code % 16 and row
    // code / 16. For 'A' (65) that is column 1, row 4: x from 16 to 31 and y from 64 to 79.
    auto inked = [&](int code) {
        int n = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                n += sheet.at((code % 16) * 16 + x, (code / 16) * 16 + y).a > 128;
        }
        return n;
    };
    EXPECT_GT(inked('A'), 20);
    EXPECT_GT(inked(0x80), 20);  // the euro sign
    EXPECT_EQ(inked(10), 0);
}

TEST_F(GeneratedData, RidersStandOnTheBottomCentre) {
    std::vector<std::string> names;
    for (int i = 1; i <= 8; ++i) names.push_back(riderPictureName(i));
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "mobile%02d.tga", i);
        names.push_back(name);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Canvas c = picture(gfx_, name);
        ASSERT_FALSE(c.empty());
        // Ink in the bottom rows, spread around the middle column (the contact point).
        int left = c.width(), right = -1;
        // Only the bottom three rows are scanned, and only fully opaque pixels count, so soft
        // edges do not widen the span.
        for (int y = c.height() - 3; y < c.height(); ++y) {
            for (int x = 0; x < c.width(); ++x) {
                if (c.at(x, y).a == 255) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_GE(right, 0) << "nothing touches the bottom edge";
        // The midpoint of the leftmost and rightmost ink must lie within 6 pixels of the centre.
        // In a picture 64 pixels wide, ink from 26 to 38 has midpoint 32 and passes.
        EXPECT_NEAR((left + right) / 2.0, c.width() / 2.0, 6.0);
    }
}

TEST_F(GeneratedData, WindArrowCirclesTheDiscOutsideItsNumber) {
    // The arrow (frame 1) is turned about a point a quarter frame above its top edge, the
    // disc's centre. Its ink must start near the disc's rim, not over the number.
    Canvas misc = picture(gfx_, "diversos.tga");
    Canvas disc = picture(gfx_, "vento.tga");
    ASSERT_FALSE(misc.empty());
    ASSERT_FALSE(disc.empty());
    int arrowTop = -1;
    // Frame 1 of the 4x4 grid covers x from 32 to 63 and y from 0 to 31. The outer condition stops
    // at the first row that holds opaque ink.
    for (int y = 0; y < 32 && arrowTop < 0; ++y) {
        for (int x = 32; x < 64; ++x) {
            if (misc.at(x, y).a == 255) arrowTop = y;
        }
    }
    int discRadius = 0;
    // Walking right along the middle row from the centre, the last pixel with any alpha gives the
    // radius.
    for (int x = disc.width() / 2; x < disc.width(); ++x) {
        if (disc.at(x, disc.height() / 2).a > 0) discRadius = x - disc.width() / 2;
    }
    ASSERT_GE(arrowTop, 0);
    // The pivot lies 8 pixels, a quarter of the 32-pixel frame, above the frame, so arrowTop + 8
    // is the ink's distance from the disc centre. That distance must lie between three quarters of
    // the radius and 4 pixels past it; with a radius of 40, arrowTop must be 22 to 36.
    EXPECT_GE(arrowTop + 8, discRadius * 3 / 4);
    EXPECT_LE(arrowTop + 8, discRadius + 4);
}

TEST_F(GeneratedData, MapPackagesHoldTilesBackgroundAndMask) {
    for (const GeneratedMap& m : kMaps) {
        SCOPED_TRACE(m.name);
        const std::map<std::string, std::string>& package = maps_[m.name];
        // Seventeen members: the 256x256 tiles, fundo.tga and mask.raw, and nothing else.
        EXPECT_EQ(package.size(), 17u);
        for (int t = 0; t < tools::kTileCount; ++t) {
            Canvas tile = picture(package, tools::tileMemberName(t));
            EXPECT_EQ(tile.width(), 256);
            EXPECT_EQ(tile.height(), 256);
        }
        Canvas background = picture(package, "fundo.tga");
        EXPECT_TRUE(isPowerOfTwo(background.width()) && isPowerOfTwo(background.height()));
        for (int y = 0; y < background.height(); ++y) {
            // ASSERT stops the test at the first transparent pixel instead of reporting every
            // pixel of a large picture.
            for (int x = 0; x < background.width(); ++x) ASSERT_EQ(background.at(x, y).a, 255);
        }
        ASSERT_EQ(package.count("mask.raw"), 1u);
        EXPECT_EQ(package.at("mask.raw").size(), tools::kMaskSize);
    }
}

TEST_F(GeneratedData, MasksAgreeWithTheTilesPixelForPixel) {
    for (const GeneratedMap& m : kMaps) {
        SCOPED_TRACE(m.name);
        const std::map<std::string, std::string>& package = maps_[m.name];
        ASSERT_EQ(package.count("mask.raw"), 1u);
        const std::string& mask = package.at("mask.raw");
        ASSERT_EQ(mask.size(), tools::kMaskSize);
        size_t ground = 0;
        for (int t = 0; t < tools::kTileCount; ++t) {
            Canvas tile = picture(package, tools::tileMemberName(t));
            ASSERT_EQ(tile.width(), 256);
            // Tiles run five to a row of the 1280-pixel-wide map, so tile t starts at column 256 *
            // (t % 5) and row 256 * (t / 5); tile 7 starts at (512, 256).
            const int x0 = 256 * (t % 5), y0 = 256 * (t / 5);
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const uint8_t a = tile.at(x, y).a;
                    ASSERT_TRUE(a == 0 || a == 255)
                        << "tile " << t << " (" << x << ", " << y << ")";
                    // The mask holds one byte per map pixel, row by row with a stride of 1280. A 0
                    // marks ground (an opaque tile pixel) and a 1 marks air.
                    const char m = mask[static_cast<size_t>(y0 + y) * 1280 + (x0 + x)];
                    ASSERT_EQ(m, a == 255 ? 0 : 1)
                        << "map pixel (" << x0 + x << ", " << y0 + y << ")";
                    ground += m == 0;
                }
            }
        }
        // ground counts the mask's zeros over the whole map, and its share of kMaskSize must fall
        // inside the map's range; for Ilhas that is between 10% and 40%.
        EXPECT_GT(static_cast<double>(ground), m.minGround * tools::kMaskSize);
        EXPECT_LT(static_cast<double>(ground), m.maxGround * tools::kMaskSize);
    }
}

TEST_F(GeneratedData, StartPositionsHaveFlatGroundAndRoomAbove) {
    for (const GeneratedMap& m : kMaps) {
        SCOPED_TRACE(m.name);
        const std::map<std::string, std::string>& package = maps_[m.name];
        ASSERT_EQ(package.count("mask.raw"), 1u);
        const std::string& mask = package.at("mask.raw");
        ASSERT_EQ(mask.size(), tools::kMaskSize);
        // A zero byte in the 1280-wide mask is solid ground.
        auto solid = [&](int x, int y) { return mask[static_cast<size_t>(y) * 1280 + x] == 0; };
        // The first ground met when falling straight down from (x, fromY).
        auto landing = [&](int x, int fromY) {
            // Returns the first solid row at or below fromY, or -1 if the column is air all the
            // way down to row 767.
            for (int y = fromY; y < 768; ++y) {
                if (solid(x, y)) return y;
            }
            return -1;
        };
        struct Start {
            int x, y;
        };
        // One start is at (100, 50); eight more are at y = 10, spaced 64 pixels apart leftwards
        // from x = 1000: 1000, 936, and so on to 552.
        std::vector<Start> starts = {{100, 50}};
        for (int i = 0; i < 8; ++i) starts.push_back({1000 - 64 * i, 10});
        for (const Start& s : starts) {
            SCOPED_TRACE("start x = " + std::to_string(s.x));
            ASSERT_FALSE(solid(s.x, s.y)) << "starts inside the ground";
            const int ground = landing(s.x, s.y);
            ASSERT_GT(ground, 0) << "no ground below";
            EXPECT_LT(ground, 700) << "ground at the very bottom of the map";
            // Flat enough: the surface 12 pixels to each side is within 4 pixels.
            for (int dx : {-12, 12}) {
                // A side column with no ground returns -1, far from the centre landing, so it
                // fails the check too.
                const int side = landing(s.x + dx, s.y);
                EXPECT_NEAR(side, ground, 4) << "dx " << dx;
            }
            // Room for the vehicle and its rider above the landing point.
            for (int y = ground - 60; y < ground - 4; ++y) {
                for (int x = s.x - 32; x <= s.x + 32; ++x)
                    ASSERT_FALSE(solid(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST_F(GeneratedData, SoundPackageHoldsEveryEffectAsMono16BitWav) {
    const std::vector<std::string> expected = {
        "shot1.wav",     "shot2.wav",   "shot3.wav",  "shot4.wav", "shot5.wav",  "flight.wav",
        "explosion.wav", "landing.wav", "charge.wav", "turn.wav",  "result.wav",
    };
    // Each expected name is found below, so equal sizes mean the package holds exactly these
    // eleven effects and nothing more.
    EXPECT_EQ(sfx_.size(), expected.size());
    for (const std::string& name : expected) {
        const auto it = sfx_.find(name);
        ASSERT_NE(it, sfx_.end()) << name << " missing";
        kzt::WaveInfo info;
        std::string error;
        // readWaveInfo parses the member's bytes. Every effect must be mono, 22050 Hz and longer
        // than 0.2 seconds.
        ASSERT_TRUE(kzt::readWaveInfo(it->second, &info, &error)) << name << ": " << error;
        EXPECT_EQ(info.channels, 1) << name;
        EXPECT_EQ(info.sampleRate, 22050) << name;
        EXPECT_GT(info.seconds(), 0.2) << name;
    }
}

TEST_F(GeneratedData, GenerationIsDeterministic) {
    TempDir again;
    // The second run gets a fresh directory and no picture options, so only the data files are
    // compared.
    const tool_run::Result r = tool_run::run(MAKEASSETS_PATH, {again.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> files = {"Data/gfx.kpf", "Data/sfx.kpf"};
    for (const GeneratedMap& m : kMaps)
        files.push_back("Data/Mapas/" + std::string(m.name) + ".map");
    for (const std::string& file : files) {
        const std::string first = readFile(dir_->path() / file);
        // Requiring a non-empty first copy keeps two missing files from comparing equal.
        ASSERT_FALSE(first.empty()) << file;
        // EXPECT_TRUE on == avoids printing both whole packages when they differ.
        EXPECT_TRUE(first == readFile(again.path() / file)) << file << " differs between runs";
    }
    // The pictures asked for in the first run: the contact sheet and a whole view of each map.
    Canvas sheet;
    std::string error;
    EXPECT_TRUE(tools::decodeImage(readFile(dir_->path() / "sheet.png"), &sheet, &error)) << error;
    for (const GeneratedMap& m : kMaps) {
        Canvas preview;
        EXPECT_TRUE(tools::decodeImage(
            readFile(dir_->path() / "previews" / (std::string(m.name) + ".png")), &preview, &error))
            << m.name << ": " << error;
        // A preview shows the whole map at full size, one pixel per map pixel.
        EXPECT_EQ(preview.width(), tools::kMapWidth) << m.name;
        EXPECT_EQ(preview.height(), tools::kMapHeight) << m.name;
    }
    // Without the preview option no preview directory is made.
    EXPECT_FALSE(std::filesystem::exists(again.path() / "previews"));
}

TEST(MakeassetsErrors, ReportTheFileAndFail) {
    TempDir dir;
    // not-a-dir is a plain file, so makeassets cannot create Data/Mapas beneath it.
    testing_support::writeFile(dir / "not-a-dir", "x");
    testing_support::writeFile(dir / "not-a-font.ttf", "no font here");
    struct Case {
        std::vector<std::string> args;
        std::string named;  // the file the message must name
    };
    // The last two cases use the scratch directory itself as output, so they can fail only on the
    // font.
    const std::vector<Case> cases = {
        {{(dir / "not-a-dir").string()}, (dir / "not-a-dir").string()},
        // The output directory is checked before the font is even looked at.
        {{(dir / "not-a-dir").string(), "--font", (dir / "missing.ttf").string()},
         (dir / "not-a-dir").string() + "/Data/Mapas: cannot create directory"},
        {{dir.path().string(), "--font", (dir / "not-a-font.ttf").string()}, "not-a-font.ttf"},
        {{dir.path().string(), "--font", (dir / "missing.ttf").string()}, "missing.ttf"},
    };
    for (const Case& c : cases) {
        const tool_run::Result r = tool_run::run(MAKEASSETS_PATH, c.args);
        EXPECT_NE(r.status, 0) << c.named;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
    // No failing run leaves a graphics package in the scratch directory, including the two whose
    // output directory was usable.
    EXPECT_FALSE(std::filesystem::exists(dir / "Data" / "gfx.kpf"));
}

}  // namespace
