// One frame of the game: input, timing, camera, scrolling, the world drawn back to front,
// the controls and the status lines.

#include <cmath>

#include "game/app.h"
#include "game/frame_timing.h"
#include "game/game_objects.h"

namespace shellcast {

namespace {

// DirectInput key codes of the controls.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;
constexpr int32_t kKeyDown = 208;

constexpr const char* kHuman = "Jogador 01";

// Scrolls the view while the pointer is within 40 pixels of an edge.
void scrollAtEdges(int32_t mx, int32_t my) {
    if (mx > 600) viewX -= 160.0f * frameTime;
    if (mx < 40) viewX += 160.0f * frameTime;
    if (my > 440) viewY -= 144.0f * frameTime;
    if (my < 40) viewY += 144.0f * frameTime;
}

// A new random wind: speed 0 to 7.999, direction 0 to 359 degrees (0 blows upwards).
void newWind() {
    windSpeed = static_cast<float>(gameRandom() % 8000) / 1000.0f;
    windAngle = static_cast<float>(gameRandom() % 360);
    const double radians = windAngle / 180.0f * kPi;
    windX = static_cast<float>(std::sin(radians) * windSpeed);
    windY = static_cast<float>(-std::cos(radians) * windSpeed);
}

// Space charges the strength while held and fires on release or above 100.
void chargeAndFire() {
    if (charging == 0 && input.IsKeyPressed(kKeySpace)) {
        charging = 1;
        strength = 0.0f;
    }
    if (charging == 1 && input.IsKeyDown(kKeySpace)) strength += 30.0f * frameTime;
    if (charging == 1 && (!input.IsKeyDown(kKeySpace) || strength > 100.0f)) {
        players.fire(kHuman, strength);
        charging = 0;
        strength = 0.0f;
    }
}

void handleControls() {
    if (input.IsKeyPressed(kKeyEscape)) postQuitMessage(0);
    if (input.IsKeyPressed(kKeyEnter)) newWind();
    if (input.IsKeyDown(kKeyLeft)) players.move(kHuman, -25.0f * frameTime, 0.0f, 0);
    if (input.IsKeyDown(kKeyRight)) players.move(kHuman, 25.0f * frameTime, 0.0f, 0);
    if (input.IsKeyDown(kKeyUp)) players.turnAim(kHuman, 0.2f * frameTime);
    if (input.IsKeyDown(kKeyDown)) players.turnAim(kHuman, -0.2f * frameTime);
    chargeAndFire();
}

// The status lines in the system font; the pointer's line says "COL" over solid ground.
// Holding the left button carves under the pointer.
void drawStatus(int32_t mx, int32_t my, int32_t drawnPlayers, int32_t particleCount) {
    const auto ox = static_cast<int32_t>(viewX);
    const auto oy = static_cast<int32_t>(viewY);
    gdiFont.drawText(1, 1, 0xFF808080, "FPS: %d", graphics.GetFps());
    if (battlefield.isSolid(ox, oy, mx, my)) {
        gdiFont.drawText(mx, my, 0xFF000000, "COL");
    } else {
        gdiFont.drawText(mx, my, 0xFF000000, "%d,%d", mx, my);
    }
    if (input.IsMouseButtonDown(0)) battlefield.carveCrater(ox, oy, mx, my, 30);
    gdiFont.drawText(1, 18, 0xFFFFFFFF, "Ang: %d",
                     static_cast<int32_t>(players.aimAngle(kHuman, -1)));
    gdiFont.drawText(1, 28, 0xFFFFFFFF, "Str: %d", static_cast<int32_t>(strength));
    gdiFont.drawText(1, 48, 0xFFFFFFFF, "Vento....: %d", static_cast<int32_t>(windAngle));
    gdiFont.drawText(1, 58, 0xFFFFFFFF, "Gravidade: %d", static_cast<int32_t>(gravity));
    gdiFont.drawText(1, 80, 0xFFFFFFFF, "Jogadores.: %d", drawnPlayers);
    gdiFont.drawText(1, 95, 0xFFFFFFFF, "Particulas: %d", particleCount);
}

}  // namespace

void runFrame() {
    markFrameStart();
    if (!graphics.BeginFrame()) {
        recoverDevice();
        return;
    }
    graphics.Clear(0xFF000000);
    markPhaseDone(FramePhase::BeginAndClear);
    input.Update();
    frameTime = static_cast<float>(graphics.GetFrameTime());
    camera.CamFollowY(10.0f, 10.0f, 0.0f, 0.0f, -50.0f, 0.0f, 0.0f);
    graphics.SetWorldTranslation(0.0f, 0.0f, 0.0f);
    camera.SetOrtho(1.0f);
    graphics.SetTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopModulate);

    const int32_t mx = input.mouseX;
    const int32_t my = input.mouseY;
    scrollAtEdges(mx, my);
    setEnvironment(gravity, windX, windY, windAngle, windSpeed, frameTime);
    markPhaseDone(FramePhase::Input);

    battlefield.drawBackground(viewX, viewY);
    graphics.SetPointFilter(0);
    battlefield.drawTiles(viewX, viewY);
    graphics.SetTextureFilter(textureFilter, 0);
    markPhaseDone(FramePhase::Terrain);
    players.setView(static_cast<int32_t>(viewX), static_cast<int32_t>(viewY));
    const int32_t drawnPlayers = players.update();
    markPhaseDone(FramePhase::PlayersAndShell);
    graphics.SetPointFilter(0);
    players.drawLabels(strength);
    markPhaseDone(FramePhase::Labels);
    const int32_t particleCount =
        particles.updateAndDraw(static_cast<int32_t>(viewX), static_cast<int32_t>(viewY));
    markPhaseDone(FramePhase::Particles);

    hudSprites.setFrameSize(0, 2, 2);
    hudSprites.draw(0, mx, my, 0, 0, 0xFFFFFFFF, 0.0f, 255, 0.0f, 0.0f, false);
    camera.SetPerspective();

    handleControls();
    markPhaseDone(FramePhase::PointerAndControls);
    drawStatus(mx, my, drawnPlayers, particleCount);
    markPhaseDone(FramePhase::Text);

    graphics.EndFrame();
    graphics.Flip();
    markPhaseDone(FramePhase::Present);
}

}  // namespace shellcast
