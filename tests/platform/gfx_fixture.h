/*
 * Sets up a software device drawing into a headless presenter of a chosen size, with a projection
 * that puts vertex x, y on pixel x, y and 2D states (no lighting, no depth test, no culling).
 * Tests build a DeviceFixture, optionally bind textures and set blending or filtering, draw with
 * quad() or triangle(), then read the back buffer with pixel() or pixels(). The free functions
 * compute expected colours with the same 0..255 rounding rules, so a test can compare exact
 * channel values. Textures made through the fixture stay alive as long as the fixture does.
 */
#pragma once
// A software device on a tiny headless target, with helpers to draw quads and triangles in
// screen pixels (a projection that maps world x, y straight onto screen x, y).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/gfx/math3d.h"
#include "platform/gfx/ref.h"

namespace gfx_test {

// The draw helpers hand arrays of this struct to the device as kFvfXyzDiffuseTex1 vertices with a
// stride of sizeof(Vtx). The static_assert pins it at 3 floats + 1 colour + 2 floats = 24 bytes,
// with no padding.
struct Vtx {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vtx) == 24);

// Expected-value formulas, written independently of the device's code.
inline uint32_t mulRound(uint32_t a, uint32_t b) {
    // Rounded product of two 0..255 channels, scaled back to 0..255. Multiplying by 255 returns
    // the other value exactly. 128 * 128 = 16384, plus 127 = 16511, divided by 255 gives 64.
    return (a * b + 127) / 255;
}
// Index 0 is blue, 1 green, 2 red and 3 alpha of a packed ARGB value.
inline uint32_t ch(uint32_t argb, int index) {
    return (argb >> (8 * index)) & 255;
}
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}
// The source-alpha blend of one colour over an opaque pixel, as the target keeps it.
inline uint32_t blendOver(uint32_t src, uint32_t dst) {
    // Only the three colour channels are blended; the result's alpha is forced to 0xFF because the
    // destination is opaque. With source alpha 128, a source channel of 255 over 0 gives (32640 +
    // 127) / 255 = 128.
    const uint32_t a = src >> 24;
    uint32_t out = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const uint32_t v = (ch(src, i) * a + ch(dst, i) * (255 - a) + 127) / 255;
        out |= v << (8 * i);
    }
    return out;
}
// Channel-wise product of two colours, alpha included, each channel rounded by mulRound.
inline uint32_t modulate(uint32_t p, uint32_t q) {
    return argb(mulRound(ch(p, 3), ch(q, 3)), mulRound(ch(p, 2), ch(q, 2)),
                mulRound(ch(p, 1), ch(q, 1)), mulRound(ch(p, 0), ch(q, 0)));
}

// Owns one device and its presenter for a single test. Pointers it returns stay valid only while
// the fixture lives.
class DeviceFixture {
  public:
    // depth asks for an automatic D16 depth-stencil buffer; by default there is none. Failures are
    // recorded with EXPECT, so construction always runs to the end.
    explicit DeviceFixture(uint32_t width = 8, uint32_t height = 8, bool depth = false)
        : presenter_(width, height) {
        d3d_ = gfx::Ref<gfx::Direct3D>::adopt(gfx::direct3DCreate(220));
        gfx::PresentParameters pp{};
        pp.windowed = 1;
        pp.swapEffect = gfx::kSwapEffectDiscard;
        pp.backBufferCount = 1;
        pp.enableAutoDepthStencil = depth ? 1 : 0;
        pp.autoDepthStencilFormat = gfx::Format::D16;
        // The presenter is passed by address as the output of the device, so it has to outlive
        // device_ (see the member order below).
        EXPECT_EQ(d3d_->createDevice(0, gfx::kDeviceTypeHal, &presenter_,
                                     gfx::kCreateMixedVertexProcessing, &pp, device_.put()),
                  gfx::kOk);
        width_ = width;
        height_ = height;
        // Screen-pixel coordinates, 2D drawing states.
        const gfx::Matrix proj = gfx::matrixOrthoOffCenterLH(
            0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 0.0f, 1.0f);
        device_->setTransform(gfx::TransformState::Projection, &proj);
        // Without lighting the vertex colour reaches the pixels as given. Without a z test, draw
        // order alone decides overlap. Without culling, the winding of a strip or triangle doesn't
        // matter.
        device_->setRenderState(gfx::rs::kLighting, 0);
        device_->setRenderState(gfx::rs::kZEnable, 0);
        device_->setRenderState(gfx::rs::kCullMode, gfx::kCullNone);
        // As the game sets it every frame: texture alpha times vertex alpha.
        device_->setTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopModulate);
        // The vertex format matching Vtx: position, diffuse colour, one texture coordinate pair.
        device_->setVertexShader(gfx::kFvfXyzDiffuseTex1);
    }
    // Copying is deleted so that exactly one object owns the device, the presenter it draws into
    // and the textures.
    DeviceFixture(const DeviceFixture&) = delete;
    DeviceFixture& operator=(const DeviceFixture&) = delete;

    gfx::Device* device() { return device_.get(); }
    gfx::HeadlessPresenter& presenter() { return presenter_; }

    // Clears only the render target. The depth value 1.0 and stencil 0 are passed but not flagged.
    void clear(uint32_t colour) { device_->clear(0, nullptr, gfx::kClearTarget, colour, 1.0f, 0); }
    // The blend factors are set on every call, even when turning blending off. When on, the result
    // is src * srcAlpha + dst * (1 - srcAlpha), which blendOver models.
    void alphaBlend(bool on) {
        device_->setRenderState(gfx::rs::kAlphaBlendEnable, on ? 1 : 0);
        device_->setRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
        device_->setRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    }
    // Uses the same filter for magnification and minification on stage 0.
    void filter(uint32_t f) {
        device_->setTextureStageState(0, gfx::tss::kMagFilter, f);
        device_->setTextureStageState(0, gfx::tss::kMinFilter, f);
    }

    // An A8R8G8B8 texture with the given texels, bound to stage 0.
    gfx::Texture* texture(uint32_t w, uint32_t h, const std::vector<uint32_t>& texels,
                          gfx::Format format = gfx::Format::A8R8G8B8) {
        gfx::Ref<gfx::Texture> owned;
        EXPECT_EQ(device_->createTexture(w, h, 1, 0, format, gfx::Pool::Managed, owned.put()),
                  gfx::kOk);
        gfx::Texture* t = owned.get();
        gfx::LockedRect lr{};
        EXPECT_EQ(t->lockRect(0, &lr), gfx::kOk);
        for (uint32_t y = 0; y < h; ++y) {
            // Rows are addressed by the locked pitch, which can be larger than w times the pixel
            // size.
            auto* row = static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t v = texels[y * w + x];
                if (gfx::bytesPerPixel(format) == 4) {
                    reinterpret_cast<uint32_t*>(row)[x] = v;
                } else {
                    reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
                }
            }
        }
        EXPECT_EQ(t->unlockRect(0), gfx::kOk);
        device_->setTexture(0, t);
        textures_.push_back(std::move(owned));
        return t;
    }

    // An axis-aligned quad from (x0, y0) to (x1, y1) as a 4-vertex strip, texture coordinates
    // (u0, v0) at the top-left and (u1, v1) at the bottom-right.
    gfx::Result quad(float x0, float y0, float x1, float y1, uint32_t colour, float u0 = 0,
                     float v0 = 0, float u1 = 1, float v1 = 1, float z = 0) {
        // The order is bottom-left, top-left, bottom-right, top-right. As a strip this gives
        // triangles (0,1,2) and (1,2,3), which together cover the rectangle. Their opposite
        // winding is harmless because culling is off.
        const Vtx q[4] = {{x0, y1, z, colour, u0, v1},
                          {x0, y0, z, colour, u0, v0},
                          {x1, y1, z, colour, u1, v1},
                          {x1, y0, z, colour, u1, v0}};
        return device_->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(Vtx));
    }
    gfx::Result triangle(const Vtx& a, const Vtx& b, const Vtx& c) {
        const Vtx t[3] = {a, b, c};
        return device_->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 1, t, sizeof(Vtx));
    }

    // The back buffer's pitch is counted in pixels here, since it indexes the uint32_t array
    // directly. x and y must lie inside the buffer; nothing checks them.
    uint32_t pixel(uint32_t x, uint32_t y) {
        const auto bb = device_->backBuffer();
        return bb.pixels[y * bb.pitch + x];
    }
    // Copies only width pixels of each row, dropping any pitch padding. The result is a packed
    // width * height vector, row-major.
    std::vector<uint32_t> pixels() {
        const auto bb = device_->backBuffer();
        std::vector<uint32_t> out;
        for (uint32_t y = 0; y < bb.height; ++y) {
            out.insert(out.end(), bb.pixels + y * bb.pitch, bb.pixels + y * bb.pitch + bb.width);
        }
        return out;
    }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

  private:
    // Declared first, so it is built before the device and destroyed after it and after the
    // textures.
    gfx::HeadlessPresenter presenter_;
    gfx::Ref<gfx::Direct3D> d3d_;
    gfx::Ref<gfx::Device> device_;
    // Keeps each texture made by texture() alive for the fixture's lifetime.
    std::vector<gfx::Ref<gfx::Texture>> textures_;
    // The size as requested in the constructor, not read back from the device.
    uint32_t width_ = 0, height_ = 0;
};

}  // namespace gfx_test
