#include "game/player_list.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "engine/debug_log.h"
#include "engine/package_file.h"
#include "game/battlefield.h"
#include "game/game_objects.h"
#include "game/particle_system.h"
#include "game/vehicle_catalogue.h"
#include "game/whole.h"

namespace shellcast {

namespace {

kzt::DebugLog log;

constexpr int32_t kVehicleSlots = 10;
constexpr float kMapWidth = 1280.0f;
constexpr float kMapHeight = 768.0f;
constexpr int32_t kCraterRadius = 30;

// Terrain queries in map pixels; without a battlefield there is no ground.
bool solidAt(int32_t x, int32_t y) {
    const Battlefield* field = gameObjects().battlefield;
    return field != nullptr && field->isSolid(0, 0, x, y);
}

bool rectHits(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const Battlefield* field = gameObjects().battlefield;
    return field != nullptr && field->hitsRect(0, 0, x0, y0, x1, y1);
}

int32_t clampProbe(int32_t probe) {
    return probe < -9 ? -9 : (probe > 9 ? 9 : probe);
}

// Degrees to radians and back, in single precision.
float toRadians(float degrees) {
    return degrees / 180.0f * kPi;
}

}  // namespace

bool PlayerList::init(int32_t width, int32_t height, gfx::Device* device, gfx::Format textureFormat,
                      uint32_t textureFilter) {
    kzt::setTextureDevice(device);
    kzt::setSpriteDevice(device);
    kzt::setSpriteScreenSize(width, height);
    characterSprites_.createVertexBuffer();
    if (!characterSprites_.createSprites(kCharacterCount)) {
        log.Error("Erro ao criar sprites para personagens.");
        return false;
    }
    kzt::setSpriteDevice(device);
    kzt::setSpriteScreenSize(width, height);
    vehicleSprites_.createVertexBuffer();
    if (!vehicleSprites_.createSprites(kVehicleSlots)) {
        log.Error("Erro ao criar sprites para veículos.");
        return false;
    }

    kzt::PackageFile package;  // closed again on every return
    package.open("gfx.kpf", "Data\\");
    const auto loadInto = [&](kzt::SpriteBatch& sprites, int32_t slot, const char* member) {
        if (package.findIndex(member, false) < 0) {
            log.Warning("Faltando arquivo %s no arquivo de gfx %s.", member, "gfx.kpf");
            return false;
        }
        textures_.load(member, "", 0, textureFormat, textureFilter, 1, kzt::TextureSource::Package,
                       &package);
        // A picture that failed to decode leaves its slot without texture: it shows nothing.
        sprites.setSprite(slot, textures_.find(member, false), 1, 1, 0, 0);
        return true;
    };
    char member[32];
    for (int32_t n = 1; n <= kCharacterCount; ++n) {
        std::snprintf(member, sizeof member, "p%d.tga", n);
        if (!loadInto(characterSprites_, n - 1, member)) return false;
    }
    for (int32_t n = 1; n <= kVehicleSlots; ++n) {
        std::snprintf(member, sizeof member, "mobile%s%d.tga", n < 10 ? "0" : "", n);
        if (!loadInto(vehicleSprites_, n - 1, member)) return false;
    }
    package.close();
    return true;
}

bool PlayerList::add(const char* name, int32_t character, int32_t vehicle, uint8_t isComputer) {
    if (name == nullptr) return false;
    try {
        Player player;
        player.name = name;
        player.isComputer = isComputer;
        player.character = character;
        player.vehicle = vehicle;
        players_.push_back(std::move(player));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The new record itself, even when an earlier player has the same name.
    turnAimAt(players_.back(), 0.0f);
    return true;
}

int32_t PlayerList::findIndex(const char* name) const {
    if (players_.empty() || name == nullptr || name[0] == '\0') return -1;
    for (size_t i = 0; i < players_.size(); ++i) {
        if (players_[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

const Player* PlayerList::playerAt(int32_t index) const {
    if (index < 0 || index >= count()) return nullptr;
    return &players_[static_cast<size_t>(index)];
}

Player* PlayerList::playerAt(int32_t index) {
    if (index < 0 || index >= count()) return nullptr;
    return &players_[static_cast<size_t>(index)];
}

void PlayerList::setPosition(const char* name, float x, float y) {
    Player* player = playerAt(findIndex(name));
    if (player == nullptr) return;
    player->x = x;
    player->y = y;
}

void PlayerList::setView(int32_t x, int32_t y) {
    viewX_ = x;
    viewY_ = y;
}

void PlayerList::move(const char* name, float dx, float dy, int32_t keepFacing) {
    Player* player = playerAt(findIndex(name));
    if (player != nullptr) moveAt(*player, dx, dy, keepFacing);
}

void PlayerList::moveAt(Player& player, float dx, float dy, int32_t keepFacing) {
    const int32_t x = wholePixel(player.x);
    const int32_t y = wholePixel(player.y);
    bool blocked = false;
    // A wall in a two-pixel column beside the vehicle stops it; ground lower than 8 pixels
    // (9 on the left) above the contact point does not, so small steps are climbed.
    if (dx > 0.0f) {
        blocked = rectHits(x + 1, y - 42, x + 3, y - 8);
        if (keepFacing == 0) player.facing = 0;
    }
    if (dx < 0.0f) {
        blocked = rectHits(x - 3, y - 42, x - 1, y - 9);
        if (keepFacing == 0) player.facing = 1;
    }
    if (!blocked) player.x += dx;
    player.y += dy;
    if (player.x < 0.0f) player.x = 0.0f;
    if (player.x > kMapWidth) player.x = kMapWidth;
}

void PlayerList::turnAim(const char* name, float change) {
    Player* player = playerAt(findIndex(name));
    if (player != nullptr) turnAimAt(*player, change);
}

void PlayerList::turnAimAt(Player& player, float change) {
    player.aim += change;
    const AimRange& range = aimRangeOf(player.vehicle);
    const float highest = toRadians(static_cast<float>(range.highest));
    const float lowest = toRadians(static_cast<float>(range.lowest));
    if (player.aim > highest) player.aim = highest;
    if (player.aim < lowest) player.aim = lowest;
}

float PlayerList::aimAngleOf(const Player& player) {
    if (player.facing == 0) return (player.shownTilt + player.aim) / kPi * 180.0f;
    return (player.aim - player.shownTilt) / kPi * 180.0f;
}

float PlayerList::aimAngle(const char* name, int32_t index) const {
    const Player* player = playerAt(index == -1 ? findIndex(name) : index);
    return player == nullptr ? 0.0f : aimAngleOf(*player);
}

void PlayerList::turretPivot(const Player& player, int32_t ox, int32_t oy, double* px, double* py) {
    const float p =
        player.facing == 0 ? player.shownTilt + kQuarterPi : player.shownTilt - kFiveQuarterPi;
    *px = std::floor(std::floor(std::cos(static_cast<double>(p)) * 44.0) +
                     static_cast<double>(static_cast<float>(ox) + player.x));
    *py = std::floor(std::floor(std::sin(-static_cast<double>(p)) * 44.0) +
                     static_cast<double>(static_cast<float>(oy) + player.y));
}

int32_t PlayerList::update() {
    if (players_.empty()) return 0;
    const float ft = environment().frameTime;
    stepWobble(ft);
    int32_t drawn = 0;
    for (Player& player : players_) {
        if (player.outOfPlay != 0) continue;
        settle(player, ft);
        drawn += drawPlayer(player, wobble().value);
    }
    updateShot();
    return drawn;
}

void PlayerList::settle(Player& player, float ft) {
    const Environment& env = environment();

    // Free flight: a little wind drift only while falling fast.
    if (player.airborne == 1) {
        if (std::abs(wholePixel(player.vy)) > 2) {
            player.vx += (env.windX / 2.0f) * ft;
        } else {
            player.vx = 0.0f;
        }
        player.vy += env.gravity * 6.0f * ft;
    }
    if (player.airborne == 1) moveAt(player, 6.0f * ft * player.vx, 6.0f * ft * player.vy, 1);

    // Ground contact: the contact pixel and a two-pixel column from 43 to 2 pixels above it.
    {
        const int32_t x = wholePixel(player.x);
        const int32_t y = wholePixel(player.y);
        const bool below = solidAt(x, y);
        const bool body = rectHits(x - 1, y - 43, x + 1, y - 1);
        if (below && body) {
            // Sunk in: step back out of the ground and stop.
            player.y -= 6.0f * ft * player.vy;
            player.y -= 1.0f;
            player.airborne = 0;
            player.vx = 0.0f;
            player.vy = -player.vy / 2.0f;
        } else if (!below && !body) {
            player.airborne = 1;
            player.bounces = 0;
        } else if (below) {
            // Touching down: bounce, and come to rest once the bounce is too weak.
            if (player.airborne == 1) {
                if (player.bounces < 3) player.y -= 0.5f;
                player.vy = -player.vy / 1.8f;
                player.vx = player.vx / 1.8f;
                player.bounces += 1;
            }
            if (1.1f * ft > std::fabs(player.vy)) {
                player.airborne = 0;
                player.vx = 0.0f;
                player.vy = 0.0f;
                player.y -= 0.5f;
                player.bounces = 0;
            }
        }
    }

    // Resting on ground just below.
    if (solidAt(wholePixel(player.x), wholePixel(player.y) + 2) && std::fabs(player.vy) < 2.0f) {
        player.airborne = 0;
        player.vx = 0.0f;
        player.vy = 0.0f;
    }

    // Slope probes six pixels left and right, each walking a pixel per pass towards the
    // ground surface.
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t left = wholePixel(player.x - 6.0f);
        const int32_t right = wholePixel(player.x + 6.0f);
        const bool left1 = solidAt(left, wholePixel(player.y + player.probeLeft - 1));
        const bool left2 = solidAt(left, wholePixel(player.y + player.probeLeft + 1));
        const bool right1 = solidAt(right, wholePixel(player.y + player.probeRight - 1));
        const bool right2 = solidAt(right, wholePixel(player.y + player.probeRight + 1));
        player.probeLeft = clampProbe(player.probeLeft + ((left1 || left2) ? -1 : 1));
        player.probeRight = clampProbe(player.probeRight + ((right1 || right2) ? -1 : 1));
        if (player.probeLeft >= -1 && player.probeLeft <= 1 && player.probeRight >= -1 &&
            player.probeRight <= 1) {
            player.targetTilt = 0.0f;
        } else {
            player.targetTilt = static_cast<float>(
                (std::atan2(player.probeLeft, 5.0) - std::atan2(player.probeRight, 5.0)) / 2.0);
        }
    }

    // Tilt follows the measured slope smoothly; the picture turns only past a dead band.
    if (player.targetTilt > player.tilt) {
        player.tilt += (player.targetTilt - player.tilt) * ft * 10.0f;
    }
    if (player.targetTilt < player.tilt) {
        player.tilt -= (player.tilt - player.targetTilt) * ft * 10.0f;
    }
    const double band = static_cast<double>(0.046f);
    const double tilt = static_cast<double>(player.tilt);
    const double shown = static_cast<double>(player.shownTilt);
    if (tilt + band < shown || tilt - band > shown) player.shownTilt = player.tilt;
}

int32_t PlayerList::drawPlayer(const Player& player, float wobble) {
    const int32_t sx = wholePixel(player.x) + viewX_;
    const int32_t sy = wholePixel(player.y) + viewY_;
    const int32_t flip = player.facing + 1;
    if (!characterSprites_.draw(player.character, sx, sy, 0, flip, 0xFFFFFFFFu,
                                player.shownTilt + wobble, 255, 0.5f, 1.0f, true)) {
        return 0;
    }
    vehicleSprites_.draw(player.vehicle, sx, sy, 0, flip, 0xFFFFFFFFu, player.shownTilt - wobble,
                         255, 0.5f, 1.0f, true);

    const float pointer = player.facing == 0 ? player.shownTilt - kHalfPi + player.aim
                                             : player.shownTilt + kHalfPi - player.aim;
    double px = 0.0;
    double py = 0.0;
    turretPivot(player, viewX_, viewY_, &px, &py);
    kzt::SpriteBatch* hud = gameObjects().hudSprites;
    if (hud != nullptr) {
        const int32_t x = wholePixel(px);
        const int32_t y = wholePixel(py);
        const int32_t sight = static_cast<int32_t>(vehicleAt(player.vehicle).aimClass);
        hud->draw(3, x, y, sight, flip, 0x80FFFFFFu, player.shownTilt, 255, 0.5f, 0.5f, true);
        hud->draw(2, x, y, 0, flip, 0xFFFFFF00u, pointer, 255, 0.5f, 1.2f, true);
    }
    return 1;
}

bool PlayerList::fire(const char* name, float strength) {
    if (shot_.active != 0) return false;
    const Player* player = playerAt(findIndex(name));
    if (player == nullptr) return false;
    const float angle = toRadians(aimAngleOf(*player));
    if (player->isComputer == 0) lastHumanStrength_ = strength;

    // The muzzle lies 16 pixels from the turret pivot along the firing direction.
    double px = 0.0;
    double py = 0.0;
    turretPivot(*player, 0, 0, &px, &py);
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    const double x0 = player->facing == 0 ? px + c * 16.0 : px - c * 16.0;
    const double y0 = py + std::sin(-static_cast<double>(angle)) * 16.0;

    shot_.active = 1;
    shot_.x = static_cast<float>(x0);
    shot_.y = static_cast<float>(y0);
    shot_.vx = static_cast<float>(c * strength);
    if (player->facing != 0) shot_.vx = -shot_.vx;
    shot_.vy = static_cast<float>(-s * strength);
    shot_.angle = 0.0f;
    // Names longer than the shooter field are cut.
    std::snprintf(shot_.shooter, sizeof shot_.shooter, "%s", player->name.c_str());
    return true;
}

void PlayerList::updateShot() {
    if (shot_.active == 0) return;
    const Environment& env = environment();
    const GameObjects& objects = gameObjects();
    const float k = 10.0f * env.frameTime;

    // The position moves with the velocity of the previous frame.
    shot_.x += k * shot_.vx;
    shot_.y += k * shot_.vy;
    shot_.vy += env.gravity * k;
    shot_.vx += env.windX * k;
    shot_.vy += env.windY * k;
    shot_.angle = static_cast<float>(
        std::atan2(-static_cast<double>(shot_.vy), static_cast<double>(shot_.vx)));

    const int32_t x = wholePixel(shot_.x);
    const int32_t y = wholePixel(shot_.y);
    if (objects.hudSprites != nullptr) {
        objects.hudSprites->draw(6, x + viewX_, y + viewY_, 0, 0, 0xFFFFFFFFu,
                                 shot_.angle - kHalfPi, 255, 0.5f, 0.8f, true);
    }

    // Impact: a 10 by 10 square around the shell touches the ground.
    if (rectHits(x - 5, y - 5, x + 5, y + 5)) {
        shot_.active = 0;
        objects.battlefield->carveCrater(0, 0, x, y, kCraterRadius);
        for (int n = 0; n < 3; ++n) {
            const int32_t spin = (gameRandom() % 16000 - 800) / 1000;
            const int32_t dy = gameRandom() % 16 - 8;
            const int32_t dx = gameRandom() % 16 - 8;
            if (objects.particles != nullptr) {
                objects.particles->spawn(shot_.x + static_cast<float>(dx),
                                         shot_.y + static_cast<float>(dy),
                                         static_cast<float>(2 * spin), 255.0f, 255, 255, 255, 0.5f);
            }
        }
    }

    // A shell beyond an edge is lost, even one that would fall back from above the map.
    if (shot_.x < 0.0f || shot_.x > kMapWidth || shot_.y < 0.0f || shot_.y > kMapHeight) {
        shot_.active = 0;
    }
}

}  // namespace shellcast
