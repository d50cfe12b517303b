/*
 * Checks the soak runs on a world, each returning a list of readable problems. maskMatchesTiles
 * locks every tile texture, reads its texels and compares each texel's transparency with the
 * battlefield mask byte at the same map pixel, reporting per tile the count of disagreeing pixels
 * and the first one. playersOnTheMapOrOut bounds every in-play player by the map width, and by the
 * map height plus the fall-out depth. noNaN scans the floats of the players, the shell, the
 * particles, the environment and the charge, reporting a named group once at its first NaN.
 */
#include "tests/soak/soak_checks.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "game/battlefield.h"
#include "platform/gfx/texture.h"

namespace soak {

namespace {

using shellcast::Battlefield;

// Mask byte of a free, cut-away pixel; any other value counts as solid.
constexpr uint8_t kFree = 1;

// Whether a texel at `texel` of `format` is fully transparent; false for formats without
// alpha.
bool transparent(gfx::Format format, const uint8_t* texel) {
    switch (format) {
        case gfx::Format::A8R8G8B8:
            // The alpha is the top byte of the 32-bit texel, read in host byte order.
            return (*reinterpret_cast<const uint32_t*>(texel) >> 24) == 0;
        case gfx::Format::A1R5G5B5:
            // The single alpha bit is bit 15; the four alpha bits of A4R4G4B4 below are the top
            // nibble.
            return (*reinterpret_cast<const uint16_t*>(texel) & 0x8000u) == 0;
        case gfx::Format::A4R4G4B4:
            return (*reinterpret_cast<const uint16_t*>(texel) & 0xF000u) == 0;
        default:
            return false;
    }
}

std::string at(const char* what, int32_t x, int32_t y) {
    return std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y);
}

// The pixels of tile `t` whose mask byte disagrees with the texel's transparency.
void compareTile(const Battlefield& battlefield, int32_t t, std::vector<std::string>* problems) {
    gfx::Texture* texture = battlefield.texture(t);
    if (texture == nullptr) {
        problems->push_back("tile " + std::to_string(t) + " has no texture");
        return;
    }
    gfx::LockedRect locked{};
    if (texture->lockRect(0, &locked) != gfx::kOk) {
        problems->push_back("tile " + std::to_string(t) + " cannot be locked");
        return;
    }
    const uint32_t bytesPerTexel = gfx::bytesPerPixel(texture->format());
    // Tiles are laid out row by row, kTileColumns to a row, so tile t starts at column t %
    // kTileColumns and row t / kTileColumns, each scaled by kTileSize; with 4 columns, tile 5
    // starts at (kTileSize, kTileSize).
    const int32_t left = Battlefield::kTileSize * (t % Battlefield::kTileColumns);
    const int32_t top = Battlefield::kTileSize * (t / Battlefield::kTileColumns);
    int32_t mismatches = 0;
    std::string first;
    for (int32_t y = 0; y < Battlefield::kTileSize; ++y) {
        // Rows are pitch bytes apart, which can be more than kTileSize * bytesPerTexel.
        const auto* row =
            static_cast<const uint8_t*>(locked.bits) + static_cast<ptrdiff_t>(y) * locked.pitch;
        for (int32_t x = 0; x < Battlefield::kTileSize; ++x) {
            const bool clear = transparent(texture->format(), row + x * bytesPerTexel);
            // The mask covers the whole map at kWidth bytes per row, so the tile's offset is added
            // to both coordinates.
            const bool free =
                battlefield.mask()[static_cast<size_t>(top + y) * Battlefield::kWidth + left + x] ==
                kFree;
            if (clear == free) continue;
            // Only the first mismatch is described; the others are just counted.
            if (mismatches++ == 0)
                first = at(free ? "free ground drawn" : "solid ground clear", left + x, top + y);
        }
    }
    // Unlocked before reporting; nothing returns between the successful lock and here.
    texture->unlockRect(0);
    if (mismatches > 0) {
        problems->push_back("tile " + std::to_string(t) + ": " + std::to_string(mismatches) +
                            " pixels differ from the mask, first " + first);
    }
}

}  // namespace

std::vector<std::string> maskMatchesTiles(const shellcast::World& world) {
    std::vector<std::string> problems;
    for (int32_t t = 0; t < Battlefield::kTileCount; ++t)
        compareTile(world.battlefield(), t, &problems);
    return problems;
}

std::vector<std::string> playersOnTheMapOrOut(const shellcast::World& world) {
    std::vector<std::string> problems;
    // The lowest y still allowed: a player may sink below the map's bottom by kFallOutDepth before
    // leaving play.
    constexpr float kLowest =
        static_cast<float>(Battlefield::kHeight) + shellcast::PlayerList::kFallOutDepth;
    for (const shellcast::Player& player : world.players().players()) {
        if (player.outOfPlay) continue;
        // The bounds are inclusive; a NaN coordinate fails every comparison, so it is reported
        // here as well.
        const bool onTheMap = player.x >= 0.0f && player.x <= Battlefield::kWidth &&
                              player.y >= 0.0f && player.y <= kLowest;
        if (!onTheMap) {
            problems.push_back(player.name + " in play at " + std::to_string(player.x) + "," +
                               std::to_string(player.y));
        }
    }
    return problems;
}

std::vector<std::string> noNaN(const shellcast::World& world) {
    std::vector<std::string> problems;
    // Adds at most one line per call, at the first NaN among the given values.
    const auto check = [&problems](const std::string& what, std::initializer_list<float> values) {
        for (const float value : values) {
            if (std::isnan(value)) {
                problems.push_back(what + " has NaN");
                return;
            }
        }
    };
    for (const shellcast::Player& p : world.players().players()) {
        check(p.name, {p.x, p.y, p.vx, p.vy, p.tilt, p.shownTilt, p.targetTilt, p.aim});
    }
    const shellcast::Shot& shot = world.players().shot();
    check("the shell", {shot.x, shot.y, shot.vx, shot.vy, shot.angle});
    for (const shellcast::Particle& particle : world.particles().particles()) {
        check("a particle", {particle.x, particle.y, particle.spin, particle.alpha, particle.angle,
                             particle.age});
    }
    const shellcast::Environment& e = world.environment();
    check("the environment", {e.windX, e.windY, e.windSpeed, e.windAngle, e.gravity});
    // The current strength, the last human strength and the wobble value share one label.
    check("the charge",
          {world.strength(), world.players().lastHumanStrength(), world.wobble().value});
    return problems;
}

}  // namespace soak
