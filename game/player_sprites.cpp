/*
 * Loads the character and vehicle pictures and draws a combatant with its turret sight and
 * pointer. init must run before draw. It makes one sprite batch per set with one slot per picture
 * and fills them from the package, stopping at the first missing member. draw places both pictures
 * at the contact point, rocked in opposite directions by the wobble. For a player in play it then
 * draws the sight and the pointer into the caller's HUD batch at the pivot from
 * PlayerList::turretPivot.
 */
#include "game/player_sprites.h"

#include <cstdio>

#include "engine/debug_log.h"
#include "engine/package_file.h"
#include "game/angles.h"
#include "game/gfx_pictures.h"
#include "game/player_list.h"
#include "game/vehicle_catalogue.h"
#include "game/whole.h"

namespace shellcast {

namespace {

constexpr kzt::LogWriter log;

// HUD sprite slots of the turret.
constexpr int32_t kPointerSlot = 2;
constexpr int32_t kSightSlot = 3;

constexpr uint32_t kWreckColour = 0xFF383838u;

}  // namespace

bool PlayerSprites::init(int32_t width, int32_t height, gfx::Device* device,
                         gfx::Format textureFormat, uint32_t textureFilter) {
    textures_.setDevice(device);
    characterSprites_.createVertexBuffer(device, width, height);
    if (!characterSprites_.createSprites(kCharacterCount)) {
        log.Error("Erro ao criar sprites para personagens.");
        return false;
    }
    vehicleSprites_.createVertexBuffer(device, width, height);
    if (!vehicleSprites_.createSprites(kVehicleCount)) {
        log.Error("Erro ao criar sprites para veículos.");
        return false;
    }

    kzt::PackageFile package;  // closed again on every return
    package.open("gfx.kpf", "Data\\");
    // Returns false only when the member is absent from the package. A picture that is present is
    // still put in its slot.
    const auto loadInto = [&](kzt::SpriteBatch& sprites, int32_t slot, const char* member) {
        if (package.findIndex(member, false) < 0) {
            log.Warning("Faltando arquivo %s no arquivo de gfx %s.", member, "gfx.kpf");
            return false;
        }
        textures_.load(member, "", 0, textureFormat, textureFilter, 1, kzt::TextureSource::Package,
                       &package, kMaxGfxPictureSide);
        // A picture that failed to decode leaves its slot without texture: it shows nothing.
        sprites.setSprite(slot, textures_.find(member, false), 1, 1, 0, 0);
        return true;
    };
    char member[32];
    // Character pictures are numbered from 1 in the package, and picture n goes into slot n - 1.
    for (int32_t n = 1; n <= kCharacterCount; ++n) {
        std::snprintf(member, sizeof member, "p%d.tga", n);
        if (!loadInto(characterSprites_, n - 1, member)) return false;
    }
    for (int32_t n = 1; n <= kVehicleCount; ++n) {
        // The vehicle numbers are padded to two digits, so n = 3 loads "mobile03.tga" and n = 10
        // loads "mobile10.tga".
        std::snprintf(member, sizeof member, "mobile%s%d.tga", n < 10 ? "0" : "", n);
        if (!loadInto(vehicleSprites_, n - 1, member)) return false;
    }
    package.close();
    return true;
}

bool PlayerSprites::draw(const Player& player, float wobble, int32_t viewX, int32_t viewY,
                         kzt::SpriteBatch& hud) {
    const int32_t sx = wholePixel(player.x) + viewX;
    const int32_t sy = wholePixel(player.y) + viewY;
    // The batches take flip values one higher than facing, as the Player comments state.
    const int32_t flip = player.facing + 1;
    // A wreck is dark, keeps still and has no sight.
    const uint32_t colour = player.wreck ? kWreckColour : 0xFFFFFFFFu;
    const float swing = player.wreck ? 0.0f : wobble;
    // Character and vehicle swing opposite ways by the wobble. A failed character draw returns
    // false before the vehicle is drawn.
    if (!characterSprites_.draw(player.character, sx, sy, 0, flip, colour, player.shownTilt + swing,
                                255, 0.5f, 1.0f, true)) {
        return false;
    }
    vehicleSprites_.draw(player.vehicle, sx, sy, 0, flip, colour, player.shownTilt - swing, 255,
                         0.5f, 1.0f, true);
    // A wreck gets no sight or pointer.
    if (player.wreck) return true;

    // The pointer starts pointing up from the tilted vehicle and leans by the aim towards the
    // facing side.
    const float pointer = player.facing == 0 ? player.shownTilt - kHalfPi + player.aim
                                             : player.shownTilt + kHalfPi - player.aim;
    double px = 0.0;
    double py = 0.0;
    PlayerList::turretPivot(player, viewX, viewY, &px, &py);
    const int32_t x = wholePixel(px);
    const int32_t y = wholePixel(py);
    // The vehicle's aim class selects the frame of the sight sprite.
    const auto sight = static_cast<int32_t>(vehicleAt(player.vehicle).aimClass);
    hud.draw(kSightSlot, x, y, sight, flip, 0x80FFFFFFu, player.shownTilt, 255, 0.5f, 0.5f, true);
    hud.draw(kPointerSlot, x, y, 0, flip, 0xFFFFFF00u, pointer, 255, 0.5f, 1.2f, true);
    return true;
}

}  // namespace shellcast
