// What is drawn over the scene with sprites and the bitmap font: each player's firing angle
// and name tag with its energy bar, the wind indicator and arrow, the strength bar and the
// marker of the last human shot.

#include "game/labels.h"

#include "game/angles.h"
#include "game/damage.h"
#include "game/player_list.h"

namespace shellcast {

namespace {

// HUD sprite slots.
constexpr int32_t kBoxSlot = 0;
constexpr int32_t kMiscSlot = 2;
constexpr int32_t kWindSlot = 5;

constexpr int32_t kEnergyBarWidth = 48;

// Screen position of the wind indicator.
constexpr int32_t kWindX = 320;
constexpr int32_t kWindY = 32;

// The name tag and energy bar of one player; false when the tag is off screen.
bool drawTag(kzt::SpriteBatch& hud, kzt::BitmapFont& font, const Player& player, int32_t viewX,
             int32_t viewY) {
    float tx = static_cast<float>(viewX) + player.x;
    float ty = static_cast<float>(viewY) + player.y;
    ty += ty > 400.0f ? -82.0f : 18.0f;
    hud.setFrameSize(kBoxSlot, font.textWidth("%s", player.name.c_str()), 16);
    // A wreck's tag is grey.
    const uint32_t tagColour = player.wreck ? 0x80808080u : 0x80FFFF00u;
    const uint32_t textColour = player.wreck ? 0xFFA0A0A0u : 0xFFFFFFFFu;
    if (!hud.draw(kBoxSlot, static_cast<int32_t>(tx), static_cast<int32_t>(ty), 0, 0, tagColour,
                  0.0f, 255, 0.5f, 0.5f, true)) {
        return false;
    }
    font.drawText(static_cast<int32_t>(tx), static_cast<int32_t>(ty), textColour, 0.0f, "%s",
                  player.name.c_str());
    ty += 10.0f;
    tx -= 25.0f;
    drawBox(hud, static_cast<int32_t>(tx), static_cast<int32_t>(ty), 50, 6, 0xFF000000u);
    // The energy bar: full at 1000.
    const int32_t energyWidth = kEnergyBarWidth * player.energy / kFullEnergy;
    if (energyWidth > 0) {
        drawBox(hud, static_cast<int32_t>(tx + 1.0f), static_cast<int32_t>(ty + 1.0f), energyWidth,
                4, 0xFFFF0000u);
    }
    return true;
}

// The wind disc with its speed, and the arrow circling it towards the wind's direction.
void drawWind(kzt::SpriteBatch& hud, kzt::BitmapFont& font, const Environment& env) {
    hud.draw(kWindSlot, kWindX, kWindY, 0, 0, 0xFFFFFFFFu, 0.0f, 196, 0.5f, 0.5f, true);
    font.setCharSize(32, 32);
    font.drawText(kWindX, kWindY, 0xFFFFFFFFu, 0.0f, "%d", static_cast<int32_t>(env.windSpeed));
    font.setCharSize(16, 16);
    hud.draw(kMiscSlot, kWindX, kWindY, 1, 0, 0xFFFFFFFFu, kPi - env.windAngle / 180.0f * kPi, 255,
             0.5f, -0.25f, true);
}

// The strength bar: a translucent frame, the empty red bar, the blue charge, and the marker
// of the last human shot's strength.
void drawStrength(kzt::SpriteBatch& hud, float strength, float lastHumanStrength) {
    drawBox(hud, 46, 446, 548, 16, 0x80000000u);
    drawBox(hud, 50, 450, 540, 8, 0xC4FF0000u);
    if (strength >= 1.0f) {
        drawBox(hud, 50, 450, static_cast<int32_t>(5.4f * strength), 8, 0xC40000FFu);
    }
    hud.setFrameSize(kMiscSlot, 32, 22);
    hud.draw(kMiscSlot, static_cast<int32_t>(5.4f * lastHumanStrength + 50.0f), 445, 1, 0,
             0xFF00FF00u, 0.0f, 255, 0.5f, 0.5f, true);
    hud.setFrameSize(kMiscSlot, 32, 32);
}

}  // namespace

void drawBox(kzt::SpriteBatch& hud, int32_t x, int32_t y, int32_t width, int32_t height,
             uint32_t colour) {
    hud.setFrameSize(kBoxSlot, width, height);
    hud.draw(kBoxSlot, x, y, 0, 0, colour, 0.0f, 255, 0.0f, 0.0f, false);
}

int32_t drawLabels(const WorldScene& scene, int32_t viewX, int32_t viewY, kzt::SpriteBatch& hud,
                   kzt::BitmapFont& font) {
    if (scene.players.empty()) return 0;
    font.setCentring(true, true);
    int32_t tags = 0;
    for (const Player& player : scene.players) {
        if (player.outOfPlay && !player.wreck) continue;
        if (player.wreck) {
            if (drawTag(hud, font, player, viewX, viewY)) ++tags;
            continue;
        }
        double px = 0.0;
        double py = 0.0;
        PlayerList::turretPivot(player, viewX, viewY, &px, &py);
        font.drawText(static_cast<int32_t>(px), static_cast<int32_t>(py), 0xFFFFFFFFu, 0.0f, "%d",
                      static_cast<int32_t>(PlayerList::aimAngleOf(player)));
        if (drawTag(hud, font, player, viewX, viewY)) ++tags;
    }
    drawWind(hud, font, scene.environment);
    drawStrength(hud, scene.strength, scene.lastHumanStrength);
    return tags;
}

}  // namespace shellcast
