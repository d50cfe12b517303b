// Map packages on the software device: loading and its refusals, drawing the tiles and the
// background, and craters painted into the tiles exactly where the mask is carved.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "game/battlefield.h"
#include "game/controls.h"
#include "game/player.h"
#include "game/world.h"
#include "platform/gfx/texture.h"
#include "tests/game/device_fixture.h"
#include "tests/support/byte_strings.h"
#include "tests/support/test_support.h"

using game_fixtures::Device;
using game_fixtures::MapLayout;
using shellcast::Battlefield;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::tinyRleTga;

namespace {

// The package's file name; loadInto writes it into dir_ and load then looks it up by this name
// inside directory().
constexpr const char* kMapName = "test.map";

// A prepared battlefield on the device, and a directory for map packages.
class MapTest : public testing::Test {
  protected:
    // Every test starts from a battlefield prepared for a 640x480 screen on the fixture's device;
    // a failed init ends the test here, before any load is tried.
    void SetUp() override { ASSERT_TRUE(field_.init(640, 480, device_.get())); }

    bool load(const MapLayout& layout) { return loadInto(field_, layout); }
    // Writes the layout as a package and loads it, so each call replaces the file on disk. Tiles
    // load as A1R5G5B5, whose one alpha bit transparentTexels reads, and the background loads as
    // R5G6B5.
    bool loadInto(Battlefield& field, const MapLayout& layout) {
        game_fixtures::writeMap(dir_ / kMapName, layout);
        return field.load(kMapName, directory().c_str(), gfx::Format::A1R5G5B5, gfx::kFilterPoint,
                          gfx::Format::R5G6B5);
    }
    // The package directory as a string ending in a slash, the form in which every load call here
    // passes it.
    std::string directory() const { return dir_.path().string() + "/"; }

    // Transparency of every tile texel of `field`, as a 1280x768 map: true where the alpha bit
    // is clear.
    static std::vector<bool> transparentTexels(Battlefield& field) {
        // The map is five columns by three rows of 256-texel tiles (1280 = 5 * 256, 768 = 3 *
        // 256). Tile t sits at column t % 5 and row t / 5, so tile 7 starts at map (512, 256).
        std::vector<bool> transparent(static_cast<size_t>(1280) * 768);
        for (int32_t t = 0; t < Battlefield::kTileCount; ++t) {
            gfx::Texture* tile = field.texture(t);
            gfx::LockedRect locked{};
            // EXPECT rather than ASSERT because a function that returns a value cannot hold
            // gtest's ASSERT macros.
            EXPECT_EQ(tile->lockRect(0, &locked), gfx::kOk);
            for (int32_t y = 0; y < 256; ++y) {
                // Rows are stepped by the locked pitch, not by 256 * 2 bytes, because the pitch
                // may be wider than the visible row.
                const auto* row = reinterpret_cast<const uint16_t*>(
                    static_cast<const uint8_t*>(locked.bits) +
                    static_cast<size_t>(y) * static_cast<size_t>(locked.pitch));
                for (int32_t x = 0; x < 256; ++x) {
                    const size_t mapX = static_cast<size_t>(256 * (t % 5) + x);
                    const size_t mapY = static_cast<size_t>(256 * (t / 5) + y);
                    // Bit 15 is the single alpha bit of an A1R5G5B5 texel; a clear bit counts as
                    // transparent.
                    transparent[mapY * 1280 + mapX] = (row[x] & 0x8000) == 0;
                }
            }
            // Each tile is unlocked before the next is locked, so the loop holds at most one lock
            // at a time.
            tile->unlockRect(0);
        }
        return transparent;
    }
    // Reads back all fifteen tiles on every call, so a single probe always sees the current state
    // of the textures.
    bool tileTransparent(int32_t x, int32_t y) {
        return transparentTexels(field_)[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)];
    }

    Device device_;
    Battlefield field_;
    TempDir dir_;
};

}  // namespace

// Each refused package must log its own warning, leave the battlefield unloaded, and leave no
// terrain to collide with, draw or carve.
TEST_F(MapTest, RefusedPackagesSayWhyAndLeaveNoTerrain) {
    struct Case {
        const char* what;
        std::string message;
        // Edits a complete layout into the broken form that the case describes.
        void (*change)(MapLayout&);
    };
    const std::string map = kMapName;
    const Case cases[] = {
        {"fifteen members", "Arquivo de mapas " + map + " inválido.",
         [](MapLayout& s) {
             // Dropping two members leaves fifteen, so the member count is refused before any name
             // is looked up.
             s.members.erase("mask.raw");
             s.members.erase("fundo.tga");
         }},
        {"no 07.tga", "Faltando arquivo 07.tga no arquivo de mapas " + map + ".",
         [](MapLayout& s) {
             s.members.erase("07.tga");
             // The extra member keeps the count unchanged after the erase, so the load reaches the
             // check for a missing name instead of stopping at the member count.
             s.members["readme.txt"] = "x";
         }},
        {"no background", "Faltando arquivo fundo.tga no arquivo de mapas " + map + ".",
         [](MapLayout& s) {
             s.members.erase("fundo.tga");
             s.members["readme.txt"] = "x";
         }},
        {"no mask", "Faltando arquivo mask.raw no arquivo de mapas " + map + ".",
         [](MapLayout& s) {
             s.members.erase("mask.raw");
             s.members["readme.txt"] = "x";
         }},
        {"mask one byte too long",
         "Arquivo mask.raw contém um tamanho inválido no arquivo de mapas " + map + ".",
         [](MapLayout& s) { s.members["mask.raw"].push_back('\0'); }},
        {"a tile that is no picture", "Erro ao carregar 05.tga do arquivo de mapas " + map + ".",
         [](MapLayout& s) { s.members["05.tga"] = "not a picture"; }},
        {"every tile 20 bytes declaring 8192x8192",
         "Imagem 01.tga de 8192x8192 pixels excede o limite de 256 pixels por lado.",
         [](MapLayout& s) {
             // All fifteen tiles are replaced, and the warning names 01.tga, the first tile
             // checked.
             for (int t = 1; t <= 15; ++t) {
                 char member[16];
                 std::snprintf(member, sizeof member, "%02d.tga", t);
                 s.members[member] = tinyRleTga(8192);
             }
         }},
        {"a tile larger than a tile",
         "Imagem 09.tga de 257x257 pixels excede o limite de 256 pixels por lado.",
         [](MapLayout& s) { s.members["09.tga"] = tinyRleTga(257); }},
        {"a background larger than a map holds",
         "Imagem fundo.tga de 2048x2048 pixels excede o limite de 1024 pixels por lado.",
         [](MapLayout& s) { s.members["fundo.tga"] = tinyRleTga(2048); }},
        {"a background that is no picture",
         "Erro ao carregar fundo.tga do arquivo de mapas " + map + ".",
         [](MapLayout& s) { s.members["fundo.tga"] = std::string(300, '\x7f'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh layout with ground from row 400 for each case, so no case's edit carries into
        // the next.
        MapLayout layout = game_fixtures::mapLayout(400);
        c.change(layout);
        LogCapture log;
        EXPECT_FALSE(load(layout));
        EXPECT_TRUE(log.contains(">WARNING: " + c.message));
        EXPECT_FALSE(field_.loaded());
        // (100, 500) lies in the ground of the written mask, so a false answer shows that the
        // refused mask was not taken.
        EXPECT_FALSE(field_.isSolid(0, 0, 100, 500));
        EXPECT_FALSE(field_.hitsRect(0, 0, 0, 0, 1279, 767));
        float x = 0.0f, y = 0.0f;
        EXPECT_EQ(field_.drawTiles(x, y), 0);
        // The crater should change nothing on an unloaded map, so the byte after it is the free
        // value of 1 that init leaves; had the mask been read, row 500 would be ground.
        field_.carveCrater(0, 0, 100, 500, 30);
        EXPECT_EQ(field_.mask()[500 * 1280 + 100], 1);  // nothing was read into the mask
    }

    LogCapture log;
    // A package name with no file behind it at all, refused with the not-found warning.
    EXPECT_FALSE(field_.load("nowhere.map", directory().c_str(), gfx::Format::A1R5G5B5,
                             gfx::kFilterPoint, gfx::Format::R5G6B5));
    EXPECT_TRUE(log.contains(">WARNING: Arquivo de mapas nowhere.map não encontrado."));
}

// Members are checked in a fixed order, and the first failure stops the load with its warning.
TEST_F(MapTest, MembersAreCheckedInTheirOrder) {
    // Without 07.tga: tiles 01 to 06 were loaded, then the load stops at the missing one.
    MapLayout layout = game_fixtures::mapLayout(400);
    layout.members.erase("07.tga");
    layout.members.erase("fundo.tga");  // a later member missing too: not reached
    // Two names added for the two erased, keeping the member count that the package needs.
    layout.members["a.txt"] = "a";
    layout.members["b.txt"] = "b";
    LogCapture log;
    EXPECT_FALSE(load(layout));
    const std::vector<std::string> expected = {
        "> Textura 01.tga carregada com sucesso.",
        "> Textura 02.tga carregada com sucesso.",
        "> Textura 03.tga carregada com sucesso.",
        "> Textura 04.tga carregada com sucesso.",
        "> Textura 05.tga carregada com sucesso.",
        "> Textura 06.tga carregada com sucesso.",
        ">WARNING: Faltando arquivo 07.tga no arquivo de mapas test.map.",
    };
    // Only tile and warning lines are compared, so other messages in the log cannot disturb the
    // expected sequence.
    std::vector<std::string> lines;
    for (const std::string& line : log.lines()) {
        if (line.find("Textura") != std::string::npos ||
            line.find("WARNING") != std::string::npos) {
            lines.push_back(line);
        }
    }
    EXPECT_EQ(lines, expected);

    // Fifteen members: refused before any member is looked up.
    MapLayout fifteen = game_fixtures::mapLayout(400);
    // Erasing 01.tga would produce a missing-member warning if names were checked before the
    // count, so its absence from the log shows the order.
    fifteen.members.erase("01.tga");  // would be reported first if members were looked up
    fifteen.members.erase("fundo.tga");
    LogCapture second;
    EXPECT_FALSE(load(fifteen));
    EXPECT_TRUE(second.contains(">WARNING: Arquivo de mapas test.map inválido."));
    for (const std::string& line : second.lines()) {
        EXPECT_EQ(line.find("Textura"), std::string::npos) << line;
        EXPECT_EQ(line.find("Faltando"), std::string::npos) << line;
    }
}

// A full mask is taken whole, while a shorter mask fills only its first rows and leaves the rest
// free.
TEST_F(MapTest, LoadsTheMaskWholeOrFromAShortStart) {
    LogCapture log;
    ASSERT_TRUE(load(game_fixtures::mapLayout(400)));
    EXPECT_TRUE(
        log.contains("> Arquivo de colisão mask.raw carregado com sucesso do mapa test.map."));
    EXPECT_TRUE(log.contains("> Mapa [test.map] carregado com sucesso."));
    EXPECT_TRUE(field_.loaded());
    // The layout puts ground from row 400 down: row 399 is free and row 400 is solid.
    EXPECT_FALSE(field_.isSolid(0, 0, 1279, 399));
    EXPECT_TRUE(field_.isSolid(0, 0, 0, 400));
    EXPECT_TRUE(field_.isSolid(0, 0, 1279, 767));  // the last byte of a whole mask

    // A mask of two rows on a fresh battlefield: the rest is free space.
    Battlefield fresh;
    ASSERT_TRUE(fresh.init(640, 480, device_.get()));
    MapLayout layout = game_fixtures::mapLayout(0);
    // mapLayout(0) is solid everywhere; cut to 2 * 1280 bytes, only map rows 0 and 1 are solid.
    layout.members["mask.raw"].resize(2 * 1280);
    game_fixtures::writeMap(dir_ / "short.map", layout);
    ASSERT_TRUE(fresh.load("short.map", directory().c_str(), gfx::Format::A1R5G5B5,
                           gfx::kFilterPoint, gfx::Format::R5G6B5));
    EXPECT_TRUE(fresh.isSolid(0, 0, 1279, 1));
    EXPECT_FALSE(fresh.isSolid(0, 0, 0, 2));
    EXPECT_FALSE(fresh.isSolid(0, 0, 1279, 767));
}

// A failed load discards the map loaded before it, and a later good load still works.
TEST_F(MapTest, ALoadReplacesAnEarlierMapAndAFailedOneLeavesNone) {
    ASSERT_TRUE(load(game_fixtures::mapLayout(400)));
    ASSERT_NE(field_.texture(0), nullptr);
    MapLayout broken = game_fixtures::mapLayout(200);
    // Removing the background and adding a.txt keeps seventeen members, so the load fails on the
    // missing background after the tiles.
    broken.members.erase("fundo.tga");
    broken.members["a.txt"] = "a";
    EXPECT_FALSE(load(broken));
    // The earlier map's textures are gone, so it can neither be drawn nor answer.
    EXPECT_FALSE(field_.loaded());
    EXPECT_EQ(field_.texture(0), nullptr);
    EXPECT_FALSE(field_.isSolid(0, 0, 0, 500));
    float x = 0.0f, y = 0.0f;
    EXPECT_EQ(field_.drawTiles(x, y), 0);

    // Ground from row 200 this time, so the answers can only come from the new mask.
    ASSERT_TRUE(load(game_fixtures::mapLayout(200)));
    EXPECT_TRUE(field_.isSolid(0, 0, 0, 200));
    EXPECT_FALSE(field_.isSolid(0, 0, 0, 199));
}

TEST_F(MapTest, TilesAndBackgroundAreDrawnWhereTheViewPutsThem) {
    // With ground from row 0 every texel is opaque, so each probe sees its tile's own colour.
    ASSERT_TRUE(load(game_fixtures::mapLayout(0)));  // every tile opaque
    struct Probe {
        int32_t sx, sy, tile;
    };
    struct Case {
        float viewX, viewY;
        int32_t drawn;
        std::vector<Probe> probes;
    };
    // At view (0, 0) the 640x480 screen covers map columns 0 to 639 and rows 0 to 479: tile
    // columns 0 to 2 and tile rows 0 and 1, six tiles.
    const Case cases[] = {
        // Tiles 0, 1, 2 at x = 0, 256, 512 and 5, 6, 7 below them.
        {0.0f,
         0.0f,
         6,
         {{128, 128, 0}, {384, 128, 1}, {600, 128, 2}, {128, 400, 5}, {600, 400, 7}}},
        // Columns 2 to 4 of rows 1 and 2: tile 7 at (-128, -32), 8 at (128, -32), 9 at (384, -32).
        {-640.0f,
         -288.0f,
         6,
         {{10, 10, 7}, {200, 10, 8}, {500, 10, 9}, {10, 300, 12}, {600, 470, 14}}},
        // Clamped to (-640, 288): the map's top row starts 288 rows down.
        {-700.0f, 300.0f, 3, {{10, 300, 2}, {200, 300, 3}, {500, 300, 4}}},
    };
    // Each view is drawn into its own frame and read back from the device's pixels before the next
    // view is drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewX << "," << c.viewY);
        // Cleared to opaque black, so any pixel left undrawn would fail the colour probes.
        device_.beginFrame(0xFF000000u);
        float x = c.viewX, y = c.viewY;
        // drawTiles takes the view by reference and returns the number of tiles drawn; the third
        // case draws only the top row, giving 3.
        EXPECT_EQ(field_.drawTiles(x, y), c.drawn);
        device_.endFrame();
        for (const Probe& p : c.probes) {
            EXPECT_TRUE(
                game_fixtures::sameColour(device_.pixel(p.sx, p.sy),
                                          game_fixtures::toArgb(game_fixtures::tileColour(p.tile))))
                << "tile " << p.tile << " at " << p.sx << "," << p.sy << ": " << std::hex
                << device_.pixel(p.sx, p.sy);
        }
    }

    // The background moves at half speed: its quadrants meet at its centre, which lies at
    // (-1 + 480, -145 + 384) for the view (0, 0) and at (-321 + 480, -289 + 384) for (-640, -288).
    struct Background {
        float viewX, viewY;
        int32_t centreX, centreY;
    };
    // The centre moves by half the view offset: from (479, 239) at view (0, 0) to (479 - 320, 239
    // - 144) = (159, 95) at view (-640, -288).
    const Background backgrounds[] = {{0.0f, 0.0f, 479, 239}, {-640.0f, -288.0f, 159, 95}};
    for (const Background& b : backgrounds) {
        SCOPED_TRACE(testing::Message() << "background " << b.viewX << "," << b.viewY);
        device_.beginFrame(0xFF000000u);
        float x = b.viewX, y = b.viewY;
        field_.drawBackground(x, y);
        device_.endFrame();
        const int32_t d = 12;
        // One probe 12 pixels diagonally into each quadrant, in the order top-left, top-right,
        // bottom-left, bottom-right that backgroundQuadrant(q) expects.
        const int32_t probes[4][2] = {{b.centreX - d, b.centreY - d},
                                      {b.centreX + d, b.centreY - d},
                                      {b.centreX - d, b.centreY + d},
                                      {b.centreX + d, b.centreY + d}};
        for (int q = 0; q < 4; ++q) {
            EXPECT_TRUE(game_fixtures::sameColour(
                device_.pixel(probes[q][0], probes[q][1]),
                game_fixtures::toArgb(game_fixtures::backgroundQuadrant(q))))
                << "quadrant " << q << ": " << std::hex
                << device_.pixel(probes[q][0], probes[q][1]);
        }
    }
}

// A crater at map (250, 100) with radius 30 crosses the border between tiles 0 and 1 at column
// 256.
TEST_F(MapTest, ACraterAcrossATileBorderIsPaintedIntoBothTiles) {
    ASSERT_TRUE(load(game_fixtures::mapLayout(0)));
    field_.carveCrater(0, 0, 250, 100, 30);
    // The mask has the hole at once; the tiles' pictures get it when the craters are painted.
    EXPECT_FALSE(field_.isSolid(0, 0, 250, 100));
    // Carving frees the mask but leaves the tile pictures untouched until paintCraters runs.
    EXPECT_FALSE(tileTransparent(250, 100));
    field_.paintCraters();
    // The disc spans map columns 221 to 279: tile 1 gets its columns 0 to 23.
    EXPECT_TRUE(tileTransparent(221, 100));
    // Column 220 is 30 columns from the centre, one past the disc's reach of 29, so it stays
    // opaque.
    EXPECT_FALSE(tileTransparent(220, 100));
    EXPECT_TRUE(tileTransparent(255, 100));
    EXPECT_TRUE(tileTransparent(256, 100));
    EXPECT_TRUE(tileTransparent(279, 100));
    EXPECT_FALSE(tileTransparent(280, 100));
    EXPECT_FALSE(field_.isSolid(0, 0, 279, 100));
    // The painted pixels match the mask exactly: the last free column is 279, and 280 is solid in
    // both.
    EXPECT_TRUE(field_.isSolid(0, 0, 280, 100));

    // The hole shows the background through the tiles: at view (0, 0) map (250, 100) is on
    // screen at (250, 100), in the background's top-left quadrant.
    device_.beginFrame(0xFF000000u);
    float x = 0.0f, y = 0.0f;
    // The background is drawn first and the tiles over it, so a transparent texel lets the
    // background show through.
    field_.drawBackground(x, y);
    field_.drawTiles(x, y);
    device_.endFrame();
    EXPECT_TRUE(game_fixtures::sameColour(
        device_.pixel(250, 100), game_fixtures::toArgb(game_fixtures::backgroundQuadrant(0))));
    // (200, 100) is 50 columns from the centre, outside the disc, so tile 0's own colour is still
    // drawn there.
    EXPECT_TRUE(game_fixtures::sameColour(device_.pixel(200, 100),
                                          game_fixtures::toArgb(game_fixtures::tileColour(0))));
}

// After random carving by the pointer and by shell impacts, painting must make the tile
// transparency equal the mask's free pixels at every map pixel.
TEST_F(MapTest, EveryCarvedPixelIsAHoleInBothTheMaskAndTheTiles) {
    // Ground from row 300 down; the sky above is transparent in the tiles and free in the mask.
    constexpr float kStep = 0.02f;
    // The battlefield belongs to a World here, so that carving goes through world.step and the
    // players' shots.
    shellcast::World world;
    Battlefield& field = world.battlefield();
    ASSERT_TRUE(field.init(640, 480, device_.get()));
    ASSERT_TRUE(loadInto(field, game_fixtures::mapLayout(300)));
    // Both generators are seeded with fixed values, so every run carves the same craters.
    std::mt19937 random(20261212);
    world.random().reseed(7);

    // Craters from the pointer, with view offsets and screen points anywhere (also off the map).
    for (int i = 0; i < 150; ++i) {
        shellcast::Controls controls;
        controls.carve = true;
        // The view offsets cover the whole clamped range, -640..0 and -288..288, and the pointer
        // reaches 40 pixels past each side of the 640x480 screen.
        controls.viewX = static_cast<int32_t>(random() % 641) - 640;
        controls.viewY = static_cast<int32_t>(random() % 577) - 288;
        controls.pointerX = static_cast<int32_t>(random() % 720) - 40;
        controls.pointerY = static_cast<int32_t>(random() % 560) - 40;
        world.step(kStep, controls);
    }
    // Shell impacts: players spread over the map fire at random angles and strengths.
    shellcast::PlayerList& players = world.players();
    for (int i = 0; i < 8; ++i) {
        const std::string name = "kzt_" + std::to_string(i);
        ASSERT_TRUE(players.add(name.c_str(), 0, 0, true));
        // Players stand at x = 80, 230, ... 1130, all at height 250, above the ground that starts
        // at row 300.
        players.setPosition(name.c_str(), 80.0f + 150.0f * static_cast<float>(i), 250.0f);
    }
    int impacts = 0;
    for (int shot = 0; shot < 60; ++shot) {
        const std::string name = "kzt_" + std::to_string(shot % 8);
        shellcast::Player& player = *players.playerAt(shot % 8);
        player.facing = static_cast<int32_t>(random() % 2);
        // The aim is drawn from 0 to 1.570 in steps of 0.001, and the fire strength in the next
        // line from 10 to 69.
        player.aim = static_cast<float>(random() % 1571) / 1000.0f;
        ASSERT_TRUE(players.fire(name.c_str(), static_cast<float>(10 + random() % 60)));
        // Each shot is stepped until it is no longer active, capped at 2000 steps so that a shot
        // which never lands cannot hang the test.
        for (int step = 0; step < 2000 && players.shot().active; ++step) {
            world.step(kStep, shellcast::Controls{});
        }
        const float x = players.shot().x, y = players.shot().y;
        // Only shots that end on the map count, and at least 21 of the 60 must, so that the shots
        // really carve the ground.
        if (x >= 0.0f && x <= 1280.0f && y >= 0.0f && y <= 768.0f) ++impacts;
    }
    EXPECT_GT(impacts, 20);

    // Carving changed only the mask so far: the ground's pictures are still whole.
    const auto groundHoles = [](const std::vector<bool>& holes) {
        int64_t count = 0;
        // Counts only from row 300 down, the ground, since the sky above is free and transparent
        // from the start.
        for (size_t i = static_cast<size_t>(300) * 1280; i < holes.size(); ++i) count += holes[i];
        return count;
    };
    std::vector<bool> freeInMask(static_cast<size_t>(1280) * 768);
    // A copy of the mask taken before painting, read as free wherever the byte is nonzero.
    for (size_t i = 0; i < freeInMask.size(); ++i) freeInMask[i] = field.mask()[i] != 0;
    EXPECT_GT(groundHoles(freeInMask), 100000);
    EXPECT_EQ(groundHoles(transparentTexels(field)), 0);

    field.paintCraters();
    const std::vector<bool> transparent = transparentTexels(field);
    for (int32_t y = 0; y < 768; ++y) {
        for (int32_t x = 0; x < 1280; ++x) {
            const size_t i = static_cast<size_t>(y) * 1280 + static_cast<size_t>(x);
            // ASSERT stops at the first mismatch, so a wrong painting reports one pixel rather
            // than up to 983040 failures.
            ASSERT_EQ(transparent[i], freeInMask[i]) << "map pixel " << x << "," << y;
        }
    }
}
