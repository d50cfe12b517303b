// Collision queries and mask carving of the battlefield, on masks built in code.

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "game/battlefield.h"
#include "tests/game/game_fixtures.h"

using game_fixtures::Mask;
using game_fixtures::useMask;
using shellcast::Battlefield;

namespace {

using Offsets = std::set<std::pair<int32_t, int32_t>>;

// The pixels a crater frees on an all-solid map, relative to its centre.
Offsets carvedOffsets(int32_t cx, int32_t cy, int32_t radius) {
    Battlefield terrain;
    useMask(terrain, Mask(0));
    terrain.carveCrater(0, 0, cx, cy, radius);
    Offsets offsets;
    for (const auto& [x, y] : game_fixtures::differences(terrain.mask(), Mask(0).bytes().data())) {
        offsets.emplace(x - cx, y - cy);
    }
    return offsets;
}

}  // namespace

TEST(BattlefieldMask, DiscPixelCountsAndReach) {
    struct Case {
        int32_t radius;
        size_t pixels;
        int32_t reach;  // farthest pixel from the centre along each axis
    };
    const Case cases[] = {{1, 1, 0},    {2, 9, 1},      {3, 25, 2},     {5, 69, 4},
                          {10, 305, 9}, {30, 2809, 29}, {-30, 2809, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const Offsets disc = carvedOffsets(640, 384, c.radius);
        EXPECT_EQ(disc.size(), c.pixels);
        int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (const auto& [dx, dy] : disc) {
            minX = std::min(minX, dx);
            maxX = std::max(maxX, dx);
            minY = std::min(minY, dy);
            maxY = std::max(maxY, dy);
        }
        EXPECT_EQ(maxX, c.reach);
        EXPECT_EQ(minX, -c.reach);
        EXPECT_EQ(maxY, c.reach);
        EXPECT_EQ(minY, -c.reach);
    }
    EXPECT_TRUE(carvedOffsets(640, 384, 0).empty());
}

TEST(BattlefieldMask, CraterAtTheCornerWritesOnlyItsQuarterInsideTheMap) {
    const Offsets whole = carvedOffsets(640, 384, 30);
    Offsets quarter;
    for (const auto& [dx, dy] : whole) {
        if (dx >= 0 && dy >= 0) quarter.emplace(dx, dy);
    }
    EXPECT_EQ(carvedOffsets(0, 0, 30), quarter);

    // The opposite corner, and centres outside the map whose disc still reaches in.
    Offsets lowerRight;
    for (const auto& [dx, dy] : whole) {
        if (dx <= 0 && dy <= 0) lowerRight.emplace(dx, dy);
    }
    EXPECT_EQ(carvedOffsets(1279, 767, 30), lowerRight);
    Offsets leftOfMap;
    for (const auto& [dx, dy] : whole) {
        if (dx >= 10) leftOfMap.emplace(dx, dy);
    }
    EXPECT_EQ(carvedOffsets(-10, 384, 30), leftOfMap);
}

TEST(BattlefieldMask, IsSolidAfterACraterAndAtTheEdges) {
    Battlefield terrain;
    useMask(terrain, Mask(0));
    terrain.carveCrater(0, 0, 640, 384, 30);
    EXPECT_FALSE(terrain.isSolid(0, 0, 640, 384));
    EXPECT_FALSE(terrain.isSolid(0, 0, 669, 384));
    EXPECT_TRUE(terrain.isSolid(0, 0, 670, 384));
    EXPECT_FALSE(terrain.isSolid(0, 0, 640, 355));
    EXPECT_TRUE(terrain.isSolid(0, 0, 640, 354));

    const std::pair<int32_t, int32_t> outside[] = {
        {0, -1}, {0, 768}, {-1, 0}, {1280, 0}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
    for (const auto& [x, y] : outside) EXPECT_FALSE(terrain.isSolid(0, 0, x, y)) << x << "," << y;
    EXPECT_TRUE(terrain.isSolid(0, 0, 1279, 767));
    EXPECT_TRUE(terrain.isSolid(0, 0, 0, 0));
}

TEST(BattlefieldMask, TheOriginIsSubtractedFromEveryPoint) {
    Battlefield terrain;
    useMask(terrain, Mask().solid(100, 200, 101, 201));
    EXPECT_TRUE(terrain.isSolid(0, 0, 100, 200));
    EXPECT_TRUE(terrain.isSolid(-50, 30, 50, 230));  // a view offset with a screen point
    EXPECT_FALSE(terrain.isSolid(-50, 30, 100, 200));
    EXPECT_TRUE(terrain.hitsRect(-50, 30, 50, 230, 51, 231));
    // Origins and points at the ends of the integer range do not wrap around.
    EXPECT_FALSE(terrain.isSolid(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    EXPECT_FALSE(terrain.hitsRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN + 5));

    terrain.carveCrater(-50, 30, 50, 230, 3);
    EXPECT_FALSE(terrain.isSolid(0, 0, 100, 200));
}

TEST(BattlefieldMask, HitsRectIsHalfOpenAndRefusesCornersOutsideTheMap) {
    Battlefield terrain;
    useMask(terrain,
            Mask().solid(10, 20, 11, 21).solid(1270, 0, 1280, 768).solid(0, 700, 1280, 768));
    struct Case {
        int32_t x0, y0, x1, y1;
        bool hit;
    };
    const Case cases[] = {
        {10, 20, 11, 21, true},       // the one pixel
        {5, 15, 10, 25, false},       // ends just before it (x1 excluded)
        {11, 15, 20, 25, false},      // starts just after it
        {5, 15, 11, 20, false},       // y1 excluded
        {5, 15, 11, 21, true},        // its corner reached
        {11, 21, 10, 20, false},      // corners swapped: no pixel
        {10, 20, 10, 21, false},      // empty width
        {1275, 10, 1280, 20, false},  // over solid ground, far corner outside the map
        {1275, 10, 1279, 20, true},
        {100, 760, 110, 768, false},  // bottom edge: far corner outside
        {100, 760, 110, 767, true},
        {-1, 10, 5, 30, false},  // near corner outside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terrain.hitsRect(0, 0, c.x0, c.y0, c.x1, c.y1), c.hit)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST(BattlefieldMask, HitsRectFindsOneSolidPixelAtEveryPlaceInRowsOfEveryShortWidth) {
    // Free space of assorted nonzero values around one solid pixel.
    constexpr int32_t kSolidX = 100;
    constexpr int32_t kRow = 50;
    Mask mask;
    const uint8_t kFreeValues[] = {1, 0x7F, 0x80, 0xFF};
    for (int32_t x = 60; x < 140; ++x) {
        mask.fill(x, kRow, x + 1, kRow + 1, kFreeValues[static_cast<size_t>(x) % 4]);
    }
    mask.solid(kSolidX, kRow, kSolidX + 1, kRow + 1);
    Battlefield terrain;
    useMask(terrain, mask);
    for (int32_t width = 1; width <= 24; ++width) {
        for (int32_t x0 = kSolidX - width - 1; x0 <= kSolidX + 1; ++x0) {
            const bool covers = x0 <= kSolidX && kSolidX < x0 + width;
            EXPECT_EQ(terrain.hitsRect(0, 0, x0, kRow, x0 + width, kRow + 1), covers)
                << "width " << width << " from x " << x0;
        }
    }
}

TEST(BattlefieldMask, NothingAnswersOrChangesWithoutAMap) {
    Battlefield unprepared;
    EXPECT_FALSE(unprepared.isSolid(0, 0, 10, 10));
    EXPECT_FALSE(unprepared.hitsRect(0, 0, 0, 0, 1279, 767));
    unprepared.carveCrater(0, 0, 10, 10, 30);
    unprepared.setMaskByte(10, 10, 0);
    unprepared.carveMask(10, 10, 30);
    EXPECT_EQ(unprepared.mask(), nullptr);
    EXPECT_FALSE(unprepared.useMask(Mask(0).bytes().data(), Battlefield::kMaskSize));

    // Prepared but never loaded: the mask is free space, and queries still answer false.
    Battlefield prepared;
    ASSERT_TRUE(prepared.init(640, 480, nullptr));
    ASSERT_NE(prepared.mask(), nullptr);
    EXPECT_TRUE(game_fixtures::differences(prepared.mask(), Mask(1).bytes().data()).empty());
    prepared.setMaskByte(10, 10, 0);  // the mask itself can be edited ...
    EXPECT_FALSE(prepared.loaded());
    EXPECT_FALSE(prepared.isSolid(0, 0, 10, 10));  // ... but there is no map to ask
    EXPECT_FALSE(prepared.hitsRect(0, 0, 0, 0, 20, 20));
    prepared.carveCrater(0, 0, 10, 10, 5);
    EXPECT_EQ(prepared.mask()[10 * Battlefield::kWidth + 10], 0);
    float x = -700.0f, y = 300.0f;
    prepared.drawBackground(x, y);
    EXPECT_EQ(prepared.drawTiles(x, y), 0);
}

TEST(BattlefieldMask, UseMaskTakesAShortMaskAndRefusesALongOne) {
    Battlefield field;
    ASSERT_TRUE(field.init(640, 480, nullptr));
    const std::vector<uint8_t> solid(Battlefield::kMaskSize + 1, 0);
    EXPECT_FALSE(field.useMask(solid.data(), Battlefield::kMaskSize + 1));
    EXPECT_FALSE(field.loaded());
    // Two solid rows: the rest of the map is sky.
    ASSERT_TRUE(field.useMask(solid.data(), 2 * Battlefield::kWidth));
    EXPECT_TRUE(field.isSolid(0, 0, 1279, 1));
    EXPECT_FALSE(field.isSolid(0, 0, 0, 2));
    ASSERT_TRUE(field.useMask(solid.data(), Battlefield::kMaskSize));
    EXPECT_TRUE(field.isSolid(0, 0, 1279, 767));
}

TEST(BattlefieldMask, SetMaskByteIgnoresPointsOutsideTheMap) {
    Battlefield terrain;
    useMask(terrain, Mask(1));
    const std::pair<int32_t, int32_t> outside[] = {{-1, 0},  {0, -1},      {1280, 0},
                                                   {0, 768}, {INT_MIN, 0}, {0, INT_MAX}};
    for (const auto& [x, y] : outside) terrain.setMaskByte(x, y, 0);
    EXPECT_TRUE(game_fixtures::differences(terrain.mask(), Mask(1).bytes().data()).empty());
    terrain.setMaskByte(1279, 767, 0);
    EXPECT_TRUE(terrain.isSolid(0, 0, 1279, 767));
}

TEST(BattlefieldMask, CratersAnywhereStayInsideTheMask) {
    // Centres far outside, at the ends of the integer range, and radii larger than the map
    // (a radius beyond the map's diagonal frees the whole map around a centre on it).
    constexpr size_t kAll = Battlefield::kMaskSize;
    struct Case {
        int32_t ox, oy, x, y, radius;
        size_t freed;
    };
    const Case cases[] = {
        {0, 0, INT_MAX, INT_MAX, 30, 0}, {0, 0, INT_MIN, INT_MIN, 30, 0},
        {INT_MIN, 0, INT_MAX, 0, 30, 0}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN, 30, 0},
        {0, 0, 1309, 384, 30, 0},  // reaches x = 1280 only, one column beyond the map
        {0, 0, 5000, 384, 30, 0},        {0, 0, INT_MAX, 384, INT_MAX, 0},
        {0, 0, 640, 384, 2000, kAll},    {0, 0, 640, 384, -2000, kAll},
        {0, 0, 0, 0, INT_MAX, kAll},     {0, 0, 1279, 767, INT_MIN, kAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.radius);
        Battlefield terrain;
        useMask(terrain, Mask(0));
        terrain.carveCrater(c.ox, c.oy, c.x, c.y, c.radius);
        EXPECT_EQ(game_fixtures::differences(terrain.mask(), Mask(0).bytes().data()).size(),
                  c.freed);
    }
    Battlefield terrain;
    useMask(terrain, Mask(0));
    terrain.carveMask(INT_MAX, INT_MIN, 30);
    terrain.carveMask(INT_MIN, INT_MAX, INT_MAX);
    EXPECT_TRUE(game_fixtures::differences(terrain.mask(), Mask(0).bytes().data()).empty());
}

TEST(BattlefieldMask, ViewClamps) {
    struct Case {
        float x, y, clampedX, clampedY;
    };
    const Case cases[] = {{-700, 300, -640, 288},
                          {10, -300, 0, -288},
                          {-640, 288, -640, 288},
                          {-320.5f, 12.25f, -320.5f, 12.25f},
                          {0, -288, 0, -288}};
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        Battlefield::clampView(x, y);
        EXPECT_EQ(x, c.clampedX);
        EXPECT_EQ(y, c.clampedY);
    }
}
