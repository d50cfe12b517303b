// Pixel-exact checks of the software rasterizer on tiny targets. Every test runs three times:
// with the specialised loops and the rectangle path (with AVX2 where the processor has it, and
// with SSE2 only), and with everything through the general pipeline; each must give the pixels
// the formulas say.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>

#include "platform/gfx/spans.h"
#include "tests/platform/gfx_fixture.h"

namespace {

using gfx_test::blendOver;
using gfx_test::DeviceFixture;
using gfx_test::modulate;
using gfx_test::Vtx;

// The device's ways of drawing: specialised loops with AVX2, with SSE2 only, or none.
enum class Path { Wide, Narrow, General };

// The specialised loops' instruction sets to compare with the general pipeline: SSE2, and AVX2
// where the processor has it.
std::vector<bool> wideSettings() {
    if (gfx::raster::wideSpansSupported()) return {false, true};
    return {false};
}

class Raster : public ::testing::TestWithParam<Path> {
  protected:
    void SetUp() override {
        if (GetParam() == Path::Wide && !gfx::raster::wideSpansSupported()) {
            GTEST_SKIP() << "the processor has no AVX2";
        }
    }
    void prepare(DeviceFixture& f) {
        f.device()->setFastPathsEnabled(GetParam() != Path::General);
        f.device()->setWideSpansEnabled(GetParam() == Path::Wide);
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, Raster, ::testing::Values(Path::Wide, Path::Narrow, Path::General),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Path::Wide:
                                     return "Wide";
                                 case Path::Narrow:
                                     return "Narrow";
                                 default:
                                     return "General";
                             }
                         });

TEST_P(Raster, QuadsSharingAnEdgeCoverEveryPixelOnce) {
    const uint32_t colour = 0x80FF8040u, background = 0xFF000000u;
    const uint32_t once = blendOver(colour, background);
    struct Case {
        const char* name;
        std::vector<std::vector<Vtx>> triangles;  // each a triangle list of 3
    };
    const std::vector<Case> cases = {
        {"vertical edge between pixel centres",
         {{{0, 0, 0, colour, 0, 0}, {3.5f, 0, 0, colour, 0, 0}, {0, 8, 0, colour, 0, 0}},
          {{3.5f, 0, 0, colour, 0, 0}, {3.5f, 8, 0, colour, 0, 0}, {0, 8, 0, colour, 0, 0}},
          {{3.5f, 0, 0, colour, 0, 0}, {8, 0, 0, colour, 0, 0}, {3.5f, 8, 0, colour, 0, 0}},
          {{8, 0, 0, colour, 0, 0}, {8, 8, 0, colour, 0, 0}, {3.5f, 8, 0, colour, 0, 0}}}},
        {"diagonal through pixel centres",
         {{{0, 0, 0, colour, 0, 0}, {8, 8, 0, colour, 0, 0}, {0, 8, 0, colour, 0, 0}},
          {{0, 0, 0, colour, 0, 0}, {8, 0, 0, colour, 0, 0}, {8, 8, 0, colour, 0, 0}}}},
        {"fan around an inner point",
         {{{3.3f, 4.6f, 0, colour, 0, 0}, {0, 0, 0, colour, 0, 0}, {8, 0, 0, colour, 0, 0}},
          {{3.3f, 4.6f, 0, colour, 0, 0}, {8, 0, 0, colour, 0, 0}, {8, 8, 0, colour, 0, 0}},
          {{3.3f, 4.6f, 0, colour, 0, 0}, {8, 8, 0, colour, 0, 0}, {0, 8, 0, colour, 0, 0}},
          {{3.3f, 4.6f, 0, colour, 0, 0}, {0, 8, 0, colour, 0, 0}, {0, 0, 0, colour, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceFixture f(8, 8);
        prepare(f);
        f.clear(background);
        f.alphaBlend(true);
        for (const auto& t : c.triangles) ASSERT_EQ(f.triangle(t[0], t[1], t[2]), gfx::kOk);
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 8; ++x) {
                ASSERT_EQ(f.pixel(x, y), once) << "pixel " << x << "," << y;
            }
        }
    }
}

TEST_P(Raster, TopLeftRuleDecidesPixelsOnEdges) {
    struct Case {
        float x0, y0, x1, y1;
        int firstX, lastX, firstY, lastY;  // covered pixels, inclusive (first > last: none)
    };
    const Case cases[] = {
        {0, 0, 2, 2, 0, 1, 0, 1},         {0.5f, 0.5f, 2.5f, 2.5f, 1, 2, 1, 2},
        {1, 1, 3, 3, 1, 2, 1, 2},         {1.2f, 1.2f, 1.8f, 1.8f, 1, 0, 1, 0},
        {0.5f, 1, 1.5f, 2, 1, 1, 1, 1},   {2.75f, 0.25f, 5.0f, 3.0f, 3, 4, 1, 2},
        {-3, -3, 1.0f, 0.5f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
        DeviceFixture f(6, 6);
        prepare(f);
        f.clear(0xFF000000u);
        ASSERT_EQ(f.quad(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFFu), gfx::kOk);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                const bool in = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
                EXPECT_EQ(f.pixel(x, y), in ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
            }
        }
    }
    // A triangle with its top edge and left edge on pixel centres: those pixels are in, the
    // ones on the slanted right edge are out.
    DeviceFixture f(8, 8);
    prepare(f);
    f.clear(0xFF000000u);
    const uint32_t w = 0xFFFFFFFFu;
    ASSERT_EQ(f.triangle({1, 1, 0, w, 0, 0}, {6, 1, 0, w, 0, 0}, {1, 6, 0, w, 0, 0}), gfx::kOk);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 1 && y >= 1 && x + y < 7;
            EXPECT_EQ(f.pixel(x, y), in ? w : 0xFF000000u) << x << "," << y;
        }
    }
}

// 2x2 texture drawn over 4x4 pixels: texel (i, j) at index j * 2 + i.
const std::vector<uint32_t> kTexels2x2 = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};

TEST_P(Raster, PointSamplingPicksTheTexelUnderThePixelCentre) {
    DeviceFixture f(4, 4);
    prepare(f);
    f.texture(2, 2, kTexels2x2);
    f.filter(gfx::kTexfPoint);
    ASSERT_EQ(f.quad(0, 0, 4, 4, 0xFFFFFFFFu), gfx::kOk);
    // Pixel centre x sits at u = x / 4, inside texel floor(u * 2).
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(f.pixel(x, y), kTexels2x2[(y / 2) * 2 + x / 2]) << x << "," << y;
        }
    }
}

TEST_P(Raster, LinearSamplingBlendsNeighboursAroundTexelCentres) {
    DeviceFixture f(4, 4);
    prepare(f);
    f.texture(2, 2, kTexels2x2);
    f.filter(gfx::kTexfLinear);
    ASSERT_EQ(f.quad(0, 0, 4, 4, 0xFFFFFFFFu), gfx::kOk);
    // Pixel x samples texel coordinate x / 2 - 0.5: even pixels lie half-way between texel
    // x/2 - 1 (wrapped) and x/2, odd pixels on the centre of texel (x - 1) / 2.
    auto columns = [](uint32_t x) -> std::vector<uint32_t> {
        if (x % 2 == 1) return {(x - 1) / 2};
        return {(x / 2 + 1) % 2, x / 2};
    };
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const auto cols = columns(x), rows = columns(y);
            uint32_t expected = 0;
            for (int c = 0; c < 4; ++c) {
                uint32_t sum = 0;
                for (uint32_t r : rows) {
                    for (uint32_t q : cols) sum += gfx_test::ch(kTexels2x2[r * 2 + q], c);
                }
                const uint32_t n = static_cast<uint32_t>(rows.size() * cols.size());
                expected |= ((sum + n / 2) / n) << (8 * c);  // rounded mean, halves up
            }
            EXPECT_EQ(f.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST_P(Raster, WrapAddressingRepeatsTheTextureBetweenOneAndTwo) {
    const std::vector<uint32_t> texels = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    DeviceFixture f(8, 2);
    prepare(f);
    f.texture(4, 1, texels);
    f.filter(gfx::kTexfPoint);
    ASSERT_EQ(f.quad(0, 0, 8, 1, 0xFFFFFFFFu, 1.0f, 0.0f, 2.0f, 1.0f), gfx::kOk);
    // One cell of a four-column grid, as sprites address frames: u from 1.25 to 1.5.
    ASSERT_EQ(f.quad(0, 1, 8, 2, 0xFFFFFFFFu, 1.25f, 0.0f, 1.5f, 1.0f), gfx::kOk);
    for (uint32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(f.pixel(x, 0), texels[x / 2]) << x;
        EXPECT_EQ(f.pixel(x, 1), texels[1]) << x;
    }
}

TEST_P(Raster, StageOperationsModulateOrSelect) {
    const uint32_t texel = 0x80C08040u, diffuse = 0xC0FF8020u, background = 0xFF000000u;
    struct Case {
        const char* name;
        uint32_t colourOp, colourArg1, colourArg2, alphaOp;
        uint32_t expected;  // before blending
    };
    const uint32_t rgbMod = modulate(texel, diffuse) & 0x00FFFFFFu;
    const Case cases[] = {
        {"modulate both", gfx::kTopModulate, gfx::kTaTexture, gfx::kTaCurrent, gfx::kTopModulate,
         modulate(texel, diffuse)},
        {"modulate colour, texture alpha", gfx::kTopModulate, gfx::kTaTexture, gfx::kTaCurrent,
         gfx::kTopSelectArg1, rgbMod | (texel & 0xFF000000u)},
        {"modulate with swapped arguments", gfx::kTopModulate, gfx::kTaDiffuse, gfx::kTaTexture,
         gfx::kTopModulate, modulate(texel, diffuse)},
        {"select texture", gfx::kTopSelectArg1, gfx::kTaTexture, gfx::kTaCurrent,
         gfx::kTopSelectArg1, texel},
        {"select diffuse colour", gfx::kTopSelectArg2, gfx::kTaTexture, gfx::kTaCurrent,
         gfx::kTopSelectArg1, (diffuse & 0x00FFFFFFu) | (texel & 0xFF000000u)},
        {"stage disabled", gfx::kTopDisable, gfx::kTaTexture, gfx::kTaCurrent, gfx::kTopSelectArg1,
         diffuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceFixture f(2, 2);
        prepare(f);
        f.clear(background);
        f.alphaBlend(true);
        f.texture(1, 1, {texel});
        gfx::Device* d = f.device();
        d->setTextureStageState(0, gfx::tss::kColorOp, c.colourOp);
        d->setTextureStageState(0, gfx::tss::kColorArg1, c.colourArg1);
        d->setTextureStageState(0, gfx::tss::kColorArg2, c.colourArg2);
        d->setTextureStageState(0, gfx::tss::kAlphaOp, c.alphaOp);
        ASSERT_EQ(f.quad(0, 0, 2, 2, diffuse), gfx::kOk);
        EXPECT_EQ(f.pixel(1, 1), blendOver(c.expected, background));
    }
}

TEST_P(Raster, WithoutTextureQuadsShowTheVertexColour) {
    DeviceFixture f(4, 4);
    prepare(f);
    const uint32_t background = 0xFF204060u;
    f.clear(background);
    f.alphaBlend(true);
    f.device()->setTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopModulate);
    ASSERT_EQ(f.quad(0, 0, 2, 4, 0xFF80C0E0u), gfx::kOk);
    ASSERT_EQ(f.quad(2, 0, 4, 4, 0x80000000u), gfx::kOk);  // the status bars' translucent black
    EXPECT_EQ(f.pixel(0, 0), 0xFF80C0E0u);
    EXPECT_EQ(f.pixel(3, 3), blendOver(0x80000000u, background));
}

TEST_P(Raster, CullModeDropsTrianglesByScreenWinding) {
    const uint32_t w = 0xFFFFFFFFu;
    // Clockwise on the screen (y grows downwards), and the same triangle counter-clockwise.
    const Vtx cw[3] = {{0, 0, 0, w, 0, 0}, {4, 0, 0, w, 0, 0}, {0, 4, 0, w, 0, 0}};
    const Vtx ccw[3] = {cw[0], cw[2], cw[1]};
    struct Case {
        uint32_t mode;
        bool cwDrawn, ccwDrawn;
    };
    for (const Case c : {Case{gfx::kCullNone, true, true}, Case{gfx::kCullCcw, true, false},
                         Case{gfx::kCullCw, false, true}}) {
        SCOPED_TRACE(c.mode);
        for (const bool clockwise : {true, false}) {
            DeviceFixture f(4, 4);
            prepare(f);
            f.clear(0xFF000000u);
            f.device()->setRenderState(gfx::rs::kCullMode, c.mode);
            const Vtx* t = clockwise ? cw : ccw;
            ASSERT_EQ(f.triangle(t[0], t[1], t[2]), gfx::kOk);
            EXPECT_EQ(f.pixel(0, 0) == w, clockwise ? c.cwDrawn : c.ccwDrawn);
        }
    }
}

TEST_P(Raster, SpriteStripsAreVisibleUnderTheDefaultCullMode) {
    DeviceFixture f(4, 4);
    prepare(f);
    f.clear(0xFF000000u);
    f.device()->setRenderState(gfx::rs::kCullMode, gfx::kCullCcw);
    ASSERT_EQ(f.quad(0, 0, 4, 4, 0xFFFFFFFFu), gfx::kOk);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(f.pixel(x, y), 0xFFFFFFFFu);
    }
}

TEST_P(Raster, DepthTestKeepsTheNearestSurface) {
    DeviceFixture f(4, 4, true);
    prepare(f);
    gfx::Device* d = f.device();
    ASSERT_EQ(d->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0, 1.0f, 0), gfx::kOk);
    d->setRenderState(gfx::rs::kZEnable, 1);
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;
    ASSERT_EQ(f.quad(0, 0, 4, 4, red, 0, 0, 1, 1, 0.25f), gfx::kOk);
    ASSERT_EQ(f.quad(0, 0, 4, 4, green, 0, 0, 1, 1, 0.75f), gfx::kOk);  // behind: hidden
    EXPECT_EQ(f.pixel(1, 1), red);
    ASSERT_EQ(f.quad(0, 0, 2, 4, blue, 0, 0, 1, 1, 0.1f), gfx::kOk);  // in front
    EXPECT_EQ(f.pixel(1, 1), blue);
    EXPECT_EQ(f.pixel(3, 1), red);
    ASSERT_NE(d->depthBuffer(), nullptr);
    EXPECT_EQ(d->depthBuffer()[1 * 4 + 1], std::lround(0.1 * 65535));
    EXPECT_EQ(d->depthBuffer()[1 * 4 + 3], std::lround(0.25 * 65535));

    // Without depth writes a surface shows but leaves the depth as it was.
    d->setRenderState(gfx::rs::kZWriteEnable, 0);
    ASSERT_EQ(f.quad(0, 0, 4, 4, green, 0, 0, 1, 1, 0.05f), gfx::kOk);
    EXPECT_EQ(f.pixel(1, 1), green);
    EXPECT_EQ(d->depthBuffer()[1 * 4 + 1], std::lround(0.1 * 65535));
    // With the depth test off everything draws.
    d->setRenderState(gfx::rs::kZEnable, 0);
    ASSERT_EQ(f.quad(0, 0, 4, 4, red, 0, 0, 1, 1, 0.9f), gfx::kOk);
    EXPECT_EQ(f.pixel(1, 1), red);
}

// Depth clears of the whole buffer, of rectangles and draws in between keep their order.
TEST_P(Raster, DepthClearsApplyInOrder) {
    DeviceFixture f(4, 4, true);
    prepare(f);
    gfx::Device* d = f.device();
    const int32_t left[4] = {0, 0, 2, 4};
    ASSERT_EQ(d->clear(0, nullptr, gfx::kClearZBuffer, 0, 0.5f, 0), gfx::kOk);
    ASSERT_EQ(d->clear(1, left, gfx::kClearZBuffer, 0, 0.25f, 0), gfx::kOk);
    d->setRenderState(gfx::rs::kZEnable, 1);
    const uint32_t red = 0xFFFF0000u;
    ASSERT_EQ(f.quad(0, 0, 4, 4, red, 0, 0, 1, 1, 0.4f), gfx::kOk);
    EXPECT_NE(f.pixel(1, 1), red);  // behind the rectangle's 0.25
    EXPECT_EQ(f.pixel(3, 1), red);  // in front of the whole clear's 0.5
    ASSERT_EQ(d->clear(0, nullptr, gfx::kClearZBuffer, 0, 1.0f, 0), gfx::kOk);
    ASSERT_NE(d->depthBuffer(), nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d->depthBuffer()[i], 65535) << i;
}

TEST_P(Raster, BlendingFollowsTheSourceAlphaFormula) {
    const uint32_t background = 0xFF3070B0u;
    for (const uint32_t alpha : {0u, 1u, 64u, 127u, 128u, 200u, 254u, 255u}) {
        SCOPED_TRACE(alpha);
        DeviceFixture f(2, 2);
        prepare(f);
        f.clear(background);
        f.alphaBlend(true);
        const uint32_t colour = alpha << 24 | 0x00E0A010u;
        ASSERT_EQ(f.quad(0, 0, 2, 2, colour), gfx::kOk);
        EXPECT_EQ(f.pixel(0, 0), blendOver(colour, background));
    }
}

TEST_P(Raster, FullyTransparentTexelsLeaveTheTarget) {
    DeviceFixture f(4, 1);
    prepare(f);
    const uint32_t background = 0xFF123456u;
    f.clear(background);
    f.alphaBlend(true);
    f.filter(gfx::kTexfPoint);
    // A1R5G5B5: transparent black, transparent white, opaque red, opaque blue.
    f.texture(4, 1, {0x0000u, 0x7FFFu, 0xFC00u, 0x801Fu}, gfx::Format::A1R5G5B5);
    ASSERT_EQ(f.quad(0, 0, 4, 1, 0xFFFFFFFFu), gfx::kOk);
    EXPECT_EQ(f.pixel(0, 0), background);
    EXPECT_EQ(f.pixel(1, 0), background);
    EXPECT_EQ(f.pixel(2, 0), 0xFFFF0000u);
    EXPECT_EQ(f.pixel(3, 0), 0xFF0000FFu);
}

TEST_P(Raster, EveryFormatSamplesItsBitLayout) {
    struct Case {
        gfx::Format format;
        uint32_t stored;
        uint32_t sampled;  // widened by repeating the top bits
    };
    const Case cases[] = {
        {gfx::Format::A8R8G8B8, 0x80112233u, 0x80112233u},
        {gfx::Format::X8R8G8B8, 0x00112233u, 0xFF112233u},
        {gfx::Format::R5G6B5, 0xF800u, 0xFFFF0000u},
        {gfx::Format::R5G6B5, 0x07E0u, 0xFF00FF00u},
        {gfx::Format::R5G6B5, 0x8410u, 0xFF848284u},
        {gfx::Format::A1R5G5B5, 0x8000u, 0xFF000000u},
        {gfx::Format::A1R5G5B5, 0x7FFFu, 0x00FFFFFFu},
        {gfx::Format::A1R5G5B5, 0xC210u, 0xFF848484u},
        {gfx::Format::A4R4G4B4, 0xF000u, 0xFF000000u},
        {gfx::Format::A4R4G4B4, 0x8421u, 0x88442211u},
        {gfx::Format::A4R4G4B4, 0x0FFFu, 0x00FFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(c.format) << " " << std::hex << c.stored);
        DeviceFixture f(2, 1);
        prepare(f);
        f.clear(0xFF000000u);
        f.texture(1, 1, {c.stored}, c.format);
        gfx::Device* d = f.device();
        // Left pixel: the colour; right pixel: the alpha, shown as white over black.
        d->setTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopSelectArg1);
        d->setTextureStageState(0, gfx::tss::kColorOp, gfx::kTopSelectArg1);
        ASSERT_EQ(f.quad(0, 0, 1, 1, 0xFFFFFFFFu), gfx::kOk);
        d->setTextureStageState(0, gfx::tss::kColorOp, gfx::kTopSelectArg2);
        f.alphaBlend(true);
        ASSERT_EQ(f.quad(1, 0, 2, 1, 0xFFFFFFFFu), gfx::kOk);
        EXPECT_EQ(f.pixel(0, 0), c.sampled | 0xFF000000u);
        EXPECT_EQ(f.pixel(1, 0), blendOver((c.sampled & 0xFF000000u) | 0x00FFFFFFu, 0xFF000000u));
    }
}

TEST_P(Raster, SamplingSeesWhatWasWrittenBeforeTheUnlock) {
    for (const gfx::Format format :
         {gfx::Format::A8R8G8B8, gfx::Format::R5G6B5, gfx::Format::A1R5G5B5}) {
        SCOPED_TRACE(static_cast<int>(format));
        DeviceFixture f(1, 1);
        prepare(f);
        const bool wide = gfx::bytesPerPixel(format) == 4;
        gfx::Texture* t = f.texture(1, 1, {wide ? 0xFF0000FFu : 0xFFFFu}, format);
        gfx::LockedRect lr{};
        ASSERT_EQ(t->lockRect(0, &lr), gfx::kOk);
        if (wide) {
            *static_cast<uint32_t*>(lr.bits) = 0xFFFF0000u;
        } else {
            *static_cast<uint16_t*>(lr.bits) = format == gfx::Format::R5G6B5 ? 0xF800u : 0xFC00u;
        }
        ASSERT_EQ(t->unlockRect(0), gfx::kOk);
        ASSERT_EQ(f.quad(0, 0, 1, 1, 0xFFFFFFFFu), gfx::kOk);
        EXPECT_EQ(f.pixel(0, 0), 0xFFFF0000u);
    }
}

TEST_P(Raster, EngineOrthographicProjectionMapsTheScreenCorners) {
    DeviceFixture f(640, 480);
    prepare(f);
    gfx::Device* d = f.device();
    const gfx::Matrix proj = gfx::matrixOrthoOffCenterLH(-1.0f, 640.0f, 0.0f, 480.0f, 0.0f, 1.0f);
    d->setTransform(gfx::TransformState::Projection, &proj);
    d->setRenderState(gfx::rs::kCullMode, gfx::kCullCcw);
    f.clear(0xFF000000u);
    // World y grows upwards: the engine's quads, lower-left corner first.
    auto worldQuad = [&](float x0, float y0, float x1, float y1, uint32_t colour) {
        const Vtx q[4] = {{x0, y0, 0, colour, 0, 0},
                          {x0, y1, 0, colour, 0, 0},
                          {x1, y0, 0, colour, 0, 0},
                          {x1, y1, 0, colour, 0, 0}};
        return d->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(Vtx));
    };
    ASSERT_EQ(worldQuad(639, 479, 640, 480, 0xFFFF0000u), gfx::kOk);
    ASSERT_EQ(worldQuad(-1, 0, 0, 1, 0xFF00FF00u), gfx::kOk);
    EXPECT_EQ(f.pixel(639, 0), 0xFFFF0000u);
    EXPECT_EQ(f.pixel(638, 0), 0xFF000000u);
    EXPECT_EQ(f.pixel(639, 1), 0xFF000000u);
    EXPECT_EQ(f.pixel(0, 479), 0xFF00FF00u);
    EXPECT_EQ(f.pixel(1, 479), 0xFF000000u);
    EXPECT_EQ(f.pixel(0, 478), 0xFF000000u);
}

TEST_P(Raster, LightingWithoutNormalsShowsTheMaterial) {
    DeviceFixture f(2, 1);
    prepare(f);
    gfx::Device* d = f.device();
    d->setRenderState(gfx::rs::kLighting, 1);
    f.clear(0xFF000000u);
    // Default material and no ambient light: black.
    ASSERT_EQ(f.quad(0, 0, 1, 1, 0xFFFFFFFFu), gfx::kOk);
    EXPECT_EQ(f.pixel(0, 0), 0xFF000000u);
    // Emissive red plus a grey ambient light on a green ambient material colour.
    gfx::Material m{};
    m.emissive = {1.0f, 0.0f, 0.0f, 1.0f};
    m.ambient = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(d->setMaterial(&m), gfx::kOk);
    d->setRenderState(gfx::rs::kAmbient, 0xFF404040u);
    ASSERT_EQ(f.quad(1, 0, 2, 1, 0xFF0000FFu), gfx::kOk);
    EXPECT_EQ(f.pixel(1, 0), 0xFFFF4000u);
}

TEST_P(Raster, ViewportLimitsDrawingAndClearing) {
    DeviceFixture f(8, 8);
    prepare(f);
    gfx::Device* d = f.device();
    f.clear(0xFF000000u);
    const gfx::Viewport vp{2, 3, 4, 2, 0.0f, 1.0f};
    ASSERT_EQ(d->setViewport(&vp), gfx::kOk);
    // The projection now spans the viewport: the quad fills it and nothing else.
    const gfx::Matrix proj = gfx::matrixOrthoOffCenterLH(0, 8, 8, 0, 0, 1);
    d->setTransform(gfx::TransformState::Projection, &proj);
    ASSERT_EQ(f.quad(-4, -4, 12, 12, 0xFFFFFFFFu), gfx::kOk);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const bool in = x >= 2 && x < 6 && y >= 3 && y < 5;
            EXPECT_EQ(f.pixel(x, y), in ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    }
    f.clear(0xFF0000FFu);
    EXPECT_EQ(f.pixel(2, 3), 0xFF0000FFu);
    EXPECT_EQ(f.pixel(1, 3), 0xFF000000u);
}

TEST_P(Raster, PerspectiveGeometryIsClippedAtTheNearPlane) {
    DeviceFixture f(16, 16, true);
    prepare(f);
    gfx::Device* d = f.device();
    const gfx::Matrix proj = gfx::matrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 100.0f);
    const gfx::Matrix view = gfx::matrixIdentity();
    d->setTransform(gfx::TransformState::Projection, &proj);
    d->setTransform(gfx::TransformState::View, &view);
    ASSERT_EQ(d->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0, 1.0f, 0), gfx::kOk);
    d->setRenderState(gfx::rs::kZEnable, 1);
    // A floor at y = -1 running from behind the eye to far in front of it.
    const uint32_t w = 0xFFFFFFFFu;
    const Vtx floor[4] = {{-50, -1, -20, w, 0, 0},
                          {-50, -1, 50, w, 0, 0},
                          {50, -1, -20, w, 0, 0},
                          {50, -1, 50, w, 0, 0}};
    ASSERT_EQ(d->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, floor, sizeof(Vtx)),
              gfx::kOk);
    // The floor fills the lower half; the horizon row and the sky stay clear.
    EXPECT_EQ(f.pixel(8, 15), w);
    EXPECT_EQ(f.pixel(0, 15), w);
    EXPECT_EQ(f.pixel(8, 0), 0xFF000000u);
    EXPECT_EQ(f.pixel(8, 6), 0xFF000000u);
}

TEST_P(Raster, GouraudShadingInterpolatesAtPixelCentres) {
    DeviceFixture f(8, 8);
    prepare(f);
    f.clear(0xFF000000u);
    // Red grows from 0 at x = 0 to 255 at x = 8, independently of y.
    const Vtx a{0, 0, 0, 0xFF000000u, 0, 0}, b{8, 0, 0, 0xFFFF0000u, 0, 0},
        c{0, 8, 0, 0xFF000000u, 0, 0}, e{8, 8, 0, 0xFFFF0000u, 0, 0};
    ASSERT_EQ(f.triangle(a, b, c), gfx::kOk);
    ASSERT_EQ(f.triangle(b, e, c), gfx::kOk);
    for (uint32_t x = 0; x < 8; ++x) {
        const auto expected = static_cast<uint32_t>(std::lround(255.0 * x / 8.0));
        EXPECT_EQ(f.pixel(x, 3), 0xFF000000u | expected << 16) << x;
    }
}

// A clear of the whole target shows wherever nothing drawn after it replaces its pixels; a
// rectangle that replaces all of them first makes writing it needless, but nothing else may.
TEST_P(Raster, AClearShowsWhereverLaterDrawingDoesNotReplaceIt) {
    constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;
    constexpr uint32_t kHalfBlue = 0x800000FFu;
    const uint32_t halfBlueOverRed = blendOver(kHalfBlue, kRed);
    struct Probe {
        uint32_t x, y, expected;
    };
    struct Case {
        const char* name;
        void (*draw)(DeviceFixture& f);
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"nothing drawn", [](DeviceFixture&) {}, {{0, 0, kRed}, {7, 7, kRed}}},
        {"an opaque rectangle over everything",
         [](DeviceFixture& f) { ASSERT_EQ(f.quad(0, 0, 8, 8, kBlue), gfx::kOk); },
         {{0, 0, kBlue}, {7, 7, kBlue}}},
        {"a translucent rectangle over everything",
         [](DeviceFixture& f) {
             f.alphaBlend(true);
             ASSERT_EQ(f.quad(0, 0, 8, 8, kHalfBlue), gfx::kOk);
         },
         {{0, 0, halfBlueOverRed}, {7, 7, halfBlueOverRed}}},
        {"an opaque rectangle over a part",
         [](DeviceFixture& f) { ASSERT_EQ(f.quad(2, 2, 6, 6, kBlue), gfx::kOk); },
         {{0, 0, kRed}, {3, 3, kBlue}, {7, 7, kRed}}},
        {"an opaque rectangle over a smaller viewport",
         [](DeviceFixture& f) {
             const gfx::Viewport quarter{0, 0, 4, 4, 0.0f, 1.0f};
             ASSERT_EQ(f.device()->setViewport(&quarter), gfx::kOk);
             ASSERT_EQ(f.quad(0, 0, 8, 8, kBlue), gfx::kOk);
         },
         {{0, 0, kBlue}, {3, 3, kBlue}, {4, 4, kRed}, {7, 0, kRed}}},
        {"opaque triangles over everything",
         [](DeviceFixture& f) {
             ASSERT_EQ(
                 f.triangle({0, 0, 0, kBlue, 0, 0}, {8, 0, 0, kBlue, 0, 0}, {0, 8, 0, kBlue, 0, 0}),
                 gfx::kOk);
         },
         {{0, 0, kBlue}, {7, 7, kRed}}},
        {"a cleared rectangle",
         [](DeviceFixture& f) {
             const int32_t rect[4] = {0, 0, 4, 4};
             ASSERT_EQ(f.device()->clear(1, rect, gfx::kClearTarget, kGreen, 1.0f, 0), gfx::kOk);
         },
         {{0, 0, kGreen}, {3, 3, kGreen}, {4, 4, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceFixture f;
        prepare(f);
        f.device()->setTexture(0, nullptr);
        f.clear(kRed);
        c.draw(f);
        for (const Probe& p : c.probes) {
            EXPECT_EQ(f.pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
        }
    }
}

TEST_P(Raster, AClearStaysUnderARectangleThatIsCulled) {
    constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
    std::vector<uint32_t> corners;
    for (const uint32_t cull : {gfx::kCullCw, gfx::kCullCcw}) {
        DeviceFixture f;
        prepare(f);
        f.device()->setTexture(0, nullptr);
        f.device()->setRenderState(gfx::rs::kCullMode, cull);
        f.clear(kRed);
        ASSERT_EQ(f.quad(0, 0, 8, 8, kBlue), gfx::kOk);
        EXPECT_EQ(f.pixel(0, 0), f.pixel(7, 7));
        corners.push_back(f.pixel(0, 0));
    }
    // One winding culls the rectangle, the other draws it.
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<uint32_t>{kBlue, kRed}));
}

// Random scenes drawn twice, with and without the specialised paths, must be identical.
TEST(RasterPaths, SpecialisedLoopsEqualTheGeneralPipeline) {
    std::mt19937 rng(1234);
    auto uni = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int scene = 0; scene < 32; ++scene) {
        SCOPED_TRACE(scene);
        // Every other scene through the AVX2 loops where the processor has them.
        const std::vector<bool> wide = wideSettings();
        DeviceFixture fast(96, 72), general(96, 72);
        fast.device()->setWideSpansEnabled(wide[static_cast<size_t>(scene) % wide.size()]);
        general.device()->setFastPathsEnabled(false);
        const gfx::Matrix proj = gfx::matrixOrthoOffCenterLH(-1.0f, 96.0f, 0.0f, 72.0f, 0, 1);
        // Shared textures of several formats and sizes, with transparent texels.
        const gfx::Format formats[] = {gfx::Format::A8R8G8B8, gfx::Format::R5G6B5,
                                       gfx::Format::A1R5G5B5, gfx::Format::A4R4G4B4};
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> textures;
        std::vector<gfx::Format> textureFormats;
        for (int t = 0; t < 4; ++t) {
            const uint32_t size = 1u << (1 + pick(7));
            std::vector<uint32_t> texels(size * size);
            for (uint32_t& v : texels) {
                v = static_cast<uint32_t>(rng());
                if (pick(4) == 0) v &= 0x00FFFFFFu;
            }
            // Half of them shaped like sprites: clear outside a disc, which the loops that
            // skip clear texels and rows leave out.
            if (pick(2) == 0) {
                const float c = uni(0, static_cast<float>(size)), r = uni(0, size * 0.6f);
                for (uint32_t y = 0; y < size; ++y) {
                    for (uint32_t x = 0; x < size; ++x) {
                        if (std::hypot(x - c, y - c) > r) texels[y * size + x] &= 0x00FFFFFFu;
                    }
                }
            }
            textures.emplace_back(size, texels);
            textureFormats.push_back(formats[t]);
        }
        for (DeviceFixture* f : {&fast, &general}) {
            f->device()->setTransform(gfx::TransformState::Projection, &proj);
            f->clear(0xFF102030u);
        }
        std::mt19937 drawRng(static_cast<uint32_t>(scene));
        for (int q = 0; q < 60; ++q) {
            const int tex = pick(5);  // 4: none
            const bool linear = pick(2) == 0, blend = pick(3) != 0, rotated = pick(2) == 0;
            const uint32_t colours[] = {0xFFFFFFFFu, 0x80FFFFFFu, static_cast<uint32_t>(rng())};
            const uint32_t colour = colours[pick(3)];
            const uint32_t alphaOp = pick(2) ? gfx::kTopModulate : gfx::kTopSelectArg1;
            // Sizes near one texel per pixel take the loops that read neighbouring texels.
            const float cellTexels = tex < 4 ? textures[tex].first / 4.0f : 8.0f;
            const bool unitScale = pick(3) == 0;
            const float w = unitScale ? cellTexels * uni(0.97f, 1.03f) : uni(1, 70);
            const float h = unitScale ? cellTexels * 4 * uni(0.97f, 1.03f) : uni(1, 50);
            const float x = uni(-30, 100), y = uni(-30, 80), angle = rotated ? uni(-3, 3) : 0.0f;
            const int cell = pick(4);
            float u0 = 1.0f + cell * 0.25f, u1 = u0 + 0.25f;
            if (pick(4) == 0) std::swap(u0, u1);  // mirrored
            const bool gouraud = pick(6) == 0;
            const Vtx quad[4] = {{0, 0, 0, colour, u0, 1},
                                 {0, h, 0, gouraud ? 0xFF00FF00u : colour, u0, 0},
                                 {w, 0, 0, colour, u1, 1},
                                 {w, h, 0, colour, u1, 0}};
            const gfx::Matrix world =
                gfx::matrixMultiply(gfx::matrixMultiply(gfx::matrixTranslation(-w / 2, -h / 2, 0),
                                                        gfx::matrixRotationZ(angle)),
                                    gfx::matrixTranslation(x, y, 0));
            for (DeviceFixture* f : {&fast, &general}) {
                gfx::Device* d = f->device();
                if (tex < 4) {
                    const auto& [size, texels] = textures[tex];
                    std::vector<uint32_t> stored = texels;
                    if (gfx::bytesPerPixel(textureFormats[tex]) == 2) {
                        for (uint32_t& v : stored) v &= 0xFFFFu;
                    }
                    f->texture(size, size, stored, textureFormats[tex]);
                } else {
                    d->setTexture(0, nullptr);
                }
                f->filter(linear ? gfx::kTexfLinear : gfx::kTexfPoint);
                f->alphaBlend(blend);
                d->setTextureStageState(0, gfx::tss::kAlphaOp, alphaOp);
                d->setTransform(gfx::TransformState::World, &world);
                ASSERT_EQ(
                    d->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(Vtx)),
                    gfx::kOk);
            }
        }
        const auto a = fast.pixels(), b = general.pixels();
        ASSERT_EQ(a.size(), b.size());
        size_t differing = 0;
        for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
        EXPECT_EQ(differing, 0u);
    }
}

// Draws with `draw(fixture, scale)` on two 120x64 targets, one through the specialised loops
// (with SSE2 and with AVX2) and one through the general pipeline, both cleared and with `texels`
// (128x128) bound and sampled with `filter`, for each scale, opaque and blended; the pixels must
// be the same.
template <typename Draw>
void expectDrawingEqualsTheGeneralPipeline(const std::vector<uint32_t>& texels, uint32_t filter,
                                           std::initializer_list<float> scales, Draw draw) {
    constexpr uint32_t kSize = 128;
    for (const bool wide : wideSettings()) {
        for (const float scale : scales) {
            for (const bool blend : {false, true}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << (blend ? " blended" : "")
                                                << (wide ? " AVX2" : " SSE2"));
                DeviceFixture fast(120, 64), general(120, 64);
                fast.device()->setWideSpansEnabled(wide);
                general.device()->setFastPathsEnabled(false);
                for (DeviceFixture* f : {&fast, &general}) {
                    f->clear(0xFF102030u);
                    f->texture(kSize, kSize, texels);
                    f->filter(filter);
                    f->alphaBlend(blend);
                    draw(*f, scale);
                }
                EXPECT_EQ(fast.pixels(), general.pixels());
            }
        }
    }
}

std::vector<uint32_t> randomTexels(uint32_t seed, uint32_t orBits) {
    std::mt19937 rng(seed);
    std::vector<uint32_t> texels(128 * 128);
    for (uint32_t& v : texels) v = static_cast<uint32_t>(rng()) | orBits;
    return texels;
}

// Long unrotated point-sampled rows near one texel per pixel read runs of neighbouring texels
// four at a time; where a run ends (a texel repeated or skipped) and where the texture row
// wraps, the pixels must be those of the general pipeline. Each row of the quads
// below is one span of 120 pixels with its own start within a texel.
TEST(RasterPaths, PointRowsNearOneTexelPerPixelEqualTheGeneralPipeline) {
    expectDrawingEqualsTheGeneralPipeline(
        randomTexels(77, 0x80000000u), gfx::kTexfPoint,
        {0.9f, 0.97f, 0.995f, 0.9999f, 1.0f, 1.0001f, 1.005f, 1.03f, 1.1f, 1.9f},
        [](DeviceFixture& f, float scale) {
            // 120 pixels read 120 * scale texels from a start that moves a little per row;
            // the right part of the quad runs over the texture's edge and wraps.
            const float texelsRead = 120.0f * scale / 128.0f;
            for (int row = 0; row < 64; ++row) {
                const float u0 = 0.3f + static_cast<float>(row) * (0.37f / 128.0f);
                ASSERT_EQ(f.quad(0, static_cast<float>(row), 120, static_cast<float>(row + 1),
                                 0xFFFFFFFFu, u0, 0.5f, u0 + texelsRead, 0.5f),
                          gfx::kOk);
            }
        });
}

// Rows of exactly one texel a pixel read the texture row in order, from any column, up to its
// end and on from its start, and blended ones leave out the row's clear margins; with clear,
// translucent and opaque texels, the pixels must be those of the general pipeline.
TEST(RasterPaths, PointRowsOfExactlyOneTexelPerPixelEqualTheGeneralPipeline) {
    std::vector<uint32_t> texels = randomTexels(80, 0);
    for (size_t i = 0; i < texels.size(); ++i) {
        if (i % 7 < 3) texels[i] |= 0xFF000000u;  // opaque runs among the others
        // Clear texels here and there, and clear margins of each row's own width, which
        // blended spans are trimmed to.
        const size_t x = i % 128, y = i / 128;
        if (i % 11 == 0 || x < y % 13 || x >= 128 - y % 17) texels[i] &= 0x00FFFFFFu;
    }
    expectDrawingEqualsTheGeneralPipeline(
        texels, gfx::kTexfPoint, {1.0f}, [](DeviceFixture& f, float) {
            // 120 pixels from texel column 3 * row + 0.25 (within the texel, not on its edge), so
            // the rows from the ninth on cross the texture's right edge.
            for (int row = 0; row < 64; ++row) {
                const float u0 = (3.0f * static_cast<float>(row) + 0.25f) / 128.0f;
                const float v = (static_cast<float>(row) + 0.5f) / 128.0f;
                ASSERT_EQ(f.quad(0, static_cast<float>(row), 120, static_cast<float>(row + 1),
                                 0xFFFFFFFFu, u0, v, u0 + 120.0f / 128.0f, v),
                          gfx::kOk);
            }
        });
}

// Unrotated point-sampled triangles whose left edge is slanted start each row's span at another
// column, inside a run of neighbouring texels or at its end; at one to two texels per pixel the
// pixels must be those of the general pipeline.
TEST(RasterPaths, SlantedPointTrianglesNearOneTexelPerPixelEqualTheGeneralPipeline) {
    expectDrawingEqualsTheGeneralPipeline(
        randomTexels(78, 0), gfx::kTexfPoint, {1.0f, 1.03f, 1.07f, 1.5f, 1.99f},
        [](DeviceFixture& f, float scale) {
            // u runs over 120 * scale texels across the target, wrapping at the texture's edge;
            // the left edge goes from (0, 0) to (100, 64).
            const float u0 = 0.3f, u1 = u0 + 120.0f * scale / 128.0f;
            const float uAt100 = u0 + (u1 - u0) * 100.0f / 120.0f;
            ASSERT_EQ(f.triangle({0, 0, 0, 0xFFFFFFFFu, u0, 0}, {120, 0, 0, 0xFFFFFFFFu, u1, 0},
                                 {100, 64, 0, 0xFFFFFFFFu, uAt100, 0.5f}),
                      gfx::kOk);
            ASSERT_EQ(
                f.triangle({120, 0, 0, 0xFFFFFFFFu, u1, 0}, {120, 64, 0, 0xFFFFFFFFu, u1, 0.5f},
                           {100, 64, 0, 0xFFFFFFFFu, uAt100, 0.5f}),
                gfx::kOk);
        });
}

// Unrotated bilinear rows up to two texels per pixel are filtered a column at a time, eight
// or four columns at once where the texture row does not wrap within a chunk and two at a time
// near its edge: rectangles (whose columns are looked up) and triangles (which step them) must
// give the pixels of the general pipeline, with clear texels and translucent ones.
TEST(RasterPaths, BilinearRowsUpToTwoTexelsPerPixelEqualTheGeneralPipeline) {
    std::vector<uint32_t> texels = randomTexels(79, 0);
    for (size_t i = 0; i < texels.size(); i += 3) texels[i] &= 0x00FFFFFFu;
    expectDrawingEqualsTheGeneralPipeline(
        texels, gfx::kTexfLinear, {0.5f, 0.73f, 0.97f, 1.0f, 1.0016f, 1.07f, 1.6f, 1.99f},
        [](DeviceFixture& f, float scale) {
            // Quads of one row each, from a start that moves a little per row, up from the
            // texture's last row, and a pair of triangles over the lower half; the right part of
            // each runs up to the texture's edge or over it.
            const float texelsRead = 120.0f * scale / 128.0f;
            for (int row = 0; row < 32; ++row) {
                const float u0 = 0.3f + static_cast<float>(row) * (0.37f / 128.0f);
                const float v = 0.9998f - static_cast<float>(row) * 0.0258f;  // from the last row
                ASSERT_EQ(f.quad(0, static_cast<float>(row), 120, static_cast<float>(row + 1),
                                 0xFFFFFFFFu, u0, v, u0 + texelsRead, v),
                          gfx::kOk);
            }
            const float u0 = 0.55f, u1 = u0 + texelsRead;
            ASSERT_EQ(
                f.triangle({0, 32, 0, 0xC0FFFFFFu, u0, 0.1f}, {120, 32, 0, 0xC0FFFFFFu, u1, 0.1f},
                           {0, 64, 0, 0xC0FFFFFFu, u0, 0.35f}),
                gfx::kOk);
            ASSERT_EQ(f.triangle({120, 32, 0, 0xC0FFFFFFu, u1, 0.1f},
                                 {120, 64, 0, 0xC0FFFFFFu, u1, 0.35f},
                                 {0, 64, 0, 0xC0FFFFFFu, u0, 0.35f}),
                      gfx::kOk);
        });
}

}  // namespace
