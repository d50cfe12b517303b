/*
 * Brings the game up and runs it: start-up opens the window, the graphics and input devices and
 * the system font, loads the interface pictures from the graphics package while a loading picture
 * shows, then builds the particles, players and battlefield map. WinMain's loop handles every
 * pending window event first and runs a frame only when none waits and the window is active.
 * Calling postQuitMessage only sets a flag, and the loop stops once that flag is set and no event
 * is left. The globals defined here are shared through app.h, and mainWindow borrows the object
 * held by windowObject.
 */
#include "game/app.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "engine/debug_log.h"
#include "game/game_objects.h"
#include "game/run_options.h"
#include "game/run_support.h"
#include "platform/clock/clock.h"

namespace shellcast {

// The global objects, in their order of construction.
kzt::GraphicsDevice graphics;
kzt::InputDevices input;
kzt::GdiFont gdiFont;
kzt::LightSet lights;
kzt::PackageFile gfxPackage;
kzt::Camera camera;
static kzt::DebugLog log;
kzt::SpriteBatch hudSprites;
kzt::TextureList textures;
PlayerList players;
Battlefield battlefield;
ParticleSystem particles;
kzt::BitmapFont font;

platform::Window* mainWindow = nullptr;
int32_t appActive = 1;
gfx::Format textureFormat = gfx::Format::A1R5G5B5;
uint32_t textureFilter = 2;
float gravity = 9.8f;
float windX = -0.01f;
float windY = 0.0f;
float windSpeed = 0.0f;
float windAngle = 0.0f;
float frameTime = 0.0f;
float viewX = 0.0f;
float viewY = 0.0f;
int32_t charging = 0;
float strength = 0.0f;

namespace {

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kHudSlots = 10;
constexpr int32_t kComputerPlayers = 8;

// The window object itself; mainWindow borrows it.
std::unique_ptr<platform::Window> windowObject;
// Set by postQuitMessage. The loop reads it only when no event is pending, so events queued before
// the quit are still handled.
bool quitPosted = false;

// Loads one start-up texture of the graphics package.
bool loadStartupTexture(const char* name, gfx::Format format) {
    // Every start-up picture is read from gfxPackage, so this is called only between its open and
    // close in loadInterface.
    return textures.load(name, "", 0, format, textureFilter, 1, kzt::TextureSource::Package,
                         &gfxPackage);
}

// Shows the loading picture once, before the rest of the textures load.
void showLoadingPicture() {
    graphics.BeginFrame();
    graphics.Clear(0xFFFFFFFF);
    camera.SetOrtho(1.0f);
    // Slot 1 holds mensagens01.tga, attached just before this call, drawn at (256, 224) in
    // orthographic view.
    hudSprites.draw(1, 256, 224, 0, 0, 0xFFFFFFFF, 0.0f, 255, 0.0f, 0.0f, false);
    graphics.EndFrame();
    graphics.Flip();
}

// Adds "Jogador 01" and the eight computer players with random vehicles and characters.
void addPlayers() {
    // The vehicle is 0..9 and the character is 0..7. The last argument of add is 0 for the human
    // player and 1 for the computer players.
    int32_t vehicle = gameRandom() % 10;
    int32_t character = gameRandom() % 8;
    players.add("Jogador 01", character, vehicle, 0);
    players.setPosition("Jogador 01", 100.0f, 50.0f);
    for (int32_t i = 0; i < kComputerPlayers; ++i) {
        char name[16];
        // The names are "kzt_0" to "kzt_7", well within the 16 bytes.
        std::snprintf(name, sizeof name, "kzt_%d", i);
        vehicle = gameRandom() % 10;
        character = gameRandom() % 8;
        players.add(name, character, vehicle, 1);
        // The players are spaced 64 apart from right to left: i = 0 starts at x 1000, i = 7 at
        // 1000 - 448 = 552.
        players.setPosition(name, static_cast<float>(1000 - 64 * i), 10.0f);
    }
}

}  // namespace

// The exit code is ignored; the loop in WinMain ends on the flag alone.
void postQuitMessage(int /*exitCode*/) {
    quitPosted = true;
}

bool createMainWindow(InstanceHandle /*instance*/) {
    platform::WindowOptions options;
    options.clientWidth = kScreenWidth;
    options.clientHeight = kScreenHeight;
    if (runOptions().headless) {
        windowObject = platform::Window::createHeadless(options);
    } else {
        std::string error;
        windowObject = platform::Window::createSdl(options, &error);
        if (windowObject == nullptr) {
            std::fprintf(stderr,
                         "shellcast: no display could be opened (%s); run with --headless to "
                         "play without a window.\n",
                         error.c_str());
        }
    }
    // This is null when no window could be made, and startDevices then stops at once.
    mainWindow = windowObject.get();
    return mainWindow != nullptr;
}

void windowProc(const platform::WindowEvent& event) {
    switch (event.type) {
        case platform::EventType::Quit:
            postQuitMessage(0);
            break;
        case platform::EventType::Activate:
            // Only the low 16 bits count. Zero stops WinMain from running frames until a nonzero
            // activation comes.
            appActive = event.activation & 0xFFFF;
            input.Reacquire();
            break;
        default:
            break;  // keys and the mouse are read by the input devices
    }
}

namespace {

// The window, the graphics and input devices, the system font, the camera and the render
// states the game draws with.
bool startDevices(InstanceHandle instance) {
    if (!createMainWindow(instance)) return false;
    mainWindow->show();

    useRunClock(graphics);
    if (!graphics.Init(mainWindow, false, kScreenWidth, kScreenHeight, 0, 10.0f, true)) {
        return false;
    }
    // The device is fetched only after Init succeeded, and the font, camera, texture, sprite and
    // world setup all use it.
    gfx::Device* device = graphics.GetDevice();

    useRunInput(input, mainWindow);
    input.Init(mainWindow, instance);
    input.SetScreenSize(kScreenWidth, kScreenHeight);

    kzt::setGdiFontDevice(device);
    gdiFont.create(16, 1, 0, 0, 1, "Verdana");

    kzt::Camera::SetDevice(device);
    kzt::Camera::SetScreen(kScreenWidth, kScreenHeight, 500.0f);

    graphics.SetTextureFilter(textureFilter, 0);
    graphics.SetRenderState(gfx::rs::kLighting, 0);
    return true;
}

// The interface pictures and the font from the graphics package, the loading picture shown
// as soon as it is there. False when a picture is missing.
bool loadInterface(gfx::Device* device) {
    kzt::setTextureDevice(device);
    kzt::setSpriteDevice(device);
    kzt::setSpriteScreenSize(kScreenWidth, kScreenHeight);

    hudSprites.createVertexBuffer();
    hudSprites.createSprites(kHudSlots);
    // Slot 0 has no texture and a 128 x 128 frame.
    hudSprites.setSprite(0, nullptr, 1, 1, 128, 128);

    gfxPackage.open("gfx.kpf", "Data\\");

    if (!loadStartupTexture("mensagens01.tga", textureFormat)) {
        log.Warning("Faltando arquivo mensagens01.tga no arquivo de gfx %s.",
                    gfxPackage.path().c_str());
        return false;
    }
    // This one picture is attached before the other five load, so the loading picture can show
    // while they load.
    hudSprites.setSprite(1, textures.find("mensagens01.tga", true), 1, 4, 0, 0);
    showLoadingPicture();

    // novamira, vento and fonte01 always load as A4R4G4B4. diversos and tiros follow
    // textureFormat, which is A1R5G5B5 unless changed.
    const struct {
        const char* name;
        gfx::Format format;
    } kStartupTextures[] = {
        {"diversos.tga", textureFormat},        {"novamira.tga", gfx::Format::A4R4G4B4},
        {"tiros.tga", textureFormat},           {"vento.tga", gfx::Format::A4R4G4B4},
        {"fonte01.tga", gfx::Format::A4R4G4B4},
    };
    for (const auto& texture : kStartupTextures) {
        if (!loadStartupTexture(texture.name, texture.format)) {
            log.Warning("Faltando arquivo no arquivo de gfx %s.", gfxPackage.path().c_str());
            return false;
        }
    }

    kzt::setFontDevice(device);
    font.createVertexBuffer();
    kzt::setFontScreenSize(kScreenWidth, kScreenHeight);
    font.setTexture(textures.find("fonte01.tga", true));
    // The glyph sizes come from the package too, so they must be read before it closes.
    font.loadGlyphSizes("fonte01.dat", "", kzt::TextureSource::Package, &gfxPackage);

    // From here on, pictures are found by name in `textures`, not in the package.
    gfxPackage.close();

    hudSprites.setSprite(2, textures.find("diversos.tga", true), 4, 4, 0, 0);
    hudSprites.setSprite(3, textures.find("novamira.tga", true), 2, 2, 0, 0);
    hudSprites.setSprite(4, textures.find("tiros.tga", true), 4, 4, 0, 0);
    hudSprites.setSprite(5, textures.find("vento.tga", true), 1, 1, 0, 0);
    // Slots 4 and 6 both use tiros.tga cut into a 4 x 4 grid.
    hudSprites.setSprite(6, textures.find("tiros.tga", true), 4, 4, 0, 0);
    return true;
}

// The particles, the players and the battlefield with its map.
void startWorld(gfx::Device* device) {
    particles.init(kScreenWidth, kScreenHeight, device, textureFormat, textureFilter);
    // A failed player start queues the quit, but start-up goes on. The loop then drains the
    // pending events and ends before any frame runs.
    if (!players.init(kScreenWidth, kScreenHeight, device, textureFormat, textureFilter)) {
        postQuitMessage(0);
    }
    setHudObjects(&hudSprites, &font, &particles);
    addPlayers();

    battlefield.init(kScreenWidth, kScreenHeight, device);
    battlefield.load("Mapa Teste.map", "Data\\Mapas\\", textureFormat, textureFilter,
                     gfx::Format::R5G6B5);
    setBattlefield(&battlefield);
}

}  // namespace

bool startGame(InstanceHandle instance, int /*showCommand*/) {
    // The C library generator is seeded from runSeed before any device or player is made.
    std::srand(static_cast<unsigned>(runSeed()));
    if (!startDevices(instance)) return false;
    gfx::Device* device = graphics.GetDevice();
    // A false return from either step makes WinMain return 0 without entering the loop.
    if (!loadInterface(device)) return false;
    startWorld(device);
    return true;
}

void recoverDevice() {
    gdiFont.onDeviceReset();
    // Restores the lights and turns lighting off again, as startDevices first set it.
    lights.RestoreLights();
    graphics.SetRenderState(gfx::rs::kLighting, 0);
}

void shutdownGame() {
    graphics.LogFrameRateStats();
}

int WinMain(InstanceHandle instance, InstanceHandle /*previous*/, const char* /*commandLine*/,
            int showCommand) {
    if (!startGame(instance, showCommand)) return 0;
    // Messages first; a frame whenever none waits and the window is active. The quit
    // message comes after every message queued before it.
    for (;;) {
        platform::WindowEvent event;
        if (mainWindow->pollEvent(&event)) {
            windowProc(event);
        } else if (quitPosted) {
            break;
        } else if (appActive != 0) {
            beforeFrame(graphics, *mainWindow);
            runFrame();
            afterFrame(*mainWindow);
        }
    }
    shutdownGame();
    // Runs after the frame-rate statistics are logged, with the battlefield and players still
    // alive.
    writeExitDumps(battlefield, players);
    return 0;
}

}  // namespace shellcast
