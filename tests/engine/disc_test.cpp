// The shared disc rasteriser: its runs against a literal point-by-point octant walk, the
// pixel counts and extents of the radii the game and its tests use, and the byte-grid fill
// used for the collision mask.

#include "engine/disc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int64_t, int64_t>;

// A square grid of flags around a centre, side 2R + 1, for comparing whole discs.
struct DiscGrid {
    int64_t r, side;
    std::vector<uint8_t> marks;
    explicit DiscGrid(int64_t radius)
        : r(radius), side(2 * radius + 1), marks(static_cast<size_t>(side * side), 0) {}
    uint8_t& at(int64_t dx, int64_t dy) {
        return marks[static_cast<size_t>((dy + r) * side + dx + r)];
    }
};

// The disc as the octant walk marks it, eight points at a time, without any run logic.
DiscGrid markedGrid(int32_t radius) {
    const int64_t r = std::llabs(static_cast<int64_t>(radius));
    DiscGrid grid(r);
    if (r == 0) return grid;
    const float step = 1.0f / static_cast<float>(r);
    float t = 0.0f;
    int64_t i = 0, jmax = r - 1;
    while (i <= jmax) {
        for (int64_t j = jmax; j >= i; --j) {
            grid.at(j, -i) = grid.at(i, -j) = grid.at(-i, -j) = grid.at(-j, -i) = 1;
            grid.at(-j, i) = grid.at(-i, j) = grid.at(i, j) = grid.at(j, i) = 1;
        }
        ++i;
        t += step;
        jmax = static_cast<int64_t>(static_cast<double>(r) *
                                    std::sin(std::acos(static_cast<double>(t))));
    }
    return grid;
}

// The disc as forEachDiscSpan hands it out around (cx, cy), checking that every pixel comes
// once and stays inside the radius.
DiscGrid spanGrid(int32_t cx, int32_t cy, int32_t radius) {
    DiscGrid grid(std::llabs(static_cast<int64_t>(radius)));
    bool ok = true;
    kzt::forEachDiscSpan(cx, cy, radius, [&](int64_t y, int64_t x0, int64_t x1) {
        const int64_t dy = y - cy;
        if (x0 > x1 || x0 - cx < -grid.r || x1 - cx > grid.r || dy < -grid.r || dy > grid.r) {
            ok = false;
            return;
        }
        for (int64_t x = x0; x <= x1; ++x) {
            uint8_t& m = grid.at(x - cx, dy);
            if (m) ok = false;
            m = 1;
        }
    });
    EXPECT_TRUE(ok) << "radius " << radius << ": a run outside the disc's box or a pixel twice";
    return grid;
}

std::set<Point> markedPoints(int64_t cx, int64_t cy, int32_t radius) {
    DiscGrid grid = markedGrid(radius);
    std::set<Point> points;
    for (int64_t dy = -grid.r; dy <= grid.r; ++dy)
        for (int64_t dx = -grid.r; dx <= grid.r; ++dx)
            if (grid.at(dx, dy)) points.insert({cx + dx, cy + dy});
    return points;
}

std::set<Point> spanPoints(int32_t cx, int32_t cy, int32_t radius) {
    std::set<Point> points;
    kzt::forEachDiscSpan(cx, cy, radius, [&](int64_t y, int64_t x0, int64_t x1) {
        for (int64_t x = x0; x <= x1; ++x) points.insert({x, y});
    });
    return points;
}

TEST(DiscTest, RunsCoverExactlyTheMarkedPointsForEveryRadiusUpTo400) {
    for (int32_t radius = -3; radius <= 400; ++radius)
        ASSERT_EQ(spanGrid(3, -7, radius).marks, markedGrid(radius).marks) << "radius " << radius;
}

TEST(DiscTest, RunsCoverExactlyTheMarkedPointsForLargeRadii) {
    for (int32_t radius : {997, 1024, 2500})
        ASSERT_EQ(spanGrid(0, 0, radius).marks, markedGrid(radius).marks) << "radius " << radius;
}

TEST(DiscTest, PixelCountsAndReach) {
    struct Case {
        int32_t radius;
        int64_t pixels;
        int64_t reach;  // farthest pixel from the centre along the axes
    };
    const Case cases[] = {{0, 0, -1},   {1, 1, 0},      {2, 9, 1},       {3, 25, 2}, {5, 69, 4},
                          {10, 305, 9}, {30, 2809, 29}, {-30, 2809, 29}, {-2, 9, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(kzt::discPixelCount(c.radius), c.pixels) << "radius " << c.radius;
        int64_t minX = 1, maxX = -1, minY = 1, maxY = -1;
        kzt::forEachDiscSpan(0, 0, c.radius, [&](int64_t y, int64_t x0, int64_t x1) {
            minX = std::min(minX, x0), maxX = std::max(maxX, x1);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        });
        if (c.pixels == 0) continue;
        EXPECT_EQ(maxX, c.reach) << "radius " << c.radius;
        EXPECT_EQ(-minX, c.reach) << "radius " << c.radius;
        EXPECT_EQ(maxY, c.reach) << "radius " << c.radius;
        EXPECT_EQ(-minY, c.reach) << "radius " << c.radius;
    }
}

TEST(DiscTest, SmallDiscsAreTheDesignedSquares) {
    EXPECT_EQ(spanPoints(10, 20, 1), (std::set<Point>{{10, 20}}));
    std::set<Point> square;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) square.insert({100 + x, 50 + y});
    EXPECT_EQ(spanPoints(100, 50, 3), square);
}

TEST(DiscTest, CentresAtThe32BitLimitsDoNotOverflow) {
    std::set<Point> expected;
    for (const Point& p : markedPoints(0, 0, 5))
        expected.insert({p.first + INT32_MAX, p.second + INT32_MIN});
    EXPECT_EQ(spanPoints(INT32_MAX, INT32_MIN, 5), expected);
    // The most negative radius has no 32-bit absolute value; its disc is still bounded.
    int64_t rows = 0;
    kzt::forEachDiscSpanClipped(0, 0, INT32_MIN, 4, 4, [&](int32_t, int32_t x0, int32_t x1) {
        EXPECT_EQ(x0, 0);
        EXPECT_EQ(x1, 3);
        ++rows;
    });
    EXPECT_EQ(rows, 4);
}

TEST(DiscTest, ClippedRunsStayInsideTheRectangle) {
    // A 1280 x 768 grid: a crater at the corner writes only its quarter inside.
    std::set<Point> inside;
    for (const Point& p : markedPoints(0, 0, 30))
        if (p.first >= 0 && p.second >= 0) inside.insert(p);
    std::set<Point> clipped;
    kzt::forEachDiscSpanClipped(0, 0, 30, 1280, 768, [&](int32_t y, int32_t x0, int32_t x1) {
        ASSERT_GE(x0, 0);
        ASSERT_LT(x1, 1280);
        ASSERT_GE(y, 0);
        ASSERT_LT(y, 768);
        for (int32_t x = x0; x <= x1; ++x) clipped.insert({x, y});
    });
    EXPECT_EQ(clipped, inside);

    int calls = 0;
    kzt::forEachDiscSpanClipped(1310, 100, 30, 1280, 768,
                                [&](int32_t, int32_t, int32_t) { ++calls; });
    kzt::forEachDiscSpanClipped(-31, 100, 30, 1280, 768,
                                [&](int32_t, int32_t, int32_t) { ++calls; });
    kzt::forEachDiscSpanClipped(5, 5, 30, 0, 768, [&](int32_t, int32_t, int32_t) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(DiscTest, ClippingToAnyWindowKeepsExactlyThePixelsInside) {
    // Windows placed inside, across the edge and outside a large disc; the walk may stop
    // early, but the pixels inside each window must be those of the whole disc.
    const int32_t radius = 1500;
    DiscGrid whole = markedGrid(radius);
    struct Window {
        int32_t x, y, w, h;
    };
    const Window windows[] = {
        {-2, -2, 4, 4},    {-640, -384, 1280, 768}, {1000, 1000, 256, 256},  {-1600, -40, 256, 80},
        {1400, 0, 300, 5}, {-100, 1490, 200, 20},   {-3000, -3000, 100, 100}};
    for (const Window& win : windows) {
        std::vector<uint8_t> got(size_t(win.w) * size_t(win.h), 0);
        // Centre (cx, cy) so that the window starts at (0, 0).
        kzt::forEachDiscSpanClipped(-win.x, -win.y, radius, win.w, win.h,
                                    [&](int32_t y, int32_t x0, int32_t x1) {
                                        for (int32_t x = x0; x <= x1; ++x)
                                            got[size_t(y) * size_t(win.w) + size_t(x)] = 1;
                                    });
        size_t mismatches = 0;
        for (int32_t y = 0; y < win.h; ++y)
            for (int32_t x = 0; x < win.w; ++x) {
                const int64_t dx = x + win.x, dy = y + win.y;
                const bool inDisc =
                    std::llabs(dx) <= radius && std::llabs(dy) <= radius && whole.at(dx, dy);
                mismatches += inDisc != (got[size_t(y) * size_t(win.w) + size_t(x)] != 0);
            }
        EXPECT_EQ(mismatches, 0u) << "window at " << win.x << "," << win.y;
    }
}

TEST(DiscTest, HugeRadiusWhoseStepStopsGrowingTMatchesTheFullWalk) {
    // With R = 2^25 the float t stops growing near 0.5: every later step keeps one jmax. The
    // clipped runs skip those steps; the half-widths must equal a literal walk's.
    const int32_t radius = 1 << 25;
    const int64_t firstRow = radius / 2 + 1000, rowCount = 32;
    std::vector<int64_t> typeOne(rowCount, -1);
    const int64_t steps = kzt::walkDiscOctant(radius, [&](int64_t i, int64_t jmax) {
        if (i >= firstRow && i < firstRow + rowCount) typeOne[size_t(i - firstRow)] = jmax;
    });
    ASSERT_GT(steps, firstRow + rowCount);  // the window's rows are walked rows
    for (int64_t k = 0; k < rowCount; ++k) ASSERT_GE(typeOne[size_t(k)], 0);
    ASSERT_EQ(typeOne.front(), typeOne.back());  // the window lies past the point where t stalls

    // A window across the right end of those rows, below the centre.
    const int64_t edge = typeOne[0];
    const int32_t winX = static_cast<int32_t>(edge - 20), winW = 64;
    std::vector<int64_t> lastX(rowCount, -1);
    kzt::forEachDiscSpanClipped(-winX, -static_cast<int32_t>(firstRow), radius, winW,
                                static_cast<int32_t>(rowCount),
                                [&](int32_t y, int32_t x0, int32_t x1) {
                                    EXPECT_EQ(x0, 0);
                                    lastX[size_t(y)] = x1;
                                });
    for (int64_t k = 0; k < rowCount; ++k)
        EXPECT_EQ(lastX[size_t(k)] + winX, typeOne[size_t(k)]) << "row " << firstRow + k;
}

TEST(DiscTest, CircleOutlineIsTheOutermostPointOfEveryStep) {
    std::set<Point> ring;
    kzt::forEachCirclePoint(5, 5, 2, [&](int64_t x, int64_t y) { ring.insert({x, y}); });
    std::set<Point> expected;
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x)
            if (x != 5 || y != 5) expected.insert({x, y});
    EXPECT_EQ(ring, expected);
    // Every outline point belongs to the disc.
    const std::set<Point> disc = markedPoints(0, 0, 30);
    kzt::forEachCirclePoint(0, 0, 30, [&](int64_t x, int64_t y) {
        EXPECT_TRUE(disc.count({x, y}));
    });
    int points = 0;
    kzt::forEachCirclePoint(0, 0, 0, [&](int64_t, int64_t) { ++points; });
    EXPECT_EQ(points, 0);
}

// The mask grid embedded in a larger buffer, so that a write beyond the grid shows.
struct GuardedGrid {
    static constexpr int32_t kWidth = 1280, kHeight = 768, kPitch = 1300, kRowsBelow = 4;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(size_t{kPitch} * (kHeight + kRowsBelow), 0);
    uint8_t at(int32_t x, int32_t y) const { return bytes[size_t(y) * kPitch + size_t(x)]; }
    size_t countOnes() const {
        size_t n = 0;
        for (uint8_t b : bytes) n += b == 1;
        return n;
    }
};

TEST(DiscTest, FillDiscBytesWritesTheDiscAndNothingOutsideTheGrid) {
    GuardedGrid grid;
    kzt::fillDiscBytes(grid.bytes.data(), grid.kWidth, grid.kHeight, grid.kPitch, 640, 384, 30, 1);
    EXPECT_EQ(grid.countOnes(), 2809u);
    EXPECT_EQ(grid.at(640, 384), 1);
    EXPECT_EQ(grid.at(669, 384), 1);
    EXPECT_EQ(grid.at(670, 384), 0);
    EXPECT_EQ(grid.at(611, 384), 1);
    EXPECT_EQ(grid.at(610, 384), 0);

    // At every corner only the part inside is written.
    for (const auto& [cx, cy] : {Point{0, 0}, Point{1279, 0}, Point{0, 767}, Point{1279, 767}}) {
        GuardedGrid corner;
        kzt::fillDiscBytes(corner.bytes.data(), corner.kWidth, corner.kHeight, corner.kPitch,
                           static_cast<int32_t>(cx), static_cast<int32_t>(cy), 30, 1);
        size_t inside = 0;
        for (const Point& p : markedPoints(cx, cy, 30))
            if (p.first >= 0 && p.first < corner.kWidth && p.second >= 0 &&
                p.second < corner.kHeight)
                ++inside;
        EXPECT_EQ(corner.countOnes(), inside) << cx << "," << cy;
        for (int32_t y = 0; y < corner.kHeight + corner.kRowsBelow; ++y)
            for (int32_t x = corner.kWidth; x < corner.kPitch; ++x) ASSERT_EQ(corner.at(x, y), 0);
        for (int32_t y = corner.kHeight; y < corner.kHeight + corner.kRowsBelow; ++y)
            for (int32_t x = 0; x < corner.kWidth; ++x) ASSERT_EQ(corner.at(x, y), 0);
    }
}

}  // namespace
