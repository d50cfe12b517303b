#pragma once
// The game's spine: its global objects, the entry, the window and its messages, start-up,
// the message loop, the step run instead of a frame while the device is lost, and shut-down.

#include <cstdint>

#include "engine/bitmap_font.h"
#include "engine/camera.h"
#include "engine/gdi_font.h"
#include "engine/graphics_device.h"
#include "engine/input_devices.h"
#include "engine/light_set.h"
#include "engine/package_file.h"
#include "engine/sprite_batch.h"
#include "engine/texture_list.h"
#include "game/battlefield.h"
#include "game/particle_system.h"
#include "game/player_list.h"
#include "platform/window/window.h"

namespace shellcast {

// Stand-in for the program's instance handle (unused on this platform).
using InstanceHandle = void*;

// The global objects, built in this order before WinMain and destroyed in reverse.
extern kzt::GraphicsDevice graphics;
extern kzt::InputDevices input;
extern kzt::GdiFont gdiFont;
extern kzt::LightSet lights;
extern kzt::PackageFile gfxPackage;
extern kzt::Camera camera;
extern kzt::SpriteBatch hudSprites;
extern kzt::TextureList textures;
extern PlayerList players;
extern Battlefield battlefield;
extern ParticleSystem particles;
extern kzt::BitmapFont font;

// Plain global values of the game.
extern platform::Window* mainWindow;
extern int32_t appActive;
extern gfx::Format textureFormat;
extern uint32_t textureFilter;
extern float gravity;
extern float windX, windY, windSpeed, windAngle;
extern float frameTime;
extern float viewX, viewY;
extern int32_t charging;
extern float strength;

// The program's entry: start-up, the message loop, shut-down. Returns 0 in every case.
int WinMain(InstanceHandle instance, InstanceHandle previous, const char* commandLine,
            int showCommand);
// Opens the main window (SDL2, or headless when asked); false when it cannot exist.
bool createMainWindow(InstanceHandle instance);
// What the window's messages do: close quits, activation switches the frames on and off
// and re-acquires the input devices, the system cursor is hidden.
void windowProc(const platform::WindowEvent& event);
// Brings up every engine object and loads every resource; false ends the program.
bool startGame(InstanceHandle instance, int showCommand);
// One frame (frame.cpp).
void runFrame();
// Run instead of a frame while the device is lost.
void recoverDevice();
void shutdownGame();

// Queues the quit message: the message loop ends when it reaches it.
void postQuitMessage(int exitCode);

}  // namespace shellcast
