// Matrix and vector arithmetic: row vectors, translation in the fourth row, left-handed.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/math3d.h"
#include "platform/gfx/pixel_math.h"

namespace {

constexpr float kEps = 1e-5f;

gfx::Vector3 apply(const gfx::Vector3& p, const gfx::Matrix& m) {
    return gfx::vec3TransformCoord(p, m);
}

void expectNear(const gfx::Vector3& a, const gfx::Vector3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(GfxMath, ElementaryMatricesActOnRowVectors) {
    expectNear(apply({1, 2, 3}, gfx::matrixIdentity()), {1, 2, 3});
    const gfx::Matrix t = gfx::matrixTranslation(5, -2, 7);
    EXPECT_EQ(t.m[3][0], 5.0f);
    EXPECT_EQ(t.m[3][2], 7.0f);
    expectNear(apply({1, 1, 1}, t), {6, -1, 8});
    expectNear(apply({1, 2, 3}, gfx::matrixScaling(2, 3, 4)), {2, 6, 12});
    const float q = 1.5707964f;  // a quarter turn
    // Left-handed rotations: z turns x towards y, x turns y towards z, y turns z towards x.
    expectNear(apply({1, 0, 0}, gfx::matrixRotationZ(q)), {0, 1, 0});
    expectNear(apply({0, 1, 0}, gfx::matrixRotationX(q)), {0, 0, 1});
    expectNear(apply({0, 0, 1}, gfx::matrixRotationY(q)), {1, 0, 0});
    const gfx::Matrix rz = gfx::matrixRotationZ(0.3f);
    EXPECT_NEAR(rz.m[0][1], std::sin(0.3f), kEps);
    EXPECT_NEAR(rz.m[1][0], -std::sin(0.3f), kEps);
}

TEST(GfxMath, ProductAppliesTheLeftFactorFirst) {
    const gfx::Matrix s = gfx::matrixScaling(2, 2, 2), t = gfx::matrixTranslation(5, 0, 0);
    // Scale then move: (1,0,0) -> (2,0,0) -> (7,0,0); move then scale -> (12,0,0).
    expectNear(apply({1, 0, 0}, gfx::matrixMultiply(s, t)), {7, 0, 0});
    expectNear(apply({1, 0, 0}, gfx::matrixMultiply(t, s)), {12, 0, 0});
}

TEST(GfxMath, LookAtPutsTheTargetOnThePositiveZAxis) {
    const gfx::Matrix v = gfx::matrixLookAtLH({10, 10, -50}, {10, 10, 0}, {0, 0.1f, 0});
    expectNear(apply({10, 10, 0}, v), {0, 0, 50});
    expectNear(apply({11, 10, -50}, v), {1, 0, 0});  // x to the right
    expectNear(apply({10, 11, -50}, v), {0, 1, 0});
    // Looking down +x from the left: +z of the world appears on the left.
    const gfx::Matrix side = gfx::matrixLookAtLH({-50, 0, 0}, {0, 0, 0}, {0, 1, 0});
    expectNear(apply({0, 0, 0}, side), {0, 0, 50});
    expectNear(apply({-50, 0, 1}, side), {-1, 0, 0});
}

TEST(GfxMath, PerspectiveMapsNearAndFarToZeroAndOne) {
    const float fov = 0.785398f, aspect = 640.0f / 480.0f;
    const gfx::Matrix p = gfx::matrixPerspectiveFovLH(fov, aspect, 1.0f, 10.0f);
    expectNear(apply({0, 0, 1}, p), {0, 0, 0});
    expectNear(apply({0, 0, 10}, p), {0, 0, 1});
    // The top of the field of view at distance d is at d * tan(fov / 2).
    const float d = 4.0f, top = d * std::tan(fov / 2);
    EXPECT_NEAR(apply({0, top, d}, p).y, 1.0f, kEps);
    EXPECT_NEAR(apply({top * aspect, 0, d}, p).x, 1.0f, kEps);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
}

TEST(GfxMath, EngineOrthographicProjectionCorners) {
    const gfx::Matrix o = gfx::matrixOrthoOffCenterLH(-1.0f, 640.0f, 0.0f, 480.0f, 0.0f, 1.0f);
    expectNear(apply({640, 480, 0}, o), {1, 1, 0});
    expectNear(apply({-1, 0, 1}, o), {-1, -1, 1});
    expectNear(apply({319.5f, 240, 0.5f}, o), {0, 0, 0.5f});
}

TEST(GfxMath, NormalisationKeepsDirectionAndZeroStaysZero) {
    expectNear(gfx::vec3Normalize({3, 0, 4}), {0.6f, 0, 0.8f});
    expectNear(gfx::vec3Normalize({0, 0, 0}), {0, 0, 0});
    const gfx::Vector3 n = gfx::vec3Normalize({1e-20f, 0, 0});
    EXPECT_FALSE(std::isnan(n.x));
}

// Snapping and texture coordinates round as the library does, halves away from zero, up to the
// magnitudes where every double is a whole number.
TEST(GfxMath, RoundingHalfAwayFromZeroEqualsTheLibrary) {
    const double cases[] = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            2.5,
                            -2.5,
                            0.49999999999999994,  // just below a half
                            -0.49999999999999994,
                            0.5000000000000001,
                            1e-300,
                            -12345.5,
                            4503599627370495.5,  // 2^52 - 0.5
                            -4503599627370495.5,
                            4503599627370497.0,
                            1152921504606846976.0,  // 2^60
                            -1152921504606846976.0,
                            9.2e18};
    for (const double x : cases) EXPECT_EQ(gfx::raster::roundHalfAway(x), std::llround(x)) << x;
    for (int i = -4096; i <= 4096; ++i) {
        const double x = i / 8.0 + (i % 3) * 1e-9;
        EXPECT_EQ(gfx::raster::roundHalfAway(x), std::llround(x)) << x;
    }
}

}  // namespace
