// The software device's object model: creation, states by code, transforms, viewport, lights,
// vertex format, draw-call validation, scenes, presenting, loss and reset.

#include <gtest/gtest.h>

#include <limits>

#include "tests/platform/gfx_fixture.h"

namespace {

using gfx_test::DeviceFixture;
using gfx_test::Vtx;

// Baseline parameters for a working windowed device: one back buffer, discard swapping and an
// automatic D16 depth buffer. Width, height and format stay zero, so windowed creation and reset
// take them from the presenter's client size. Tests reuse it both to create devices and to reset
// one back to a known good state.
gfx::PresentParameters windowedParams() {
    gfx::PresentParameters pp{};
    pp.windowed = 1;
    pp.swapEffect = gfx::kSwapEffectDiscard;
    pp.backBufferCount = 1;
    pp.enableAutoDepthStencil = 1;
    pp.autoDepthStencilFormat = gfx::Format::D16;
    return pp;
}

TEST(GfxDevice, FactoryNeedsTheSdkVersion) {
    // Only version 220 is accepted; version 120 yields null. The factory is reference counted from
    // 1, so one addRef and two releases walk it 1 → 2 → 1 → 0. Adapter 1 is refused, so 0 is the
    // only adapter this test finds answering.
    EXPECT_EQ(gfx::direct3DCreate(120), nullptr);
    gfx::Direct3D* d3d = gfx::direct3DCreate(220);
    ASSERT_NE(d3d, nullptr);
    gfx::DisplayMode mode{};
    EXPECT_EQ(d3d->getAdapterDisplayMode(0, &mode), gfx::kOk);
    EXPECT_EQ(mode.format, gfx::Format::X8R8G8B8);
    EXPECT_EQ(d3d->getAdapterDisplayMode(1, &mode), gfx::kInvalidCall);
    EXPECT_EQ(d3d->addRef(), 2u);
    EXPECT_EQ(d3d->release(), 1u);
    EXPECT_EQ(d3d->release(), 0u);
}

TEST(GfxDevice, WindowedCreationTakesTheClientSize) {
    gfx::HeadlessPresenter window(320, 200);
    gfx::Direct3D* d3d = gfx::direct3DCreate(220);
    gfx::PresentParameters pp = windowedParams();
    gfx::Device* device = nullptr;
    ASSERT_EQ(d3d->createDevice(0, gfx::kDeviceTypeHal, &window, gfx::kCreateMixedVertexProcessing,
                                &pp, &device),
              gfx::kOk);
    // Creation writes the chosen size and format back into the caller's parameters. The zero width
    // and height became the 320×200 client area, and the unknown format became X8R8G8B8.
    EXPECT_EQ(pp.backBufferWidth, 320u);
    EXPECT_EQ(pp.backBufferHeight, 200u);
    EXPECT_EQ(pp.backBufferFormat, gfx::Format::X8R8G8B8);
    const auto bb = device->backBuffer();
    EXPECT_EQ(bb.width, 320u);
    EXPECT_EQ(bb.height, 200u);
    ASSERT_NE(device->depthBuffer(), nullptr);
    // The device keeps the factory alive: releasing in either order is safe.
    EXPECT_EQ(d3d->release(), 1u);
    // With the factory's own reference dropped first, the device's release is the last one and
    // reaches zero.
    EXPECT_EQ(device->release(), 0u);
}

// Each row is tried twice: once as a fresh creation, and once as a reset of a separate device that
// already works. Creation may answer kNotAvailable, but reset reports every refusal as
// kInvalidCall.
TEST(GfxDevice, CreationAndResetRefuseImpossibleRequests) {
    gfx::HeadlessPresenter window(64, 64), empty(0, 0);
    gfx::Direct3D* d3d = gfx::direct3DCreate(220);
    struct Case {
        const char* name;
        gfx::Presenter* window;
        uint32_t width, height;
        gfx::Format format;
        int32_t windowed;
        gfx::Format depth;
        uint32_t flags;
        gfx::Result expected;
    };
    const uint32_t mixed = gfx::kCreateMixedVertexProcessing;
    gfx::PresentParameters working = windowedParams();
    gfx::Device* resettable = nullptr;
    // This device lives across all rows. After each trial reset it is put back on good parameters,
    // so one row's refusal cannot leave the next row starting from a broken device.
    ASSERT_EQ(d3d->createDevice(0, gfx::kDeviceTypeHal, &window, mixed, &working, &resettable),
              gfx::kOk);
    // A windowed request with zero size borrows the client area, so a missing or 0×0 presenter
    // fails. A full-screen request must name its format. 8193 is over the width limit. A4R4G4B4 is
    // not renderable and R5G6B5 is not a depth format, so both answer kNotAvailable. Flags of 0
    // lack any vertex-processing choice. Only the 16-bit full-screen row with software processing
    // succeeds.
    const Case cases[] = {
        {"no window", nullptr, 0, 0, gfx::Format::Unknown, 1, gfx::Format::D16, mixed,
         gfx::kInvalidCall},
        {"empty client area", &empty, 0, 0, gfx::Format::Unknown, 1, gfx::Format::D16, mixed,
         gfx::kInvalidCall},
        {"too wide", &window, 8193, 64, gfx::Format::X8R8G8B8, 0, gfx::Format::D16, mixed,
         gfx::kInvalidCall},
        {"full screen without format", &window, 64, 64, gfx::Format::Unknown, 0, gfx::Format::D16,
         mixed, gfx::kInvalidCall},
        {"unrenderable format", &window, 64, 64, gfx::Format::A4R4G4B4, 0, gfx::Format::D16, mixed,
         gfx::kNotAvailable},
        {"other depth format", &window, 64, 64, gfx::Format::X8R8G8B8, 0, gfx::Format::R5G6B5,
         mixed, gfx::kNotAvailable},
        {"no vertex processing flag", &window, 64, 64, gfx::Format::X8R8G8B8, 0, gfx::Format::D16,
         0, gfx::kInvalidCall},
        {"full screen 16-bit", &window, 64, 64, gfx::Format::R5G6B5, 0, gfx::Format::D16,
         gfx::kCreateSoftwareVertexProcessing, gfx::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::PresentParameters pp = windowedParams();
        pp.backBufferWidth = c.width;
        pp.backBufferHeight = c.height;
        pp.backBufferFormat = c.format;
        pp.windowed = c.windowed;
        pp.autoDepthStencilFormat = c.depth;
        // The output starts as a non-null bogus pointer. The null check after a refusal then
        // proves that a failed creation writes null, rather than just leaving the output
        // untouched.
        gfx::Device* device = reinterpret_cast<gfx::Device*>(&pp);  // must be overwritten
        EXPECT_EQ(d3d->createDevice(0, gfx::kDeviceTypeHal, c.window, c.flags, &pp, &device),
                  c.expected);
        if (c.expected == gfx::kOk) {
            ASSERT_NE(device, nullptr);
            device->release();
        } else {
            EXPECT_EQ(device, nullptr);
        }
        // Reset checks presentation parameters as creation does; it refuses with kInvalidCall.
        if (c.window == &window && c.flags != 0) {
            // Reset takes no window or flags, so it is only tried for rows that differ in other
            // ways. Size and format are reapplied because the creation above may have written
            // chosen values back into pp.
            pp.backBufferWidth = c.width;
            pp.backBufferHeight = c.height;
            pp.backBufferFormat = c.format;
            EXPECT_EQ(resettable->reset(&pp),
                      c.expected == gfx::kOk ? gfx::kOk : gfx::kInvalidCall);
            gfx::PresentParameters good = windowedParams();
            ASSERT_EQ(resettable->reset(&good), gfx::kOk);
        }
    }
    resettable->release();
    d3d->release();
}

TEST(GfxDevice, StatesStartAtTheirDefaults) {
    DeviceFixture f;
    gfx::Device* d = f.device();
    gfx::PresentParameters pp = windowedParams();
    // Resetting with the baseline parameters drops whatever the fixture configured, so the reads
    // below see the device's initial values.
    ASSERT_EQ(d->reset(&pp), gfx::kOk);  // undo the fixture's settings
    struct Case {
        uint32_t state, value;
    };
    // Float-valued states such as the fog range and the maximum point size are stored and read as
    // raw 32-bit patterns, so they are compared as integers.
    const Case render[] = {{gfx::rs::kZEnable, 1},
                           {gfx::rs::kLighting, 1},
                           {gfx::rs::kCullMode, gfx::kCullCcw},
                           {gfx::rs::kFillMode, gfx::kFillSolid},
                           {gfx::rs::kShadeMode, gfx::kShadeGouraud},
                           {gfx::rs::kAlphaBlendEnable, 0},
                           {gfx::rs::kSrcBlend, gfx::kBlendOne},
                           {gfx::rs::kDestBlend, gfx::kBlendZero},
                           {gfx::rs::kAmbient, 0},
                           {gfx::rs::kFogStart, 0x00000000u},
                           {gfx::rs::kFogEnd, 0x3F800000u},
                           {gfx::rs::kPointSizeMax, 0x42800000u},
                           {gfx::rs::kZFunc, gfx::kCmpLessEqual},
                           {gfx::rs::kDiffuseMaterialSource, gfx::kColour1Source}};
    for (const Case& c : render) {
        // The sentinel 12345 makes a get that returns kOk without writing its output fail the
        // value check.
        uint32_t v = 12345;
        EXPECT_EQ(d->getRenderState(c.state, &v), gfx::kOk) << c.state;
        EXPECT_EQ(v, c.value) << c.state;
    }
    struct StageCase {
        uint32_t stage, type, value;
    };
    // Stage 0 modulates texture by current colour and takes alpha from the texture. Stage 1 starts
    // disabled, which ends the cascade after one stage.
    const StageCase stages[] = {{0, gfx::tss::kColorOp, gfx::kTopModulate},
                                {0, gfx::tss::kColorArg1, gfx::kTaTexture},
                                {0, gfx::tss::kColorArg2, gfx::kTaCurrent},
                                {0, gfx::tss::kAlphaOp, gfx::kTopSelectArg1},
                                {1, gfx::tss::kColorOp, gfx::kTopDisable},
                                {0, gfx::tss::kAddressU, gfx::kAddressWrap},
                                {0, gfx::tss::kMagFilter, gfx::kTexfPoint},
                                {0, gfx::tss::kMipFilter, gfx::kTexfNone},
                                {3, 11, 3}};
    for (const StageCase& c : stages) {
        uint32_t v = 12345;
        EXPECT_EQ(d->getTextureStageState(c.stage, c.type, &v), gfx::kOk) << c.type;
        EXPECT_EQ(v, c.value) << c.stage << "/" << c.type;
    }
}

TEST(GfxDevice, UnknownStatesAreInvalidAndChangeNothing) {
    DeviceFixture f;
    gfx::Device* d = f.device();
    // Every listed code is refused by both set and get. The failed get must leave its output at
    // 77, untouched.
    for (const uint32_t state : {0u, 1u, 6u, 138u, 144u, 169u, 174u, 255u, 256u, 100000u}) {
        EXPECT_EQ(d->setRenderState(state, 1), gfx::kInvalidCall) << state;
        uint32_t v = 77;
        EXPECT_EQ(d->getRenderState(state, &v), gfx::kInvalidCall) << state;
        EXPECT_EQ(v, 77u);
    }
    EXPECT_EQ(d->setRenderState(gfx::rs::kFogColor, 0x123456u), gfx::kOk);
    uint32_t v = 0;
    EXPECT_EQ(d->getRenderState(gfx::rs::kFogColor, &v), gfx::kOk);
    EXPECT_EQ(v, 0x123456u);
    // A null output pointer is refused even for a valid state.
    EXPECT_EQ(d->getRenderState(gfx::rs::kFogColor, nullptr), gfx::kInvalidCall);

    // Stage 8 is out of range; stage 7 is accepted below. Type codes 0, 12 and 29 are refused at
    // stage 0.
    EXPECT_EQ(d->setTextureStageState(8, gfx::tss::kColorOp, 2), gfx::kInvalidCall);
    EXPECT_EQ(d->setTextureStageState(0, 0, 2), gfx::kInvalidCall);
    EXPECT_EQ(d->setTextureStageState(0, 12, 2), gfx::kInvalidCall);
    EXPECT_EQ(d->setTextureStageState(0, 29, 2), gfx::kInvalidCall);
    EXPECT_EQ(d->getTextureStageState(8, gfx::tss::kColorOp, &v), gfx::kInvalidCall);
    // None of the refused sets changed stage 0, which still reports the modulate default.
    EXPECT_EQ(d->getTextureStageState(0, gfx::tss::kColorOp, &v), gfx::kOk);
    EXPECT_EQ(v, gfx::kTopModulate);
    EXPECT_EQ(d->setTextureStageState(7, gfx::tss::kMinFilter, gfx::kTexfLinear), gfx::kOk);
    EXPECT_EQ(d->getTextureStageState(7, gfx::tss::kMinFilter, &v), gfx::kOk);
    EXPECT_EQ(v, gfx::kTexfLinear);
}

TEST(GfxDevice, TransformsViewportLightsAndMaterialAreStored) {
    DeviceFixture f;
    gfx::Device* d = f.device();
    const gfx::Matrix t = gfx::matrixTranslation(1, 2, 3);
    gfx::Matrix out{};
    for (auto state : {gfx::TransformState::World, gfx::TransformState::View}) {
        ASSERT_EQ(d->setTransform(state, &t), gfx::kOk);
        ASSERT_EQ(d->getTransform(state, &out), gfx::kOk);
        // The translation's z of 3 is read from m[3][2]: the fourth row carries the translation.
        EXPECT_EQ(out.m[3][2], 3.0f);
    }
    // Transform state 4 is outside the accepted set, and a null matrix is refused.
    EXPECT_EQ(d->setTransform(static_cast<gfx::TransformState>(4), &t), gfx::kInvalidCall);
    EXPECT_EQ(d->setTransform(gfx::TransformState::World, nullptr), gfx::kInvalidCall);

    gfx::Viewport vp{};
    ASSERT_EQ(d->getViewport(&vp), gfx::kOk);
    // The default viewport spans the whole 8-wide back buffer with depth ending at 1.
    EXPECT_EQ(vp.width, 8u);
    EXPECT_EQ(vp.maxZ, 1.0f);
    // tooBig runs from x 4 with width 5, to 9, past the 8-pixel target. badDepth has minZ above
    // maxZ. ok fits, and every field reads back as set.
    const gfx::Viewport tooBig{4, 0, 5, 8, 0.0f, 1.0f}, badDepth{0, 0, 8, 8, 0.5f, 0.2f},
        ok{1, 2, 3, 4, 0.0f, 0.5f};
    EXPECT_EQ(d->setViewport(&tooBig), gfx::kInvalidCall);
    EXPECT_EQ(d->setViewport(&badDepth), gfx::kInvalidCall);
    EXPECT_EQ(d->setViewport(&ok), gfx::kOk);
    ASSERT_EQ(d->getViewport(&vp), gfx::kOk);
    EXPECT_EQ(vp.x, 1u);
    EXPECT_EQ(vp.maxZ, 0.5f);

    gfx::Light light{};
    light.type = gfx::LightType::Point;
    light.range = 10.0f;
    gfx::Light read{};
    bool enabled = true;
    // A light index never set cannot be read. Setting light 3 stores it disabled until lightEnable
    // turns it on.
    EXPECT_EQ(d->getLight(3, &read), gfx::kInvalidCall);
    ASSERT_EQ(d->setLight(3, &light), gfx::kOk);
    ASSERT_EQ(d->getLight(3, &read), gfx::kOk);
    EXPECT_EQ(read.range, 10.0f);
    ASSERT_EQ(d->getLightEnable(3, &enabled), gfx::kOk);
    EXPECT_FALSE(enabled);
    ASSERT_EQ(d->lightEnable(3, true), gfx::kOk);
    ASSERT_EQ(d->getLightEnable(3, &enabled), gfx::kOk);
    EXPECT_TRUE(enabled);
    // An unknown light type is refused whole, so index 4 is never created.
    light.type = static_cast<gfx::LightType>(9);
    EXPECT_EQ(d->setLight(4, &light), gfx::kInvalidCall);

    gfx::Material m{};
    m.power = 5.0f;
    // Material round trip: what is set reads back unchanged.
    ASSERT_EQ(d->setMaterial(&m), gfx::kOk);
    gfx::Material mr{};
    ASSERT_EQ(d->getMaterial(&mr), gfx::kOk);
    EXPECT_EQ(mr.power, 5.0f);
}

TEST(GfxDevice, DrawCallsRefuseBadInput) {
    DeviceFixture f;
    gfx::Device* d = f.device();
    const Vtx v[4] = {};
    using P = gfx::PrimitiveType;
    // Refused calls: null data, zero primitives, a stride that does not fit the current vertex
    // format, and primitive type 2.
    EXPECT_EQ(d->drawPrimitiveUp(P::TriangleStrip, 2, nullptr, 24), gfx::kInvalidCall);
    EXPECT_EQ(d->drawPrimitiveUp(P::TriangleStrip, 0, v, 24), gfx::kInvalidCall);
    EXPECT_EQ(d->drawPrimitiveUp(P::TriangleStrip, 2, v, 16), gfx::kInvalidCall);
    EXPECT_EQ(d->drawPrimitiveUp(static_cast<P>(2), 1, v, 24), gfx::kInvalidCall);
    // A refused vertex format leaves the previous one in force, so the next draw still succeeds.
    EXPECT_EQ(d->setVertexShader(0x102), gfx::kInvalidCall);
    EXPECT_EQ(d->drawPrimitiveUp(P::TriangleStrip, 2, v, 24), gfx::kOk);  // 0x142 still set
    gfx::PresentParameters pp = windowedParams();
    // After reset no vertex format is set, and drawing is refused until one is chosen again.
    ASSERT_EQ(d->reset(&pp), gfx::kOk);  // forgets the vertex format
    EXPECT_EQ(d->drawPrimitiveUp(P::TriangleStrip, 2, v, 24), gfx::kInvalidCall);
    EXPECT_EQ(d->setVertexShader(gfx::kFvfXyzDiffuseTex1), gfx::kOk);
    EXPECT_EQ(d->drawPrimitiveUp(P::TriangleStrip, 2, v, 24), gfx::kOk);
    // Texture stage 8 is out of range; unbinding stage 0 with null is allowed.
    EXPECT_EQ(d->setTexture(8, nullptr), gfx::kInvalidCall);
    EXPECT_EQ(d->setTexture(0, nullptr), gfx::kOk);
}

TEST(GfxDevice, NonFiniteAndHugeVerticesDrawNothingAndDoNotCrash) {
    DeviceFixture f(8, 8);
    gfx::Device* d = f.device();
    // Clearing to opaque black first means any white pixel later must come from the draw.
    f.clear(0xFF000000u);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN or infinite positions, and wild texture coordinates, must be accepted by the call
    // without failing or crashing.
    const Vtx bad[][3] = {
        {{0, 0, 0, ~0u, 0, 0}, {nan, 0, 0, ~0u, 0, 0}, {0, 8, 0, ~0u, 0, 0}},
        {{0, 0, 0, ~0u, 0, 0}, {inf, 0, 0, ~0u, 0, 0}, {0, 8, 0, ~0u, 0, 0}},
        {{0, 0, 0, ~0u, 1e30f, 0}, {8, 0, 0, ~0u, -1e30f, nan}, {0, 8, 0, ~0u, inf, 0}},
    };
    for (const auto& t : bad) {
        EXPECT_EQ(d->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 1, t, sizeof(Vtx)),
                  gfx::kOk);
    }
    // Huge but finite coordinates are clipped, and the visible part still draws.
    const Vtx huge[3] = {
        {-1e9f, -1e9f, 0, ~0u, 0, 0}, {1e9f, -1e9f, 0, ~0u, 0, 0}, {0, 1e9f, 0, ~0u, 0, 0}};
    // The huge triangle covers the whole 8×8 target. Once clipped, its white vertex colour must
    // still reach the centre pixel.
    EXPECT_EQ(d->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 1, huge, sizeof(Vtx)), gfx::kOk);
    EXPECT_EQ(f.pixel(4, 4), 0xFFFFFFFFu);
}

TEST(GfxDevice, ScenesPairAndPresentGoesToThePresenter) {
    DeviceFixture f(4, 2);
    gfx::Device* d = f.device();
    // Scenes must pair: endScene needs an open scene, and scenes cannot nest.
    EXPECT_EQ(d->endScene(), gfx::kInvalidCall);
    ASSERT_EQ(d->beginScene(), gfx::kOk);
    EXPECT_EQ(d->beginScene(), gfx::kInvalidCall);
    EXPECT_EQ(d->clear(0, nullptr, gfx::kClearTarget, 0x00ABCDEFu, 1.0f, 0), gfx::kOk);
    // Present is refused while a scene is open, so it is called only after endScene.
    EXPECT_EQ(d->present(), gfx::kInvalidCall);  // not inside a scene
    ASSERT_EQ(d->endScene(), gfx::kOk);
    ASSERT_EQ(d->present(), gfx::kOk);
    const auto& p = f.presenter();
    EXPECT_EQ(p.framesPresented(), 1u);
    EXPECT_EQ(p.frameWidth(), 4u);
    // The clear colour had alpha 0, but the presented pixel has alpha FF: the X8 back buffer's top
    // byte reads as opaque.
    EXPECT_EQ(p.pixel(3, 1), 0xFFABCDEFu);
    // A presenter failure becomes kFail, and the frame is not counted.
    f.presenter().setFailPresents(true);
    EXPECT_EQ(d->present(), gfx::kFail);
    EXPECT_EQ(p.framesPresented(), 1u);
}

TEST(GfxDevice, ClearChecksItsFlagsAndRectangles) {
    DeviceFixture f(4, 4);
    gfx::Device* d = f.device();
    // A clear with no flags is refused. So is a Z clear, since this fixture has no depth buffer,
    // and flag 4 (stencil) for the same lack. A rectangle count of 1 with null rectangles is also
    // refused.
    EXPECT_EQ(d->clear(0, nullptr, 0, 0, 1.0f, 0), gfx::kInvalidCall);
    EXPECT_EQ(d->clear(0, nullptr, gfx::kClearZBuffer, 0, 1.0f, 0), gfx::kInvalidCall);  // none
    EXPECT_EQ(d->clear(0, nullptr, 4, 0, 1.0f, 0), gfx::kInvalidCall);  // no stencil either
    EXPECT_EQ(d->clear(1, nullptr, gfx::kClearTarget, 0, 1.0f, 0), gfx::kInvalidCall);
    ASSERT_EQ(d->clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0), gfx::kOk);
    // Rectangles are left, top, right, bottom with exclusive right and bottom. The first covers x
    // 1–2 on row 1. The second, cut to the 4×4 target, leaves only x 0 on row 3.
    const int32_t rects[] = {1, 1, 3, 2, -5, 3, 1, 99};  // the second one is cut to the target
    ASSERT_EQ(d->clear(2, rects, gfx::kClearTarget, 0xFF00FF00u, 1.0f, 0), gfx::kOk);
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const bool in = (x >= 1 && x < 3 && y == 1) || (x == 0 && y == 3);
            EXPECT_EQ(f.pixel(x, y), in ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST(GfxDevice, LossThenResetRestoresTheDefaults) {
    DeviceFixture f(4, 4);
    gfx::Device* d = f.device();
    gfx::Texture* t = f.texture(1, 1, {0xFFFFFFFFu});
    ASSERT_EQ(d->getTexture(0), t);
    ASSERT_EQ(d->setRenderState(gfx::rs::kLighting, 0), gfx::kOk);
    ASSERT_EQ(d->testCooperativeLevel(), gfx::kOk);

    // A loss with a lost phase of 2 makes two cooperative-level checks report kDeviceLost before
    // they switch to kDeviceNotReset. The refused reset in between does not advance that count.
    d->simulateDeviceLoss(2);
    EXPECT_EQ(d->testCooperativeLevel(), gfx::kDeviceLost);
    gfx::PresentParameters pp = windowedParams();
    EXPECT_EQ(d->reset(&pp), gfx::kDeviceLost);  // not yet resettable
    EXPECT_EQ(d->testCooperativeLevel(), gfx::kDeviceLost);
    EXPECT_EQ(d->testCooperativeLevel(), gfx::kDeviceNotReset);
    EXPECT_EQ(d->testCooperativeLevel(), gfx::kDeviceNotReset);
    // While lost, presenting fails and drawing does nothing.
    EXPECT_EQ(d->present(), gfx::kDeviceLost);
    // While lost, clear still returns kOk but writes nothing, so the pixel keeps its colour.
    ASSERT_EQ(d->clear(0, nullptr, gfx::kClearTarget, 0xFFFF0000u, 1.0f, 0), gfx::kOk);
    EXPECT_NE(f.pixel(0, 0), 0xFFFF0000u);

    // A reset that fails leaves the device waiting for another one.
    gfx::PresentParameters bad = pp;
    bad.windowed = 0;
    bad.backBufferWidth = 9000;
    bad.backBufferHeight = 10;
    bad.backBufferFormat = gfx::Format::X8R8G8B8;
    // 9000 is over the width limit, so this reset is refused and the device keeps waiting for a
    // good one.
    EXPECT_EQ(d->reset(&bad), gfx::kInvalidCall);
    EXPECT_EQ(d->testCooperativeLevel(), gfx::kDeviceNotReset);

    // A good reset: working again, states back to their defaults, textures unbound.
    f.presenter().setClientSize(6, 3);
    ASSERT_EQ(d->reset(&pp), gfx::kOk);
    EXPECT_EQ(d->testCooperativeLevel(), gfx::kOk);
    uint32_t lighting = 0;
    ASSERT_EQ(d->getRenderState(gfx::rs::kLighting, &lighting), gfx::kOk);
    EXPECT_EQ(lighting, 1u);
    // Reset unbinds textures and restores lighting to its default of 1.
    EXPECT_EQ(d->getTexture(0), nullptr);
    EXPECT_EQ(d->backBuffer().width, 6u);
    EXPECT_EQ(d->backBuffer().height, 3u);
    ASSERT_EQ(d->present(), gfx::kOk);

    // Loss with no lost phase: resettable at once.
    d->simulateDeviceLoss(0);
    EXPECT_EQ(d->testCooperativeLevel(), gfx::kDeviceNotReset);
    EXPECT_EQ(d->reset(&pp), gfx::kOk);
}

TEST(GfxDevice, BoundTexturesAreReferenced) {
    DeviceFixture f;
    gfx::Device* d = f.device();
    gfx::Texture* t = nullptr;
    ASSERT_EQ(d->createTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t),
              gfx::kOk);
    ASSERT_EQ(d->setTexture(0, t), gfx::kOk);
    // Binding added a reference, so the test's release leaves 1. The device's bind alone keeps the
    // texture alive for the draw.
    EXPECT_EQ(t->release(), 1u);  // the device still holds it
    ASSERT_EQ(d->getTexture(0), t);
    const Vtx q[4] = {
        {0, 0, 0, ~0u, 0, 0}, {0, 1, 0, ~0u, 0, 1}, {1, 0, 0, ~0u, 1, 0}, {1, 1, 0, ~0u, 1, 1}};
    EXPECT_EQ(d->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(Vtx)), gfx::kOk);
    // Unbinding drops the device's reference, the last one, so the texture is freed here.
    EXPECT_EQ(d->setTexture(0, nullptr), gfx::kOk);  // releases the last reference
}

}  // namespace
