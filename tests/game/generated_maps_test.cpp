// The maps the build generates, loaded as the game loads them: each loads, and its collision
// mask is free exactly where its tiles are transparent.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/battlefield.h"
#include "platform/gfx/texture.h"
#include "tests/game/device_fixture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int32_t kMapWidth = 1280, kMapHeight = 768, kTileSide = 256, kTileColumns = 5;

// Whether the tile texel over map pixel (x, y) is transparent (its alpha bit clear); the
// 15 tiles are locked, row by row from the top left.
bool tileTransparent(const gfx::LockedRect* locked, int32_t x, int32_t y) {
    const int32_t tile = (y / kTileSide) * kTileColumns + x / kTileSide;
    const auto* row = reinterpret_cast<const uint16_t*>(
        static_cast<const uint8_t*>(locked[tile].bits) +
        static_cast<size_t>(y % kTileSide) * static_cast<size_t>(locked[tile].pitch));
    return (row[x % kTileSide] & 0x8000) == 0;
}

TEST(GeneratedMaps, EachLoadsWithItsMaskFreeExactlyWhereItsTilesAreTransparent) {
    const std::string mapDir = std::string(SHELLCAST_DATA_DIR) + "/Mapas/";
    for (const char* name : {"Mapa Teste.map", "Ilhas.map", "Caverna.map"}) {
        SCOPED_TRACE(name);
        game_fixtures::Device device;
        shellcast::Battlefield field;
        ASSERT_TRUE(field.init(640, 480, device.get()));
        testing_support::LogCapture log;
        ASSERT_TRUE(field.load(name, mapDir.c_str(), gfx::Format::A1R5G5B5, gfx::kFilterPoint,
                               gfx::Format::R5G6B5));
        EXPECT_TRUE(log.contains("> Mapa [" + std::string(name) + "] carregado com sucesso."));

        gfx::LockedRect locked[shellcast::Battlefield::kTileCount] = {};
        for (int32_t t = 0; t < shellcast::Battlefield::kTileCount; ++t) {
            ASSERT_EQ(field.texture(t)->lockRect(0, &locked[t]), gfx::kOk);
        }
        int64_t ground = 0, mismatches = 0;
        for (int32_t y = 0; y < kMapHeight; ++y) {
            for (int32_t x = 0; x < kMapWidth; ++x) {
                const bool free = field.mask()[static_cast<size_t>(y) * kMapWidth + x] != 0;
                if (free != tileTransparent(locked, x, y)) ++mismatches;
                if (!free) ++ground;
            }
        }
        for (int32_t t = 0; t < shellcast::Battlefield::kTileCount; ++t) {
            field.texture(t)->unlockRect(0);
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(ground, 0);
    }
}

}  // namespace
