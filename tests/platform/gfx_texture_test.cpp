// Textures: creation limits, levels, locking, reference counts and texture memory.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gfx/pixel_formats.h"
#include "tests/platform/gfx_fixture.h"

namespace {

using gfx_test::DeviceFixture;

// Each case asks for a managed-pool texture and expects either kOk or kInvalidCall. Zero width, a
// height of 8193, the R8G8B8 and D16 formats, and more levels than the size allows are all
// refused. A 4x4 texture has three levels: 4x4, 2x2 and 1x1.
TEST(GfxTexture, CreationChecksSizeFormatAndLevels) {
    DeviceFixture f;
    gfx::Device* d = f.device();
    struct Case {
        uint32_t w, h, levels;
        gfx::Format format;
        gfx::Result expected;
    };
    const Case cases[] = {
        {0, 4, 1, gfx::Format::A8R8G8B8, gfx::kInvalidCall},
        {4, 8193, 1, gfx::Format::A8R8G8B8, gfx::kInvalidCall},
        {4, 4, 1, gfx::Format::R8G8B8, gfx::kInvalidCall},
        {4, 4, 1, gfx::Format::D16, gfx::kInvalidCall},
        {4, 4, 4, gfx::Format::A8R8G8B8, gfx::kInvalidCall},  // 4x4 has 3 levels
        {4, 4, 3, gfx::Format::A8R8G8B8, gfx::kOk},
        {8192, 1, 1, gfx::Format::R5G6B5, gfx::kOk},
        {3, 5, 1, gfx::Format::A4R4G4B4, gfx::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " levels " << c.levels);
        // Starting from null lets the check below require two things: a refused call leaves the
        // out-parameter null, and an accepted one fills it.
        gfx::Texture* t = nullptr;
        EXPECT_EQ(d->createTexture(c.w, c.h, c.levels, 0, c.format, gfx::Pool::Managed, &t),
                  c.expected);
        EXPECT_EQ(t != nullptr, c.expected == gfx::kOk);
        // The creation reference is the only one, so releasing it frees each accepted texture
        // before the next case runs.
        if (t) t->release();
    }
    // The size and format are valid here, so the refusal comes from the null out-parameter alone.
    EXPECT_EQ(d->createTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, nullptr),
              gfx::kInvalidCall);
}

TEST(GfxTexture, LevelsDescribeAndLockWithAPitch) {
    DeviceFixture f;
    gfx::Texture* t = nullptr;
    // A level count of 0 asks for the whole chain. Width and height halve separately, and each
    // stops at 1.
    ASSERT_EQ(f.device()->createTexture(16, 4, 0, 0, gfx::Format::A1R5G5B5, gfx::Pool::Managed, &t),
              gfx::kOk);
    ASSERT_EQ(t->levelCount(), 5u);  // 16x4, 8x2, 4x1, 2x1, 1x1
    struct Level {
        uint32_t w, h;
    };
    const Level expected[] = {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (uint32_t l = 0; l < 5; ++l) {
        gfx::SurfaceDesc desc{};
        ASSERT_EQ(t->getLevelDesc(l, &desc), gfx::kOk);
        EXPECT_EQ(desc.format, gfx::Format::A1R5G5B5);
        EXPECT_EQ(desc.width, expected[l].w);
        EXPECT_EQ(desc.height, expected[l].h);
    }
    gfx::SurfaceDesc desc{};
    // Index 5 is one past the last of the five levels.
    EXPECT_EQ(t->getLevelDesc(5, &desc), gfx::kInvalidCall);
    EXPECT_EQ(t->getLevelDesc(0, nullptr), gfx::kInvalidCall);

    gfx::LockedRect lr{};
    EXPECT_EQ(t->lockRect(5, &lr), gfx::kInvalidCall);
    EXPECT_EQ(t->lockRect(0, nullptr), gfx::kInvalidCall);
    EXPECT_EQ(t->unlockRect(0), gfx::kInvalidCall);  // not locked
    ASSERT_EQ(t->lockRect(0, &lr), gfx::kOk);
    // Level 0 is 16 texels of 2 bytes each, so its rows are exactly 32 bytes apart.
    EXPECT_EQ(lr.pitch, 32);
    EXPECT_NE(lr.bits, nullptr);
    EXPECT_TRUE(t->isLocked(0));
    gfx::LockedRect again{};
    // A second lock of a level that is already locked is refused, and the first lock stays in
    // force.
    EXPECT_EQ(t->lockRect(0, &again), gfx::kInvalidCall);
    // The whole level is writable: the last pixel of the last row.
    static_cast<uint16_t*>(lr.bits)[3 * 16 + 15] = 0x8001;
    ASSERT_EQ(t->unlockRect(0), gfx::kOk);
    EXPECT_FALSE(t->isLocked(0));
    // The sampled copy is 32-bit ARGB. For 0x8001, the alpha bit 1 becomes 0xFF, red and green are
    // 0, and the 5-bit blue 00001 replicates to 00001000, which is 0x08.
    EXPECT_EQ(t->texels()[3 * 16 + 15], 0xFF000008u);
    // Odd widths of 16-bit formats still start rows on 4-byte boundaries.
    ASSERT_EQ(t->lockRect(4, &lr), gfx::kOk);
    // Level 4 is 1x1. Its 2 bytes round up to a 4-byte row.
    EXPECT_EQ(lr.pitch, 4);
    ASSERT_EQ(t->unlockRect(4), gfx::kOk);
    t->release();
}

// The sampled texels and each row's covered run follow the unlocks: a partial unlock refreshes
// the rectangle it names, a whole unlock everything.
TEST(GfxTexture, UnlocksRefreshTexelsAndCoveredRuns) {
    DeviceFixture f;
    gfx::Texture* t = nullptr;
    ASSERT_EQ(f.device()->createTexture(8, 4, 1, 0, gfx::Format::A1R5G5B5, gfx::Pool::Managed, &t),
              gfx::kOk);
    // Each row has a covered run from first up to end, and the run is empty when the two are
    // equal.
    auto run = [&](uint32_t y) {
        const gfx::CoveredRun r = t->coveredRuns()[y];
        return std::pair{r.first, r.end};
    };
    for (uint32_t y = 0; y < 4; ++y) EXPECT_EQ(run(y).first, run(y).second) << y;  // all clear

    gfx::LockedRect lr{};
    ASSERT_EQ(t->lockRect(0, &lr), gfx::kOk);
    auto* texels = static_cast<uint16_t*>(lr.bits);
    // The pitch is in bytes, and halving it gives the row stride in 16-bit texels.
    const uint32_t pitch = static_cast<uint32_t>(lr.pitch) / 2;
    texels[1 * pitch + 2] = 0x8000;
    texels[1 * pitch + 5] = 0xFFFF;
    texels[3 * pitch + 0] = 0x8000;  // outside the rectangle unlocked below
    // The rectangle reads as left, top, right and bottom with exclusive ends. It covers only
    // columns 2 to 5 of row 1.
    ASSERT_EQ(t->unlockRect(0, gfx::TexelRect{2, 1, 6, 2}), gfx::kOk);
    EXPECT_FALSE(t->isLocked(0));
    EXPECT_EQ(t->texels()[1 * 8 + 5], 0xFFFFFFFFu);
    // The run spans from the first covered texel to one past the last. Columns 3 and 4 stay clear
    // but still fall inside (2, 6).
    EXPECT_EQ(run(1), std::pair(2u, 6u));
    // Row 3 was written under the lock but lies outside the unlocked rectangle, so its sampled
    // texel and its run keep their old clear values.
    EXPECT_EQ(t->texels()[3 * 8 + 0], 0u);
    EXPECT_EQ(run(3).first, run(3).second);
    EXPECT_EQ(t->unlockRect(0, gfx::TexelRect{0, 0, 8, 4}), gfx::kInvalidCall);  // not locked

    ASSERT_EQ(t->lockRect(0, &lr), gfx::kOk);
    ASSERT_EQ(t->unlockRect(0), gfx::kOk);
    // A whole unlock refreshes row 3 too. 0x8000 has the alpha bit set and black colour, so it
    // becomes 0xFF000000, and the run becomes (0, 1).
    EXPECT_EQ(t->texels()[3 * 8 + 0], 0xFF000000u);
    EXPECT_EQ(run(3), std::pair(0u, 1u));
    t->release();
}

// Formats without alpha cover every row from the start.
TEST(GfxTexture, OpaqueFormatsCoverWholeRows) {
    DeviceFixture f;
    gfx::Texture* t = nullptr;
    ASSERT_EQ(f.device()->createTexture(8, 2, 1, 0, gfx::Format::R5G6B5, gfx::Pool::Managed, &t),
              gfx::kOk);
    // R5G6B5 has no alpha, so row 1 is covered across all 8 texels even though no texel was ever
    // written.
    EXPECT_EQ(t->coveredRuns()[1].first, 0u);
    EXPECT_EQ(t->coveredRuns()[1].end, 8u);
    EXPECT_TRUE(t->isOpaque());
    t->release();
}

// Opacity follows the texels: all opaque after a whole unlock, lost with one clear texel
// written under a partial unlock.
TEST(GfxTexture, OpacityFollowsTheUnlocks) {
    DeviceFixture f;
    gfx::Texture* t = nullptr;
    ASSERT_EQ(f.device()->createTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t),
              gfx::kOk);
    EXPECT_FALSE(t->isOpaque());  // created clear
    gfx::LockedRect lr{};
    ASSERT_EQ(t->lockRect(0, &lr), gfx::kOk);
    auto* texels = static_cast<uint32_t*>(lr.bits);
    // A 4-wide A8R8G8B8 level has 16-byte rows, so these 16 texels are the whole level and all
    // have alpha 0xFF.
    std::fill(texels, texels + 16, 0xFF336699u);
    ASSERT_EQ(t->unlockRect(0), gfx::kOk);
    EXPECT_TRUE(t->isOpaque());
    ASSERT_EQ(t->lockRect(0, &lr), gfx::kOk);
    // The texel at column 3, row 2 gets alpha 0x80. The one-texel rectangle below is enough to
    // make the texture lose opacity.
    texels[2 * 4 + 3] = 0x80336699u;
    ASSERT_EQ(t->unlockRect(0, gfx::TexelRect{3, 2, 4, 3}), gfx::kOk);
    EXPECT_FALSE(t->isOpaque());
    t->release();
}

TEST(GfxTexture, ReferencesCountUpAndDown) {
    DeviceFixture f;
    gfx::Texture* t = nullptr;
    const size_t before = gfx::textureMemoryInUse();
    ASSERT_EQ(f.device()->createTexture(8, 8, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t),
              gfx::kOk);
    // One level of 8x8 texels at 4 bytes each adds 256 bytes to the tracked texture memory.
    EXPECT_EQ(gfx::textureMemoryInUse(), before + 8 * 8 * 4);
    EXPECT_EQ(t->addRef(), 2u);
    EXPECT_EQ(t->release(), 1u);
    // The last release returns 0 and frees the texture, and its 256 bytes come off the total.
    EXPECT_EQ(t->release(), 0u);
    EXPECT_EQ(gfx::textureMemoryInUse(), before);
}

TEST(GfxTexture, TextureMemoryRunsOutAsVideoMemory) {
    DeviceFixture f;
    // The old budget is kept so that it can be restored at the end for the tests that follow.
    const size_t budget = gfx::textureMemoryBudget();
    // The new budget leaves room for exactly one 64x64 A8R8G8B8 texture, 16384 bytes, above what
    // is already in use.
    gfx::setTextureMemoryBudget(gfx::textureMemoryInUse() + 64 * 64 * 4);
    gfx::Texture* a = nullptr;
    gfx::Texture* b = nullptr;
    EXPECT_EQ(
        f.device()->createTexture(64, 64, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &a),
        gfx::kOk);
    // Even 4 more bytes go over the budget. The error is kOutOfVideoMemory rather than
    // kInvalidCall, and b is left null.
    EXPECT_EQ(f.device()->createTexture(1, 1, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &b),
              gfx::kOutOfVideoMemory);
    EXPECT_EQ(b, nullptr);
    a->release();
    // Releasing a gives its bytes back, so the same 1x1 request now fits.
    EXPECT_EQ(f.device()->createTexture(1, 1, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &b),
              gfx::kOk);
    b->release();
    gfx::setTextureMemoryBudget(budget);
}

}  // namespace

namespace {

// The 16-bit formats widen through two byte tables; that must equal bit replication of the
// whole value for every one of the 65536 values.
template <typename Format>
void expectTablesMatchFormula() {
    for (uint32_t p = 0; p < 65536; ++p) {
        const auto v = static_cast<uint16_t>(p);
        // The hex value in the failure message names the first 16-bit input where the two
        // widenings differ.
        ASSERT_EQ(Format::unpack(v), Format::formula(v)) << std::hex << p;
    }
}

TEST(GfxTexture, ByteTablesWidenLikeBitReplication) {
    expectTablesMatchFormula<gfx::pixel::R5G6B5>();
    expectTablesMatchFormula<gfx::pixel::A1R5G5B5>();
    expectTablesMatchFormula<gfx::pixel::A4R4G4B4>();
    // Bit replication keeps the ends: 0 stays 0, all ones become 255.
    EXPECT_EQ(gfx::pixel::R5G6B5::unpack(0xFFFF), 0xFFFFFFFFu);
    // R5G6B5 has no alpha, so even black comes out with alpha 0xFF.
    EXPECT_EQ(gfx::pixel::R5G6B5::unpack(0x0000), 0xFF000000u);
    // With the alpha bit clear, alpha is 0x00 while the 15 set colour bits widen to full channels.
    EXPECT_EQ(gfx::pixel::A1R5G5B5::unpack(0x7FFF), 0x00FFFFFFu);
}

}  // namespace
