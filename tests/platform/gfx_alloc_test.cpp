// Drawing allocates nothing, and refused pictures nothing of their size: every allocation of this
// test program goes through the counting operators below (a program of its own, so the other tests
// keep the sanitizer's checks).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/gfx/image_loader.h"
#include "tests/platform/gfx_fixture.h"

namespace {
size_t gAllocations = 0;
size_t gLargestAllocation = 0;

void* counted(size_t size) {
    ++gAllocations;
    gLargestAllocation = std::max(gLargestAllocation, size);
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// The replacements pair malloc with free; the compiler cannot see that they belong together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using gfx_test::DeviceFixture;
using gfx_test::Vtx;

TEST(GfxDevice, DrawingAllocatesNothing) {
    DeviceFixture f(64, 64, true);
    gfx::Device* d = f.device();
    f.texture(4, 4, std::vector<uint32_t>(16, 0x80FF8040u), gfx::Format::A4R4G4B4);
    f.alphaBlend(true);
    f.filter(gfx::kTexfLinear);
    const gfx::Matrix turn = gfx::matrixRotationZ(0.5f);
    const Vtx strip[6] = {{0, 0, 0, ~0u, 1, 0},  {0, 40, 0, ~0u, 1, 1},
                          {40, 0, 0, ~0u, 2, 0}, {40, 40, 0, ~0u, 2, 1},
                          {80, 0, 0, ~0u, 1, 0}, {-90, 90, 0.5f, ~0u, 2, 1}};
    const size_t before = gAllocations;
    ASSERT_EQ(d->beginScene(), gfx::kOk);
    ASSERT_EQ(d->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0, 1.0f, 0), gfx::kOk);
    for (const bool lit : {false, true}) {
        d->setRenderState(gfx::rs::kLighting, lit ? 1 : 0);
        d->setRenderState(gfx::rs::kZEnable, lit ? 1 : 0);
        ASSERT_EQ(d->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, strip, sizeof(Vtx)),
                  gfx::kOk);
        ASSERT_EQ(d->setTransform(gfx::TransformState::World, &turn), gfx::kOk);
        ASSERT_EQ(d->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 4, strip, sizeof(Vtx)),
                  gfx::kOk);
        ASSERT_EQ(d->drawPrimitiveUp(gfx::PrimitiveType::TriangleFan, 4, strip, sizeof(Vtx)),
                  gfx::kOk);
        ASSERT_EQ(d->drawPrimitiveUp(gfx::PrimitiveType::TriangleList, 2, strip, sizeof(Vtx)),
                  gfx::kOk);
    }
    ASSERT_EQ(d->endScene(), gfx::kOk);
    EXPECT_EQ(gAllocations, before);
}

// A picture refused from its header costs no more than its own bytes: nothing the size of
// the declared pixels is allocated.
TEST(GfxImage, RefusedPicturesAllocateNothingTheirSize) {
    DeviceFixture f;
    for (const uint32_t side : {4097u, 4096u}) {
        SCOPED_TRACE(side);
        // Run-length TGA, 32 bits: the 18-byte header and one packet header of 2 bytes.
        std::vector<uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 2; ++i)
            tga.insert(tga.end(), {uint8_t(side & 255), uint8_t(side >> 8)});
        tga.insert(tga.end(), {32, 0x28, 0xFF, 0});
        ASSERT_EQ(tga.size(), 20u);
        gLargestAllocation = 0;
        gfx::Texture* t = nullptr;
        EXPECT_EQ(gfx::createTextureFromMemoryEx(
                      f.device(), tga.data(), tga.size(), 1, 0, gfx::Format::A8R8G8B8,
                      gfx::Pool::Managed, gfx::kFilterPoint, gfx::kFilterPoint, 0, nullptr, &t),
                  gfx::kInvalidData);
        EXPECT_LT(gLargestAllocation, size_t{4096});
    }
}

}  // namespace
