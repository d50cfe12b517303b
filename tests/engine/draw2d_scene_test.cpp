// A whole scene from the generated game data, drawn with every 2-D class: the map's
// background and terrain tiles with two craters painted into them, vehicles and characters
// upright and tilted, explosion particles, a status bar, and text upright, centred, scaled
// and rotated. Written to draw2d_scene.png in the working directory for looking at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/package_file.h"
#include "engine/paint_tex.h"
#include "engine/sprite_batch.h"
#include "engine/texture_list.h"
#include "platform/gfx/math3d.h"
#include "tests/engine/draw2d_fixture.h"

namespace {

// With screen = map + view, the first crater at map (400, 468) appears at screen (300, 180).
constexpr int32_t kScreenW = 640, kScreenH = 480;
constexpr int32_t kViewX = -100, kViewY = -288;  // screen = map + view

struct Crater {
    int32_t x, y;  // map pixels
};
// Map tiles are 256 pixels, so the first crater lies inside tile 6. The second sits on the corner
// shared by tiles 6, 7, 11 and 12, and the inclusive test below paints it into all four.
constexpr Crater kCraters[] = {{400, 468}, {512, 512}};

// Paints a crater into the tiles it touches, tile by tile in each tile's own pixels.
void paintCrater(kzt::PaintTex& paint, int32_t cx, int32_t cy, int32_t radius) {
    // The map is 5 columns by 3 rows of tiles, and tile 5m + k covers map x 256k to 256k + 256 and
    // y 256m to 256m + 256.
    for (int32_t m = 0; m < 3; ++m)
        for (int32_t k = 0; k < 5; ++k) {
            // A tile is skipped when the crater's bounding box misses it or when the lock fails; a
            // box that only touches a tile's edge still paints it.
            if (cx + radius < 256 * k || cx - radius > 256 * k + 256 || cy + radius < 256 * m ||
                cy - radius > 256 * m + 256 || !paint.lock(5 * m + k))
                continue;
            // The centre is moved into tile-local pixels. All four values are zero, and the checks
            // below expect the background to show through where the crater is painted.
            paint.fillCircle(cx - 256 * k, cy - 256 * m, radius, 0, 0, 0, 0);
            paint.unlock();
        }
}

TEST(Draw2dSceneTest, SceneFromTheGameData) {
    const std::filesystem::path data = SHELLCAST_DATA_DIR;
    // Without the generated data the test is skipped instead of failing.
    if (!std::filesystem::exists(data / "gfx.kpf") ||
        !std::filesystem::exists(data / "Mapas" / "Mapa Teste.map"))
        GTEST_SKIP() << "no generated game data in " << data << " (build the game_data target)";

    draw2d_test::TestDevice device(kScreenW, kScreenH);
    gfx::Device* d = device.device();
    // The game's camera and filters: linear sampling, the projection from x = -1.
    const gfx::Matrix projection =
        gfx::matrixOrthoOffCenterLH(-1.0f, kScreenW, 0.0f, kScreenH, 0.0f, 10.0f);
    d->setTransform(gfx::TransformState::Projection, &projection);
    d->setTextureStageState(0, gfx::tss::kMagFilter, gfx::kTexfLinear);
    d->setTextureStageState(0, gfx::tss::kMinFilter, gfx::kTexfLinear);

    // The package paths end in a backslash, the separator PackageFile is given here.
    const std::string dataDir = data.string() + "\\";
    const std::string mapDir = (data / "Mapas").string() + "\\";
    kzt::PackageFile gfxPackage, mapPackage;
    ASSERT_TRUE(gfxPackage.open("gfx.kpf", dataDir.c_str()));
    ASSERT_TRUE(mapPackage.open("Mapa Teste.map", mapDir.c_str()));

    kzt::TextureList textures, mapTextures;
    textures.setDevice(d);
    mapTextures.setDevice(d);
    // Sprites use one-bit alpha, the font uses four-bit alpha for its soft edges, and the
    // background has no alpha.
    for (const char* name :
         {"mobile01.tga", "mobile04.tga", "mobile07.tga", "p1.tga", "p3.tga", "explosao.tga"})
        ASSERT_TRUE(textures.load(name, "", 0, gfx::Format::A1R5G5B5, 2, 1,
                                  kzt::TextureSource::Package, &gfxPackage));
    ASSERT_TRUE(textures.load("fonte01.tga", "", 0, gfx::Format::A4R4G4B4, 2, 1,
                              kzt::TextureSource::Package, &gfxPackage));
    char tileName[16];
    for (int t = 1; t <= 15; ++t) {
        std::snprintf(tileName, sizeof tileName, "%02d.tga", t);
        ASSERT_TRUE(mapTextures.load(tileName, "", 0, gfx::Format::A1R5G5B5, 2, 1,
                                     kzt::TextureSource::Package, &mapPackage));
    }
    ASSERT_TRUE(mapTextures.load("fundo.tga", "", 0, gfx::Format::R5G6B5, 2, 1,
                                 kzt::TextureSource::Package, &mapPackage));

    // Terrain: 15 tiles and the background in one batch; the craters painted into the tiles.
    kzt::SpriteBatch map;
    map.createVertexBuffer(d, kScreenW, kScreenH);
    // Sixteen sprites: the 15 tiles at 0–14 and the background at 15, with a 1280 x 768 frame.
    ASSERT_TRUE(map.createSprites(16));
    for (int32_t t = 0; t < 15; ++t)
        ASSERT_TRUE(map.setSprite(t, mapTextures.getByIndex(static_cast<uint32_t>(t)), 1, 1, 0, 0));
    ASSERT_TRUE(map.setSprite(15, mapTextures.find("fundo.tga", true), 1, 1, 1280, 768));
    kzt::PaintTex paint;
    // The paint list holds the same 15 textures as the tile sprites, so the craters painted into
    // them appear when the tiles are drawn.
    ASSERT_TRUE(paint.createList(15, d));
    for (int32_t t = 0; t < 15; ++t)
        ASSERT_TRUE(paint.setTexture(t, mapTextures.getByIndex(static_cast<uint32_t>(t))));
    for (const Crater& c : kCraters) paintCrater(paint, c.x, c.y, 30);

    auto drawTerrain = [&](bool tiles) {
        // The background is drawn at (-51, -289), which comes from half of the view offset plus a
        // fixed shift. Tile t is drawn at column t % 5 and row t / 5, so tile 6 lands at (156,
        // -32).
        map.draw(15, kViewX / 2 - 1, kViewY / 2 - 145, 0, 0, 0xFFFFFFFF, 0.0f, 255, 0.0f, 0.0f,
                 false);
        if (!tiles) return;
        for (int32_t t = 0; t < 15; ++t)
            map.draw(t, 256 * (t % 5) + kViewX, 256 * (t / 5) + kViewY, 0, 0, 0xFFFFFFFF, 0.0f, 255,
                     0.0f, 0.0f, false);
    };
    // The background alone, to compare the craters with.
    drawTerrain(false);
    const uint32_t behindCrater = device.rgb(kCraters[0].x + kViewX, kCraters[0].y + kViewY);
    // Forty-five pixels below the crater centre is outside its radius of 30, where the tile's own
    // ground should be.
    const uint32_t behindGround = device.rgb(kCraters[0].x + kViewX, kCraters[0].y + kViewY + 45);
    device.clear(0);
    drawTerrain(true);
    // Inside the crater the full scene must equal the background alone.
    EXPECT_EQ(device.rgb(kCraters[0].x + kViewX, kCraters[0].y + kViewY), behindCrater);
    // The order in which function arguments are evaluated is unspecified. The lambda therefore
    // ends by redrawing the full terrain, so the left side reads the same scene whichever side
    // runs first. The point (10, -10) from the second crater's centre is about 14 pixels away,
    // inside the radius.
    EXPECT_EQ(device.rgb(kCraters[1].x + kViewX + 10, kCraters[1].y + kViewY - 10), [&] {
        device.clear(0);
        drawTerrain(false);
        const uint32_t c = device.rgb(kCraters[1].x + kViewX + 10, kCraters[1].y + kViewY - 10);
        device.clear(0);
        drawTerrain(true);
        return c;
    }());
    EXPECT_NE(device.rgb(kCraters[0].x + kViewX, kCraters[0].y + kViewY + 45), behindGround)
        << "the ground below the crater should hide the background";

    // Vehicles with their riders, upright and tilted about the middle of their bottom edge.
    kzt::SpriteBatch players;
    players.createVertexBuffer(d, kScreenW, kScreenH);
    ASSERT_TRUE(players.createSprites(5));
    const char* names[] = {"mobile01.tga", "mobile04.tga", "mobile07.tga", "p1.tga", "p3.tga"};
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(players.setSprite(i, textures.find(names[i], true), 1, 1, 0, 0));
    struct Rider {
        int32_t vehicle, character, x, y;
        float tilt;
        int32_t flip;
    };
    const Rider riders[] = {
        {0, 3, 90, 300, 0.0f, 0}, {1, 4, 250, 330, 0.3f, 2}, {2, 3, 470, 300, -0.5f, 0}};
    for (const Rider& r : riders) {
        // Each character is drawn 20 pixels above its vehicle and before it, so the vehicle blends
        // over any overlap.
        players.draw(r.character, r.x, r.y - 20, 0, r.flip, 0xFFFFFFFF, r.tilt, 255, 0.5f, 1.0f,
                     true);
        players.draw(r.vehicle, r.x, r.y, 0, r.flip, 0xFFFFFFFF, r.tilt, 255, 0.5f, 1.0f, true);
    }

    // Explosion particles over the first crater: turned, tinted and fading.
    kzt::SpriteBatch particles;
    particles.createVertexBuffer(d, kScreenW, kScreenH);
    ASSERT_TRUE(particles.createSprites(1));
    ASSERT_TRUE(particles.setSprite(0, textures.find("explosao.tga", true), 1, 1, 0, 0));
    particles.draw(0, kCraters[0].x + kViewX, kCraters[0].y + kViewY, 0, 0, 0xFFFFFFFF, 0.0f, 255,
                   0.5f, 0.5f, true);
    particles.draw(0, kCraters[0].x + kViewX + 40, kCraters[0].y + kViewY - 30, 0, 0, 0xFFFFC080,
                   0.8f, 0, 0.5f, 0.5f, true);
    particles.draw(0, kCraters[0].x + kViewX - 40, kCraters[0].y + kViewY - 25, 0, 0, 0xFFFFFFFF,
                   2.0f, 110, 0.5f, 0.5f, true);

    // Text: a status line, names on translucent boxes, a large centred readout, a turned line.
    kzt::BitmapFont font;
    font.createVertexBuffer(d, kScreenW, kScreenH);
    font.setTexture(textures.find("fonte01.tga", true));
    ASSERT_TRUE(font.loadGlyphSizes("fonte01.dat", "", kzt::TextureSource::Package, &gfxPackage));
    kzt::SpriteBatch hud;
    hud.createVertexBuffer(d, kScreenW, kScreenH);
    ASSERT_TRUE(hud.createSprites(1));
    // An untextured 128 x 128 sprite whose frame is resized before each box; its colour alone sets
    // the box's tint and alpha.
    ASSERT_TRUE(hud.setSprite(0, nullptr, 1, 1, 128, 128));
    font.drawText(8, 8, 0xFFFFFFFF, 0.0f, "KZT Shellcast beta - %d sprites, \xe2ngulo %d\xb0", 11,
                  45);
    for (const Rider& r : riders) {
        // The box is as wide as the measured text and is shifted left by half of it, so a width of
        // 100 puts its left edge at r.x - 50, under the horizontally centred name.
        const int32_t w = font.textWidth("Jogador 01");
        hud.setFrameSize(0, w, 18);
        hud.draw(0, r.x - w / 2, r.y - 86, 0, 0, 0x80000000, 0.0f, 255, 0.0f, 0.0f, false);
        font.setCentring(true, false);
        font.drawText(r.x, r.y - 85, 0xFFFFFF00, 0.0f, "Jogador 01");
        // Centring is turned off after each name so it does not carry into later text.
        font.setCentring(false, false);
    }
    hud.setFrameSize(0, 200, 12);
    hud.draw(0, 220, 455, 0, 0, 0xC0FF4020, 0.0f, 255, 0.0f, 0.0f, false);
    font.setCentring(true, true);
    // The readout is drawn at 32 x 32, centred both ways; the size and centring are then put back
    // for the rotated line.
    font.setCharSize(32, 32);
    font.drawText(560, 60, 0xFFFFFFFF, 0.0f, "%d", 12);
    font.setCharSize(16, 16);
    font.setCentring(false, false);
    font.drawText(20, 440, 0xFF80FFFF, 0.15f, "Texto girado 0,15 rad");

    // The image goes to the current working directory and is only checked for existence, not
    // compared.
    device.writePng("draw2d_scene.png");
    EXPECT_TRUE(std::filesystem::exists("draw2d_scene.png"));
    paint.createList(0, d);
}

}  // namespace
