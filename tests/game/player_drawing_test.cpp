// Players' and particles' pictures: loading them from the graphics package and drawing them on
// the software device.

#include <gtest/gtest.h>

#include <string>

#include "game/game_objects.h"
#include "game/particle_system.h"
#include "game/player_list.h"
#include "tests/game/device_fixture.h"
#include "tests/game/game_fixtures.h"
#include "tests/support/test_support.h"

using game_fixtures::Device;
using shellcast::ParticleSystem;
using shellcast::PlayerList;
using testing_support::LogCapture;
using testing_support::ScopedWorkingDirectory;
using testing_support::TempDir;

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
        LogCapture log;
        PlayerList list;
        bool loaded = false;
        {
            ScopedWorkingDirectory cwd(dir.path());
            loaded = list.init(640, 480, device.get(), gfx::Format::A1R5G5B5, gfx::kFilterPoint);
        }
        EXPECT_EQ(loaded, c.loads);
        if (c.loads) {
            EXPECT_TRUE(log.contains("> Textura p8.tga carregada com sucesso."));
            EXPECT_TRUE(log.contains("> Textura mobile10.tga carregada com sucesso."));
        } else {
            EXPECT_TRUE(log.contains(">WARNING: Faltando arquivo " + c.omit +
                                     " no arquivo de gfx gfx.kpf."));
        }
    }

    // No package at all: the first picture is reported missing.
    Device device;
    TempDir empty;
    LogCapture log;
    PlayerList list;
    {
        ScopedWorkingDirectory cwd(empty.path());
        EXPECT_FALSE(list.init(640, 480, device.get(), gfx::Format::A1R5G5B5, gfx::kFilterPoint));
    }
    EXPECT_TRUE(log.contains(">WARNING: Faltando arquivo p1.tga no arquivo de gfx gfx.kpf."));
}

TEST(PlayerPictures, OnlyPlayersOnScreenAreDrawnAndCounted) {
    // A device-less battlefield hands a null device to the drawing modules: made first.
    game_fixtures::Field field(game_fixtures::Mask().floor(500));
    Device device;
    TempDir dir;
    game_fixtures::writeGfxPackage(dir.path());
    PlayerList list;
    {
        ScopedWorkingDirectory cwd(dir.path());
        ASSERT_TRUE(list.init(640, 480, device.get(), gfx::Format::A1R5G5B5, gfx::kFilterPoint));
    }
    game_fixtures::calmEnvironment(0.0f);  // nobody moves
    ASSERT_TRUE(list.add("on", 0, 0, 0));
    ASSERT_TRUE(list.add("off", 1, 1, 1));
    list.setPosition("on", 100.0f, 300.0f);
    list.setPosition("off", 1200.0f, 300.0f);

    device.beginFrame(0xFF000000u);
    list.setView(0, 0);
    EXPECT_EQ(list.update(), 1);
    device.endFrame();
    // The 32x32 pictures stand on the contact point, centred on it.
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(100, 290), 0xFFFFFFFFu));
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(100, 310), 0xFF000000u));
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(130, 290), 0xFF000000u));

    // Scrolled to the right end of the map: the second player is on screen instead.
    device.beginFrame(0xFF000000u);
    list.setView(-640, 0);
    EXPECT_EQ(list.update(), 1);
    device.endFrame();
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(560, 290), 0xFFFFFFFFu));
}

TEST(ParticlePictures, DrawnOncePerCallUntilTheyGo) {
    Device device;
    TempDir dir;
    game_fixtures::writeGfxPackage(dir.path());
    ParticleSystem system;
    {
        ScopedWorkingDirectory cwd(dir.path());
        ASSERT_TRUE(system.init(640, 480, device.get(), gfx::Format::A1R5G5B5, gfx::kFilterPoint));
    }
    game_fixtures::calmEnvironment(0.125f);
    system.spawn(100.0f, 100.0f, 0.0f, 255.0f, 255, 255, 255, 0.5f);
    system.spawn(5000.0f, 100.0f, 0.0f, 255.0f, 255, 255, 255, 0.5f);  // off screen
    device.beginFrame(0xFF000000u);
    EXPECT_EQ(system.updateAndDraw(0, 0), 1);
    device.endFrame();
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(100, 100), 0xFFFFFFFFu));
    // Drawn at the view offset: the map's top-left pixel on screen at (-50, 20).
    device.beginFrame(0xFF000000u);
    EXPECT_EQ(system.updateAndDraw(-50, 20), 1);
    device.endFrame();
    EXPECT_TRUE(game_fixtures::sameColour(device.pixel(50, 120), 0xFFFFFFFFu, 80));
    EXPECT_EQ(system.updateAndDraw(0, 0), 1);
    EXPECT_EQ(system.updateAndDraw(0, 0), 1);
    EXPECT_TRUE(system.particles().empty());
    EXPECT_EQ(system.updateAndDraw(0, 0), 0);
}

TEST(ParticlePictures, AMissingPictureIsReported) {
    for (bool withPackage : {true, false}) {
        SCOPED_TRACE(withPackage);
        Device device;
        TempDir dir;
        if (withPackage) game_fixtures::writeGfxPackage(dir.path(), "explosao.tga");
        LogCapture log;
        ParticleSystem system;
        {
            ScopedWorkingDirectory cwd(dir.path());
            EXPECT_FALSE(
                system.init(640, 480, device.get(), gfx::Format::A1R5G5B5, gfx::kFilterPoint));
        }
        EXPECT_TRUE(log.contains(">WARNING: Textura explosao.tga não encontrada."));
    }
}
