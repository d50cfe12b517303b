#include "game/battlefield.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "engine/debug_log.h"
#include "engine/disc.h"
#include "engine/package_file.h"
#include "platform/files/paths.h"

namespace shellcast {

namespace {

constexpr kzt::LogWriter log;

// Whether any of the `count` bytes at `bytes` is zero (solid ground). The rows a shell or a
// vehicle tests are a few bytes long, so they are read eight at a time, the last eight
// overlapping the others, rather than handed to a library search.
bool anyZeroByte(const uint8_t* bytes, size_t count) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    constexpr size_t kWord = sizeof(uint64_t);
    if (count < kWord) return std::memchr(bytes, 0, count) != nullptr;
    const auto hasZero = [](const uint8_t* at) {
        uint64_t word;
        std::memcpy(&word, at, kWord);
        return ((word - kOnes) & ~word & kHighBits) != 0;
    };
    for (size_t at = 0; at + kWord < count; at += kWord) {
        if (hasZero(bytes + at)) return true;
    }
    return hasZero(bytes + count - kWord);
}

constexpr int32_t kSlotCount = Battlefield::kTileCount + 1;
constexpr int32_t kBackgroundSlot = Battlefield::kTileCount;
constexpr int32_t kBackgroundWidth = 960;
constexpr int32_t kBackgroundHeight = 768;
// The largest background picture a map holds (the map maker stores it at 1024x1024).
constexpr uint32_t kMaxBackgroundSide = 1024;
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;

// A disc of this radius centred anywhere on the map covers all of it (the map's diagonal is
// 1,494 pixels); larger radii are cut down to it, so a crater of any size takes bounded time.
constexpr int64_t kMaxRadius = 2048;

int32_t craterRadius(int32_t radius) {
    const int64_t r = radius < 0 ? -int64_t{radius} : int64_t{radius};
    return static_cast<int32_t>(r < kMaxRadius ? r : kMaxRadius);
}

bool insideMap(int64_t x, int64_t y) {
    return x >= 0 && x < Battlefield::kWidth && y >= 0 && y < Battlefield::kHeight;
}

}  // namespace

Battlefield::~Battlefield() {
    detachTextures();
}

bool Battlefield::init(int32_t screenWidth, int32_t screenHeight, gfx::Device* device) {
    textures_.setDevice(device);
    sprites_.createVertexBuffer(device, screenWidth, screenHeight);
    if (!sprites_.createSprites(kSlotCount)) {
        log.Error("Erro ao iniciar sprites para mapa. Possivelmente memória insuficiente.");
        return false;
    }
    paint_.createList(kTileCount, device);
    if (device != nullptr) {
        for (int32_t t = 0; t < kTileCount; ++t) paint_.setTexture(t, nullptr);
    }

    if (!mask_) mask_.reset(new (std::nothrow) uint8_t[kMaskSize]);
    if (!mask_) {
        log.Error("Erro ao iniciar mapa de colisão do mapa.");
        return false;
    }
    // Free space until a map says otherwise, also beyond a short "mask.raw".
    std::memset(mask_.get(), kFree, kMaskSize);
    log.Write("Mapa iniciado com sucesso.");
    return true;
}

void Battlefield::detachTextures() {
    if (!texturesSet_) return;
    for (int32_t t = 0; t < kTileCount; ++t) {
        sprites_.setTexture(t, nullptr);
        paint_.setTexture(t, nullptr);
    }
    sprites_.setTexture(kBackgroundSlot, nullptr);
    texturesSet_ = false;
}

bool Battlefield::load(const char* fileName, const char* directory, gfx::Format tileFormat,
                       uint32_t filter, gfx::Format backgroundFormat) {
    // The textures of a map loaded before go now: nothing may draw or paint them any more.
    if (texturesSet_) {
        detachTextures();
        loaded_ = false;
    }
    unpaintedCraters_.clear();
    textures_.releaseAll();
    loadFailure_.clear();
    const auto fail = [this](std::string reason) {
        loadFailure_ = std::move(reason);
        return false;
    };
    if (!mask_) {
        log.Error("Erro ao iniciar mapa de colisão do mapa.");
        return fail("the collision mask could not be made");
    }

    kzt::PackageFile package;  // closed again on every return
    if (!package.open(fileName, directory)) {
        // A file that is there but does not read as a package is no map, not a missing one.
        if (std::FILE* file = platform::openFile(package.path(), "rb")) {
            std::fclose(file);
            log.Warning("Arquivo de mapas %s inválido.", fileName);
            return fail("not a map package");
        }
        log.Warning("Arquivo de mapas %s não encontrado.", fileName);
        return fail("not found");
    }
    if (package.count() < kTileCount + 1) {
        package.close();
        log.Warning("Arquivo de mapas %s inválido.", fileName);
        return fail("too few members for a map");
    }

    // Tiles first, then the background: texture index t is tile t, 15 the background. A
    // picture that does not decode ends the load, so the indices can never shift.
    const auto loadPicture = [&, fail](const char* member, gfx::Format format, uint32_t maxSide) {
        if (textures_.load(member, "", 0, format, filter, 1, kzt::TextureSource::Package, &package,
                           maxSide)) {
            return true;
        }
        log.Warning("Erro ao carregar %s do arquivo de mapas %s.", member, fileName);
        return fail(std::string(member) + " does not decode");
    };
    char member[16];
    for (int32_t n = 1; n <= kTileCount; ++n) {
        std::snprintf(member, sizeof member, "%s%d.tga", n < 10 ? "0" : "", n);
        if (package.findIndex(member, false) < 0) {
            log.Warning("Faltando arquivo %s no arquivo de mapas %s.", member, fileName);
            return fail(std::string(member) + " is missing");
        }
        if (!loadPicture(member, tileFormat, kTileSize)) return false;
    }
    if (package.findIndex("fundo.tga", false) < 0) {
        log.Warning("Faltando arquivo fundo.tga no arquivo de mapas %s.", fileName);
        return fail("fundo.tga is missing");
    }
    if (!loadPicture("fundo.tga", backgroundFormat, kMaxBackgroundSide)) return false;

    const int32_t maskIndex = package.findIndex("mask.raw", false);
    if (maskIndex < 0) {
        log.Warning("Faltando arquivo mask.raw no arquivo de mapas %s.", fileName);
        return fail("mask.raw is missing");
    }
    const int32_t maskBytes = package.entry(maskIndex).size;
    if (maskBytes > kMaskSize || maskBytes < 0) {
        log.Warning("Arquivo mask.raw contém um tamanho inválido no arquivo de mapas %s.",
                    fileName);
        return fail("mask.raw is larger than the map");
    }
    std::memset(mask_.get(), kFree, kMaskSize);
    uint8_t* buffer = mask_.get();
    if (maskBytes > 0 && package.readData(maskIndex, &buffer, false) != maskBytes) {
        // Whatever part was read is no map: back to free space.
        std::memset(mask_.get(), kFree, kMaskSize);
        log.Warning("Erro ao ler mask.raw no arquivo de mapas %s.", fileName);
        return fail("mask.raw cannot be read");
    }
    log.Write("Arquivo de colisão mask.raw carregado com sucesso do mapa %s.", fileName);

    for (int32_t t = 0; t < kTileCount; ++t) {
        gfx::Texture* tile = textures_.getByIndex(static_cast<uint32_t>(t));
        sprites_.setSprite(t, tile, 1, 1, 0, 0);
        paint_.setTexture(t, tile);
    }
    sprites_.setSprite(kBackgroundSlot, textures_.getByIndex(kBackgroundSlot), 1, 1, 0, 0);
    sprites_.setFrameSize(kBackgroundSlot, kBackgroundWidth, kBackgroundHeight);
    texturesSet_ = true;

    loaded_ = true;
    log.Write("Mapa [%s] carregado com sucesso.", fileName);
    package.close();
    return true;
}

bool Battlefield::useMask(const uint8_t* bytes, int32_t size) {
    if (!mask_ || size < 0 || size > kMaskSize || (bytes == nullptr && size > 0)) return false;
    std::memset(mask_.get(), kFree, kMaskSize);
    if (size > 0) std::memcpy(mask_.get(), bytes, static_cast<size_t>(size));
    loaded_ = true;
    return true;
}

gfx::Texture* Battlefield::texture(int32_t index) const {
    if (!texturesSet_ || index < 0 || index > kBackgroundSlot) return nullptr;
    return textures_.getByIndex(static_cast<uint32_t>(index));
}

void Battlefield::clampView(float& x, float& y) {
    if (x < -640.0f) x = -640.0f;
    if (x > 0.0f) x = 0.0f;
    if (y < -288.0f) y = -288.0f;
    if (y > 288.0f) y = 288.0f;
}

void Battlefield::drawBackground(float& x, float& y) {
    if (!loaded_) return;
    clampView(x, y);
    // Half the terrain's speed: a parallax background.
    const int32_t vx = static_cast<int32_t>(x);
    const int32_t vy = static_cast<int32_t>(y);
    sprites_.draw(kBackgroundSlot, vx / 2 - 1, vy / 2 - 145, 0, 0, 0xFFFFFFFFu, 0.0f, 255, 0.0f,
                  0.0f, false);
}

int32_t Battlefield::drawTiles(float& x, float& y) {
    if (!loaded_) return 0;
    clampView(x, y);
    const int32_t vx = static_cast<int32_t>(x);
    const int32_t vy = static_cast<int32_t>(y);
    int32_t drawn = 0;
    for (int32_t t = 0; t < kTileCount; ++t) {
        const int32_t sx = vx + kTileSize * (t % kTileColumns);
        const int32_t sy = vy + kTileSize * (t / kTileColumns);
        if (sx > -kTileSize && sx < kScreenWidth && sy > -kTileSize && sy < kScreenHeight) {
            sprites_.draw(t, sx, sy, 0, 0, 0xFFFFFFFFu, 0.0f, 255, 0.0f, 0.0f, false);
            ++drawn;
        }
    }
    return drawn;
}

bool Battlefield::isSolid(int32_t ox, int32_t oy, int32_t x, int32_t y) const {
    if (!loaded_) return false;
    const int64_t mx = int64_t{x} - ox;
    const int64_t my = int64_t{y} - oy;
    return insideMap(mx, my) && mask_[my * kWidth + mx] == 0;
}

bool Battlefield::hitsRect(int32_t ox, int32_t oy, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1) const {
    if (!loaded_) return false;
    const int64_t ax = int64_t{x0} - ox;
    const int64_t ay = int64_t{y0} - oy;
    const int64_t bx = int64_t{x1} - ox;
    const int64_t by = int64_t{y1} - oy;
    if (!insideMap(ax, ay) || !insideMap(bx, by)) return false;
    if (bx <= ax) return false;
    for (int64_t my = ay; my < by; ++my) {
        const uint8_t* row = mask_.get() + my * kWidth;
        if (anyZeroByte(row + ax, static_cast<size_t>(bx - ax))) return true;
    }
    return false;
}

void Battlefield::setMaskByte(int32_t x, int32_t y, uint8_t value) {
    if (!mask_ || !insideMap(x, y)) return;
    mask_[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = value;
}

void Battlefield::carveMask(int32_t cx, int32_t cy, int32_t radius) {
    // The same rasteriser paints the tiles, so both holes are the same pixels.
    kzt::fillDiscBytes(mask_.get(), kWidth, kHeight, kWidth, cx, cy, craterRadius(radius), kFree);
}

void Battlefield::carveCrater(int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t radius) {
    if (!loaded_) return;
    const int64_t cx = int64_t{x} - ox;
    const int64_t cy = int64_t{y} - oy;
    // The tiles get the same radius as the disc (its absolute value), so a tile gets its part
    // of every hole that the mask gets.
    const int32_t r = craterRadius(radius);
    // A disc that touches no tile misses the map, and then its centre may not even be a
    // 32-bit number.
    if (cx + r < 0 || cx - r > kWidth || cy + r < 0 || cy - r > kHeight) return;
    carveMask(static_cast<int32_t>(cx), static_cast<int32_t>(cy), r);
    unpaintedCraters_.push_back({static_cast<int32_t>(cx), static_cast<int32_t>(cy), r});
}

void Battlefield::paintCraters() {
    for (const Crater& crater : unpaintedCraters_) paintCrater(crater);
    unpaintedCraters_.clear();
}

void Battlefield::paintCrater(const Crater& crater) {
    for (int32_t m = 0; m < kTileRows; ++m) {
        for (int32_t k = 0; k < kTileColumns; ++k) {
            const int32_t left = kTileSize * k;
            const int32_t top = kTileSize * m;
            // Inclusive bounds: a disc that reaches exactly to a tile's edge touches it.
            const bool touched =
                crater.x + crater.radius >= left && crater.x - crater.radius <= left + kTileSize &&
                crater.y + crater.radius >= top && crater.y - crater.radius <= top + kTileSize;
            if (!touched) continue;
            const int32_t t = kTileColumns * m + k;
            if (!paint_.lock(t)) continue;
            paint_.fillCircle(crater.x - left, crater.y - top, crater.radius, 0, 0, 0, 0);
            paint_.unlock();
        }
    }
}

}  // namespace shellcast
