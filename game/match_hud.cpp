#include "game/match_hud.h"

#include <cmath>

#include "game/angles.h"
#include "game/labels.h"

namespace shellcast {

namespace {

constexpr uint32_t kBacking = 0xA0000000u;  // translucent dark behind text
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kBannerX = 4;
constexpr int32_t kBannerY = 4;
constexpr int32_t kBannerWidth = 236;
constexpr int32_t kBannerHeight = 40;
// The fuel bar lies just above the strength bar, as long as it.
constexpr int32_t kFuelX = 50;
constexpr int32_t kFuelY = 438;
constexpr int32_t kFuelWidth = 540;
constexpr int32_t kFuelHeight = 5;
constexpr float kPopupRise = 30.0f;  // pixels over a popup's life
// A new number pops: it flashes white and hops up and back down within kPopSeconds.
constexpr float kPopSeconds = 0.15f;
constexpr float kPopHop = 5.0f;            // pixels at the top of the hop
constexpr uint32_t kPopupRgb = 0xFF4020u;  // the number's own colour

void drawBanner(const Match& match, kzt::SpriteBatch& hud, kzt::BitmapFont& font) {
    const Player* active = match.activePlayer();
    if (active == nullptr || match.over()) return;
    drawBox(hud, kBannerX, kBannerY, kBannerWidth, kBannerHeight, kBacking);
    font.setCentring(false, false);
    font.drawText(kBannerX + 6, kBannerY + 4, 0xFFFFFF40u, 0.0f, "Vez de %s", active->name.c_str());
    const int32_t seconds =
        match.shellAway() ? 0 : static_cast<int32_t>(std::ceil(match.secondsLeft()));
    font.drawText(kBannerX + 6, kBannerY + 22, kWhite, 0.0f, "Tempo: %d s", seconds);
}

void drawFuel(const Match& match, kzt::SpriteBatch& hud) {
    if (!match.activeIsHuman() || match.over()) return;
    drawBox(hud, kFuelX - 1, kFuelY - 1, kFuelWidth + 2, kFuelHeight + 2, kBacking);
    const auto width = static_cast<int32_t>(kFuelWidth * match.fuel() / Match::kFuelPixels);
    if (width > 0) drawBox(hud, kFuelX, kFuelY, width, kFuelHeight, 0xE040E040u);
}

// How far into its pop a number `age` seconds old is: 1 at its start, 0 once it is over (and
// always 0 without the pop).
float popShare(float age, bool pop) {
    return pop && age < kPopSeconds ? 1.0f - age / kPopSeconds : 0.0f;
}

// The number's colour blended towards white by `white` (0 to 1).
uint32_t flashed(uint32_t rgb, float white) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float c = static_cast<float>((rgb >> shift) & 0xFFu);
        out |= static_cast<uint32_t>(std::lround(c + (255.0f - c) * white)) << shift;
    }
    return out;
}

void drawPopups(const Match& match, int32_t viewX, int32_t viewY, kzt::BitmapFont& font, bool pop) {
    font.setCentring(true, true);
    for (const DamagePopup& popup : match.popups()) {
        const float life = popup.age / Match::kPopupSeconds;
        const auto alpha = static_cast<uint32_t>(255.0f * (1.0f - life));
        const float share = popShare(popup.age, pop);
        const float hop = share > 0 ? kPopHop * std::sin(kPi * (1.0f - share)) : 0.0f;
        const auto x = static_cast<int32_t>(popup.x) + viewX;
        const auto y = static_cast<int32_t>(popup.y - kPopupRise * life - hop) + viewY;
        font.drawText(x, y, (alpha << 24) | flashed(kPopupRgb, share), 0.0f, "-%d", popup.amount);
    }
}

void drawResult(const Match& match, kzt::SpriteBatch& hud, kzt::BitmapFont& font) {
    if (!match.over()) return;
    drawBox(hud, 140, 190, 360, 90, kBacking);
    font.setCentring(true, true);
    font.setCharSize(32, 32);
    if (match.draw()) {
        font.drawText(320, 220, 0xFFFFFF40u, 0.0f, "Empate");
    } else {
        const Player* winner = match.winnerPlayer();
        font.drawText(320, 220, 0xFFFFFF40u, 0.0f, "Vencedor: %s",
                      winner != nullptr ? winner->name.c_str() : "");
    }
    font.setCharSize(16, 16);
    font.drawText(320, 260, kWhite, 0.0f, "R: nova partida   Esc: sair");
}

}  // namespace

void drawMatchOverlay(const Match& match, int32_t viewX, int32_t viewY, kzt::SpriteBatch& hud,
                      kzt::BitmapFont& font, bool popNumbers) {
    drawPopups(match, viewX, viewY, font, popNumbers);
    drawBanner(match, hud, font);
    drawFuel(match, hud);
    drawResult(match, hud, font);
}

}  // namespace shellcast
