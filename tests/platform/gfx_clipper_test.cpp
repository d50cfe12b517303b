// The clipper: outcodes, cuts by the planes a triangle crosses, interpolated attributes.

#include "platform/gfx/clipper.h"

#include <gtest/gtest.h>

namespace {

using gfx::clip::ClipVertex;
using gfx::clip::GuardBand;

constexpr GuardBand kViewport{1.0, 1.0};

ClipVertex vertex(double x, double y, double z, double u = 0, double blue = 0) {
    return ClipVertex{x, y, z, 1.0, u, 0, {blue, 0, 0, 255}};
}

TEST(Clipper, OutcodesNameThePlanesOutside) {
    struct Case {
        ClipVertex v;
        uint32_t code;
    };
    const Case cases[] = {
        {vertex(0, 0, 0.5), 0u},
        {vertex(0, 0, -0.1), 1u << 0},                // before the near plane
        {vertex(0, 0, 1.5), 1u << 1},                 // beyond the far plane
        {vertex(2, 0, 0.5), 1u << 2},                 // right
        {vertex(-2, -2, 0.5), 1u << 3 | 1u << 5},     // left and bottom
        {vertex(1, 1, 0.5), 0u},                      // on the edges: inside
        {ClipVertex{0, 0, 0, 0, 0, 0, {}}, 1u << 6},  // w = 0: not in front of the eye
    };
    for (const Case& c : cases) EXPECT_EQ(gfx::clip::outcode(c.v, kViewport), c.code);
    // A guard band twice the viewport lets x = 2 in.
    EXPECT_EQ(gfx::clip::outcode(vertex(2, 0, 0.5), GuardBand{2.0, 2.0}), 0u);
}

TEST(Clipper, ACrossedPlaneCutsTheTriangleAndInterpolates) {
    // One vertex beyond the right plane: the triangle becomes a quadrilateral whose new
    // vertices lie on x = 1 with u and the colour taken proportionally.
    const ClipVertex a = vertex(0, 0, 0.5, 0.0, 0), b = vertex(3, 0, 0.5, 3.0, 255),
                     c = vertex(0, 1, 0.5, 0.0, 0);
    const uint32_t crossed = gfx::clip::outcode(b, kViewport);
    ClipVertex out[gfx::clip::kMaxClipped];
    const int n = gfx::clip::clipTriangle(a, b, c, crossed, kViewport, out);
    ASSERT_EQ(n, 4);
    EXPECT_NEAR(out[1].x, 1.0, 1e-12);
    EXPECT_NEAR(out[1].y, 0.0, 1e-12);
    EXPECT_NEAR(out[1].u, 1.0, 1e-12);
    EXPECT_NEAR(out[1].c[0], 85.0, 1e-9);
    EXPECT_NEAR(out[2].x, 1.0, 1e-12);
    EXPECT_NEAR(out[2].y, 2.0 / 3.0, 1e-12);
    for (int i = 0; i < n; ++i) EXPECT_EQ(gfx::clip::outcode(out[i], kViewport), 0u) << i;
}

TEST(Clipper, TrianglesWhollyOutsideAPlaneVanish) {
    const ClipVertex a = vertex(0, 0, -1), b = vertex(1, 0, -2), c = vertex(0, 1, -0.5);
    ClipVertex out[gfx::clip::kMaxClipped];
    EXPECT_LT(gfx::clip::clipTriangle(a, b, c, 1u, kViewport, out), 3);
}

TEST(Clipper, PackChannelsRoundsAndClamps) {
    const double channels[4] = {-3.0, 127.5, 300.0, 254.4};
    EXPECT_EQ(gfx::clip::packChannels(channels), 0xFEFF8000u);
}

}  // namespace
