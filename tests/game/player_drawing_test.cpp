// Players' and particles' pictures: loading them from the graphics package and drawing them on
// the software device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sprite_batch.h"
#include "game/particle_sprites.h"
#include "game/particle_system.h"
#include "game/player.h"
#include "game/player_sprites.h"
#include "tests/game/device_fixture.h"
#include "tests/support/test_support.h"

using game_fixtures::Device;
using shellcast::ParticleSprites;
using shellcast::ParticleSystem;
using shellcast::Player;
using shellcast::PlayerSprites;
using testing_support::LogCapture;
using testing_support::ScopedWorkingDirectory;
using testing_support::TempDir;

// Each case writes a graphics package without the file named in `omit`, and expects init to fail
// and log a warning naming that file, or, for the case expected to load, success lines in the log.
TEST(PlayerPictures, EveryPictureMustBeInThePackage) {
    struct Case {
        std::string omit;
        bool loads;
    };
    const Case cases[] = {
        {"", true}, {"p3.tga", false}, {"mobile10.tga", false}, {"mobile01.tga", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.omit);
        Device device;
        TempDir dir;
        game_fixtures::writeGfxPackage(dir.path(), c.omit);
        // The capture is created before init so that it records the messages init logs while
        // loading.
        LogCapture log;
        PlayerSprites sprites;
        bool loaded = false;
        {
            // init reads the package from the working directory, so the temporary directory is
            // made current only for the init call, and the checks below run outside it.
            ScopedWorkingDirectory cwd(dir.path());
            loaded = sprites.init(640, 480, device.get(), gfx::Format::A1R5G5B5, gfx::kFilterPoint);
        }
        EXPECT_EQ(loaded, c.loads);
        if (c.loads) {
            // Two of the loaded pictures are checked by their success lines.
            EXPECT_TRUE(log.contains("> Textura p8.tga carregada com sucesso."));
            EXPECT_TRUE(log.contains("> Textura mobile10.tga carregada com sucesso."));
        } else {
            EXPECT_TRUE(log.contains(">WARNING: Faltando arquivo " + c.omit +
                                     " no arquivo de gfx gfx.kpf."));
        }
    }

    // No package at all: the first picture is reported missing.
    Device device;
    // Nothing is written to this directory, so there is no package to read.
    TempDir empty;
    LogCapture log;
    PlayerSprites sprites;
    {
        ScopedWorkingDirectory cwd(empty.path());
        EXPECT_FALSE(
            sprites.init(640, 480, device.get(), gfx::Format::A1R5G5B5, gfx::kFilterPoint));
    }
    // The warning names p1.tga, the picture init asks for first when the package is absent.
    EXPECT_TRUE(log.contains(">WARNING: Faltando arquivo p1.tga no arquivo de gfx gfx.kpf."));
}

namespace {

// A player of `character` riding `vehicle` with its contact point at (x, y).
Player standing(int32_t character, int32_t vehicle, float x, float y) {
    // Only these four fields are set, and every other field keeps the value a fresh Player has.
    Player player;
    player.character = character;
    player.vehicle = vehicle;
    player.x = x;
    player.y = y;
    return player;
}

// Draws `players` with the view at (viewX, viewY) and no aim sight; the number on screen.
int drawAll(PlayerSprites& sprites, const std::vector<Player>& players, int32_t viewX,
            int32_t viewY) {
    // An empty batch is passed where the aim sight would go, and every player is drawn with aim 0.
    kzt::SpriteBatch noHud;
    int drawn = 0;
    for (const Player& player : players) {
        // draw returns true only for a player it put on screen, so the count leaves out players
        // outside the view.
        if (sprites.draw(player, 0.0f, viewX, viewY, noHud)) ++drawn;
    }
    return drawn;
}

}  // namespace

TEST(PlayerPictures, OnlyPlayersOnScreenAreDrawnAndCounted) {
    Device device;
    TempDir dir;
    game_fixtures::writeGfxPackage(dir.path());
    PlayerSprites sprites;
    {
        ScopedWorkingDirectory cwd(dir.path());
        ASSERT_TRUE(sprites.init(640, 480, device.get(), gfx::Format::A1R5G5B5, gfx::kFilterPoint));
    }
    // With the view at (0, 0), the player at x 1200 lies beyond the 640-wide screen and is not
    // drawn.
    const std::vector<Player> players = {standing(0, 0, 100.0f, 300.0f),
                                         standing(1, 1, 1200.0f, 300.0f)};

    device.beginFrame(0xFF000000u);
    EXPECT_EQ(drawAll(sprites, players, 0, 0), 1);
    device.endFrame();
    // The 32x32 pictures stand on the contact point, centred on it.
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(100, 290), 0xFFFFFFFFu));
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(100, 310), 0xFF000000u));
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(130, 290), 0xFF000000u));

    // Scrolled to the right end of the map: the second player is on screen instead.
    device.beginFrame(0xFF000000u);
    // A view x of -640 moves map x 1200 to screen x 560, and moves the first player to x -540, off
    // screen.
    EXPECT_EQ(drawAll(sprites, players, -640, 0), 1);
    device.endFrame();
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(560, 290), 0xFFFFFFFFu));
}

TEST(ParticlePictures, DrawnOncePerStepUntilTheyGo) {
    constexpr float kStep = 0.125f;
    Device device;
    TempDir dir;
    game_fixtures::writeGfxPackage(dir.path());
    ParticleSprites sprites;
    {
        ScopedWorkingDirectory cwd(dir.path());
        ASSERT_TRUE(sprites.init(640, 480, device.get(), gfx::Format::A1R5G5B5, gfx::kFilterPoint));
    }
    ParticleSystem system;
    system.spawn(100.0f, 100.0f, 0.0f, 255.0f, 255, 255, 255, 0.5f);
    // At x 5000 this particle is never on screen, so each draw below counts only the first.
    system.spawn(5000.0f, 100.0f, 0.0f, 255.0f, 255, 255, 255, 0.5f);  // off screen
    device.beginFrame(0xFF000000u);
    EXPECT_EQ(sprites.draw(system.particles(), 0, 0), 1);
    device.endFrame();
    // Ageing follows each draw, so every draw uses the opacity from before that step.
    system.age(kStep);
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(100, 100), 0xFFFFFFFFu));
    // Drawn at the view offset: the map's top-left pixel on screen at (-50, 20).
    device.beginFrame(0xFF000000u);
    // With the view at (-50, 20), the particle at map (100, 100) lands on screen at (50, 120).
    EXPECT_EQ(sprites.draw(system.particles(), -50, 20), 1);
    device.endFrame();
    system.age(kStep);
    // After one step the particle is drawn at opacity 191 rather than 255, so this match allows
    // more difference.
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(50, 120), 0xFFFFFFFFu, 80));
    // Two more steps bring the age to 4 × 0.125 = 0.5, the lifetime, so both particles are removed
    // in the last step.
    for (int step = 0; step < 2; ++step) {
        EXPECT_EQ(sprites.draw(system.particles(), 0, 0), 1);
        system.age(kStep);
    }
    EXPECT_TRUE(system.particles().empty());
    // With no particles left, draw puts nothing on screen and returns 0.
    EXPECT_EQ(sprites.draw(system.particles(), 0, 0), 0);
}

TEST(ParticlePictures, AMissingPictureIsReported) {
    for (bool withPackage : {true, false}) {
        SCOPED_TRACE(withPackage);
        Device device;
        TempDir dir;
        // Both a package lacking explosao.tga and no package at all must produce the same warning.
        if (withPackage) game_fixtures::writeGfxPackage(dir.path(), "explosao.tga");
        LogCapture log;
        ParticleSprites sprites;
        {
            ScopedWorkingDirectory cwd(dir.path());
            EXPECT_FALSE(
                sprites.init(640, 480, device.get(), gfx::Format::A1R5G5B5, gfx::kFilterPoint));
        }
        EXPECT_TRUE(log.contains(">WARNING: Textura explosao.tga não encontrada."));
    }
}
