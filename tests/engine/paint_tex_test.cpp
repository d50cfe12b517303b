// Paintable textures: entries and their references, colour packing, locking, and every
// drawing operation on small textures read back through a lock; the crater painted over two
// tiles equals the crater cut into a byte mask, and a painted hole shows what lies behind.

#include "engine/paint_tex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "engine/disc.h"
#include "engine/sprite_batch.h"
#include "platform/gfx/pixel_formats.h"
#include "tests/engine/draw2d_fixture.h"
#include "tests/support/test_support.h"

namespace {

using draw2d_test::TestDevice;
using testing_support::LogCapture;
using Point = std::pair<int32_t, int32_t>;

// A copy of level 0 of a texture as 16- or 32-bit words.
std::vector<uint32_t> readTexels(gfx::Texture* texture) {
    // Lock, size and format come from level 0 only; the words come out row-major, width times
    // height, each widened to 32 bits, with two-byte formats read as uint16 and every other format
    // read as uint32.
    gfx::SurfaceDesc desc{};
    texture->getLevelDesc(0, &desc);
    gfx::LockedRect locked{};
    EXPECT_TRUE(gfx::succeeded(texture->lockRect(0, &locked)));
    std::vector<uint32_t> out;
    const uint32_t bpp = gfx::bytesPerPixel(desc.format);
    for (uint32_t y = 0; y < desc.height; ++y) {
        // Rows are stepped by the lock's pitch rather than by width times bytes per pixel, so any
        // padding at the end of a row is skipped.
        const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(locked.pitch) * y;
        for (uint32_t x = 0; x < desc.width; ++x)
            out.push_back(bpp == 2 ? reinterpret_cast<const uint16_t*>(row)[x]
                                   : reinterpret_cast<const uint32_t*>(row)[x]);
    }
    // This unlock also refreshes the sampled copy of the whole texture, which is why
    // SampledTexelsFollowEveryPaintOperation copies texels() before calling here.
    texture->unlockRect(0);
    return out;
}

// The pixels of a texture that differ from `background`.
std::set<Point> changed(gfx::Texture* texture, uint32_t background) {
    gfx::SurfaceDesc desc{};
    texture->getLevelDesc(0, &desc);
    // Indexed as y * width + x below, the same row-major order readTexels produces; points are
    // stored as (x, y).
    const std::vector<uint32_t> texels = readTexels(texture);
    std::set<Point> points;
    for (uint32_t y = 0; y < desc.height; ++y)
        for (uint32_t x = 0; x < desc.width; ++x)
            if (texels[size_t(y) * desc.width + x] != background) points.insert({x, y});
    return points;
}

// One paint entry over a fresh texture of the given size and format, filled with 0xFFFF (or
// 0xFFFFFFFF), ready to lock.
struct PaintFixture {
    // The device's 64 x 64 size is unrelated to the texture size; these tests read texels back
    // rather than the device's picture.
    TestDevice device{64, 64};
    kzt::PaintTex paint;
    PaintFixture(int32_t width, int32_t height, gfx::Format format) {
        EXPECT_TRUE(paint.createList(1, device.device()));
        EXPECT_TRUE(paint.createTexture(0, width, height, format, 1));
        EXPECT_TRUE(paint.lock(0));
        // Corners are half-open, so (0, 0, width, height) covers every pixel; all-255 packs to
        // 0xFFFF in the 16-bit formats and to 0xFFFFFFFF in A8R8G8B8, the backgrounds the tests
        // compare against.
        paint.fillRect(0, 0, width, height, 255, 255, 255, 255);
        // The fixture ends unlocked, so each test must lock entry 0 itself before drawing.
        paint.unlock();
    }
    gfx::Texture* texture() const { return paint.entry(0).texture.get(); }
};

TEST(PaintTexTest, PacksColoursByTheCurrentEntrysFormat) {
    struct Case {
        gfx::Format format;
        uint8_t r, g, b, a;
        uint16_t packed16;
        uint32_t packed32;
    };
    // Channels keep their top bits: 0x87, 0x43, 0x21 drop three low bits to 0x10, 0x08, 0x04, and
    // 0x4F, 0x1F, 0x2F, 0x3F keep their high nibbles 4, 1, 2, 3; the single alpha bit is set from
    // 128 up, so 127 gives 0x7FFF. Each format answers in one width only: 16-bit formats give 0
    // from packColor32, A8R8G8B8 gives 0 from packColor16, and X8R8G8B8 gives 0 from both.
    const Case cases[] = {
        {gfx::Format::A1R5G5B5, 0, 0, 0, 0, 0x0000, 0},
        {gfx::Format::A1R5G5B5, 255, 255, 255, 255, 0xFFFF, 0},
        {gfx::Format::A1R5G5B5, 255, 255, 255, 127, 0x7FFF, 0},
        {gfx::Format::A1R5G5B5, 0, 0, 0, 128, 0x8000, 0},
        {gfx::Format::A1R5G5B5, 0x87, 0x43, 0x21, 0xFF, 0x8000 | 0x10 << 10 | 0x08 << 5 | 0x04, 0},
        {gfx::Format::R5G6B5, 255, 0, 0, 255, 0xF800, 0},
        {gfx::Format::R5G6B5, 0, 255, 0, 0, 0x07E0, 0},
        {gfx::Format::R5G6B5, 0, 0, 255, 0, 0x001F, 0},
        {gfx::Format::A4R4G4B4, 255, 0, 0, 255, 0xFF00, 0},
        {gfx::Format::A4R4G4B4, 0x1F, 0x2F, 0x3F, 0x4F, 0x4123, 0},
        {gfx::Format::A8R8G8B8, 0x12, 0x34, 0x56, 0x78, 0, 0x78123456},
        {gfx::Format::X8R8G8B8, 0x12, 0x34, 0x56, 0x78, 0, 0},
    };
    for (const Case& c : cases) {
        PaintFixture f(4, 4, c.format);
        // Packing follows the format of the locked entry, so each case locks before packing.
        ASSERT_TRUE(f.paint.lock(0));
        EXPECT_EQ(f.paint.packColor16(c.r, c.g, c.b, c.a), c.packed16)
            << "format " << static_cast<int>(c.format);
        EXPECT_EQ(f.paint.packColor32(c.r, c.g, c.b, c.a), c.packed32)
            << "format " << static_cast<int>(c.format);
        f.paint.unlock();
    }
}

TEST(PaintTexTest, FillCircleIsTheSharedDiscClippedToTheTile) {
    PaintFixture f(256, 256, gfx::Format::A1R5G5B5);
    ASSERT_TRUE(f.paint.lock(0));
    f.paint.fillCircle(-6, 100, 30, 0, 0, 0, 0);
    f.paint.unlock();

    std::set<Point> expected;
    // The expected set clamps only the left end at 0; the disc's rows and right ends stay inside
    // the 256 x 256 tile.
    kzt::forEachDiscSpan(-6, 100, 30, [&](int64_t y, int64_t x0, int64_t x1) {
        for (int64_t x = std::max<int64_t>(x0, 0); x <= x1; ++x) expected.insert({x, y});
    });
    const std::set<Point> painted = changed(f.texture(), 0xFFFF);
    EXPECT_EQ(painted, expected);
    int32_t maxX = -1;
    for (const Point& p : painted) maxX = std::max(maxX, p.first);
    // The centre row's span ends 29 columns past the centre, -6 + 29 = 23, so a radius-30 disc
    // reaches one pixel less than its radius.
    EXPECT_EQ(maxX, 23);  // columns 0 to 23
    const std::vector<uint32_t> texels = readTexels(f.texture());
    // (0, 0, 0, 0) in A1R5G5B5 packs to 0, so every changed pixel must hold exactly 0.
    for (const Point& p : painted) ASSERT_EQ(texels[size_t(p.second) * 256 + size_t(p.first)], 0u);
}

// Painting refreshes only what it wrote for sampling; what the device samples must still be
// the whole stored texture, widened.
TEST(PaintTexTest, SampledTexelsFollowEveryPaintOperation) {
    PaintFixture f(64, 64, gfx::Format::A4R4G4B4);
    ASSERT_TRUE(f.paint.lock(0));
    // Each operation reaches an edge: this disc runs off the right and top, and the line below
    // starts on the bottom row, so clipped writes must be refreshed for sampling too.
    f.paint.fillCircle(60, 3, 9, 0, 0, 0, 0);
    f.paint.fillRect(5, 40, 20, 44, 255, 0, 0, 255);
    f.paint.drawLine(0, 63, 30, 50, 0, 255, 0, 128);
    f.paint.putPixel16(33, 33, 0x1234);
    f.paint.unlock();
    // Taken before reading the stored texels, whose own unlock refreshes everything.
    const std::vector<uint32_t> sampled(f.texture()->texels(), f.texture()->texels() + 64 * 64);
    const std::vector<uint32_t> stored = readTexels(f.texture());
    for (size_t i = 0; i < stored.size(); ++i) {
        // Each sampled texel must be the stored 16-bit word unpacked to 32 bits, including pixels
        // that no operation touched.
        ASSERT_EQ(sampled[i], gfx::pixel::A4R4G4B4::unpack(static_cast<uint16_t>(stored[i]))) << i;
    }
}

TEST(PaintTexTest, DiscsOutsideTheTileWriteNothing) {
    PaintFixture f(256, 256, gfx::Format::A1R5G5B5);
    ASSERT_TRUE(f.paint.lock(0));
    f.paint.fillCircle(300, 100, 30, 0, 0, 0, 0);  // refused by the box test
    f.paint.fillCircle(286, 100, 30, 0, 0, 0, 0);  // box touches, no pixel inside
    // Centre 30 above the top with radius 30: the lowest row reached is -1, still off the tile.
    f.paint.fillCircle(100, -30, 30, 0, 0, 0, 0);
    f.paint.drawCircle(300, 100, 30, 0, 0, 0, 0);
    f.paint.fillCircle(50, 50, 0, 0, 0, 0, 0);  // radius 0: no pixel
    f.paint.unlock();
    EXPECT_TRUE(changed(f.texture(), 0xFFFF).empty());
}

TEST(PaintTexTest, CraterAcrossTwoTilesIsTheMaskCrater) {
    // The crater at map pixel (250, 100), radius 30, cut into a 512 x 256 byte mask and
    // painted into two 256 x 256 tiles side by side, each in its own coordinates.
    std::vector<uint8_t> mask(512 * 256, 0);
    // The mask gets 1 inside the disc in map coordinates; it is the reference both tiles are
    // checked against.
    kzt::fillDiscBytes(mask.data(), 512, 256, 512, 250, 100, 30, 1);

    TestDevice device(64, 64);
    kzt::PaintTex paint;
    ASSERT_TRUE(paint.createList(2, device.device()));
    for (int32_t k = 0; k < 2; ++k) {
        ASSERT_TRUE(paint.createTexture(k, 256, 256, gfx::Format::A1R5G5B5, 1));
        ASSERT_TRUE(paint.lock(k));
        paint.fillRect(0, 0, 256, 256, 255, 255, 255, 255);
        // Tile k starts at map column 256 * k, so tile 1 draws the same crater centred at -6,
        // partly off its left edge.
        paint.fillCircle(250 - 256 * k, 100, 30, 0, 0, 0, 0);
        paint.unlock();
    }
    size_t holes = 0;
    for (int32_t k = 0; k < 2; ++k) {
        const std::vector<uint32_t> texels = readTexels(paint.entry(k).texture.get());
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x) {
                const bool hole = texels[size_t(y) * 256 + size_t(x)] == 0;
                // Pixel (x, y) of tile k is map pixel (256 * k + x, y) in the mask.
                ASSERT_EQ(hole, mask[size_t(y) * 512 + size_t(256 * k + x)] == 1)
                    << "tile " << k << " pixel " << x << "," << y;
                holes += hole;
            }
    }
    // The per-pixel check already ties both tiles to the mask, so this count catches a disc of the
    // wrong size that mask and tiles would otherwise agree on.
    EXPECT_EQ(holes, 2809u);
}

TEST(PaintTexTest, ThirtyTwoBitTexturesArePaintedToo) {
    PaintFixture f(16, 16, gfx::Format::A8R8G8B8);
    ASSERT_TRUE(f.paint.lock(0));
    // Radius 2 reaches one pixel from the centre, a 3 x 3 block of 9 pixels: (9, 7) is inside,
    // (10, 8) is not.
    f.paint.fillCircle(8, 8, 2, 0x10, 0x20, 0x30, 0x40);
    f.paint.unlock();
    const std::vector<uint32_t> texels = readTexels(f.texture());
    // A8R8G8B8 stores alpha in the top byte, then red, green and blue.
    EXPECT_EQ(texels[8 * 16 + 8], 0x40102030u);
    EXPECT_EQ(texels[7 * 16 + 9], 0x40102030u);
    EXPECT_EQ(texels[8 * 16 + 10], 0xFFFFFFFFu);
    EXPECT_EQ(changed(f.texture(), 0xFFFFFFFF).size(), 9u);
}

TEST(PaintTexTest, RectanglesAndTheirOutlines) {
    PaintFixture f(32, 32, gfx::Format::A4R4G4B4);
    ASSERT_TRUE(f.paint.lock(0));
    f.paint.fillRect(10, 10, 5, 20, 0, 0, 0, 0);  // corners in either order
    f.paint.unlock();
    std::set<Point> expected;
    // Half-open after sorting the corners: x from 5 to 9 and y from 10 to 19.
    for (int y = 10; y < 20; ++y)
        for (int x = 5; x < 10; ++x) expected.insert({x, y});
    EXPECT_EQ(changed(f.texture(), 0xFFFF), expected);

    PaintFixture g(32, 32, gfx::Format::A4R4G4B4);
    ASSERT_TRUE(g.paint.lock(0));
    // Outline from (2, 3) to (6, 8) after sorting: top and bottom rows cover x 2 to 5, left and
    // right columns cover y 3 to 7, each edge leaving its far end to the next edge.
    g.paint.drawRect(6, 8, 2, 3, 0, 0, 0, 0);
    g.paint.fillRect(-10, -10, -1, 40, 0, 0, 0, 0);  // wholly left of the texture
    g.paint.fillRect(30, 30, 100, 100, 0, 0, 0, 0);  // clamped to the texture
    g.paint.unlock();
    expected.clear();
    for (int x = 2; x < 6; ++x) expected.insert({x, 3}), expected.insert({x, 8});
    for (int y = 3; y < 8; ++y) expected.insert({2, y}), expected.insert({6, y});
    for (int y = 30; y < 32; ++y)
        for (int x = 30; x < 32; ++x) expected.insert({x, y});
    const std::set<Point> drawn = changed(g.texture(), 0xFFFF);
    EXPECT_EQ(drawn, expected);
    EXPECT_FALSE(drawn.count({6, 8}));  // the far corner belongs to no edge
}

TEST(PaintTexTest, LinesPlotTheDesignedPoints) {
    struct Case {
        int32_t x0, y0, x1, y1;
        std::set<Point> points;
    };
    // Reversing the ends paints the same set; the steep case steps in y and the shallow ones in x,
    // one point per step.
    const Case cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {5, 5, 5, 5, {{5, 5}}},
        {-2, -2, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},  // clipped point by point
        {-5, 3, -1, 9, {}},                        // both ends left of the texture
        {14, 2, 20, 2, {{14, 2}, {15, 2}}},
    };
    for (const Case& c : cases) {
        PaintFixture f(16, 16, gfx::Format::A1R5G5B5);
        ASSERT_TRUE(f.paint.lock(0));
        f.paint.drawLine(c.x0, c.y0, c.x1, c.y1, 0, 0, 0, 0);
        f.paint.unlock();
        EXPECT_EQ(changed(f.texture(), 0xFFFF), c.points)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

TEST(PaintTexTest, CircleOutlineOfRadiusTwoIsTheRingAroundTheCentre) {
    PaintFixture f(16, 16, gfx::Format::A1R5G5B5);
    ASSERT_TRUE(f.paint.lock(0));
    // Row 5 gets only (1, 5), so the centre (0, 5) stays unpainted; rows 4 and 6 lose their x = -1
    // points.
    f.paint.drawCircle(0, 5, 2, 0, 0, 0, 0);  // the left column of the ring is off the texture
    f.paint.unlock();
    EXPECT_EQ(changed(f.texture(), 0xFFFF),
              (std::set<Point>{{0, 4}, {1, 4}, {1, 5}, {0, 6}, {1, 6}}));
}

TEST(PaintTexTest, LockOfAnEmptyEntryChangesNothing) {
    TestDevice device(16, 16);
    kzt::PaintTex paint;
    ASSERT_TRUE(paint.createList(3, device.device()));
    ASSERT_TRUE(paint.createTexture(1, 8, 8, gfx::Format::A1R5G5B5, 1));
    // An entry with no texture cannot be locked; the lock stays off and current() stays at 0.
    EXPECT_FALSE(paint.lock(0));
    EXPECT_FALSE(paint.isLocked());
    EXPECT_EQ(paint.current(), 0);

    ASSERT_TRUE(paint.lock(1));
    // Refusals for an empty entry, an index past the three-entry list, or a negative index keep
    // the lock on entry 1.
    EXPECT_FALSE(paint.lock(0));
    EXPECT_FALSE(paint.lock(3));
    EXPECT_FALSE(paint.lock(-1));
    EXPECT_TRUE(paint.isLocked());
    EXPECT_EQ(paint.current(), 1);
    paint.putPixel16(2, 3, 0x1234);  // still goes to entry 1
    paint.unlock();
    EXPECT_EQ(readTexels(paint.entry(1).texture.get())[3 * 8 + 2], 0x1234u);
}

TEST(PaintTexTest, PixelOperationsOutsideALockOrInTheWrongWidthDoNothing) {
    PaintFixture f(8, 8, gfx::Format::A1R5G5B5);
    // Not locked: no write anywhere (and no crash on a stale address).
    f.paint.fillCircle(4, 4, 3, 0, 0, 0, 0);
    f.paint.putPixel16(1, 1, 0);
    f.paint.unlock();
    // A PaintTex with no list accepts unlock and drawing without effect and packs every colour to
    // 0.
    kzt::PaintTex empty;
    empty.unlock();
    empty.fillRect(0, 0, 4, 4, 0, 0, 0, 0);
    EXPECT_EQ(empty.packColor16(255, 0, 0, 255), 0);

    ASSERT_TRUE(f.paint.lock(0));
    // A 32-bit store into 16-bit texels would run past the row; it is ignored.
    f.paint.putPixel32(7, 7, 0);
    // x = 8 is one past the last column and y = -1 is above the first row; both writes are
    // refused.
    f.paint.putPixel16(8, 0, 0);
    f.paint.putPixel16(0, -1, 0);
    f.paint.unlock();
    EXPECT_TRUE(changed(f.texture(), 0xFFFF).empty());
}

TEST(PaintTexTest, EntriesHoldTheirOwnReferences) {
    TestDevice device(16, 16);
    gfx::Ref<gfx::Texture> tile =
        draw2d_test::makeTexture(device.device(), 32, 16, gfx::Format::A1R5G5B5,
                                 [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    {
        kzt::PaintTex paint;
        ASSERT_TRUE(paint.createList(2, device.device()));
        // setTexture takes format, width and height from the texture itself and adds a reference
        // for the entry.
        ASSERT_TRUE(paint.setTexture(0, tile.get()));
        EXPECT_EQ(paint.entry(0).format, gfx::Format::A1R5G5B5);
        EXPECT_EQ(paint.entry(0).width, 32);
        EXPECT_EQ(paint.entry(0).height, 16);
        EXPECT_EQ(tile->addRef(), 3u);  // ours, the entry's, this probe
        tile->release();
        ASSERT_TRUE(paint.setTexture(1, tile.get()));
        ASSERT_TRUE(paint.setTexture(1, nullptr));  // clearing gives its reference back
        // Back to 3 means entry 1 gave back its reference while entry 0 still holds one.
        EXPECT_EQ(tile->addRef(), 3u);
        tile->release();
    }                                         // the table releases entry 0's reference
    // detach hands over our reference without releasing it, so this release reports the final
    // count.
    EXPECT_EQ(tile.detach()->release(), 0u);  // ours was the last
}

TEST(PaintTexTest, RefusalsAndMessages) {
    LogCapture capture;
    {
        kzt::PaintTex paint;
        // A list can be made with no device; only the texture calls below refuse.
        ASSERT_TRUE(paint.createList(1, nullptr));
        EXPECT_FALSE(paint.setTexture(0, nullptr));  // no device
        EXPECT_FALSE(paint.createTexture(0, 8, 8, gfx::Format::A1R5G5B5, 1));
        // Entry 0 has no texture, so locking it fails.
        EXPECT_FALSE(paint.lock(0));
    }
    EXPECT_TRUE(capture.contains(
        ">WARNING: Tentativa de setar textura sem setar direct3d device ou em index inválido."));
    EXPECT_TRUE(capture.contains(
        ">WARNING: Tentativa de criar textura sem setar direct3d device ou em index inválido."));

    TestDevice device(16, 16);
    kzt::PaintTex paint;
    // A negative count is refused with its own warning.
    EXPECT_FALSE(paint.createList(-1, device.device()));
    EXPECT_TRUE(capture.contains(">WARNING: Erro ao criar lista de textura para pintura."));
    ASSERT_TRUE(paint.createList(2, device.device()));
    // Index 2 is past a two-entry list and is refused even when only clearing.
    EXPECT_FALSE(paint.setTexture(2, nullptr));
    EXPECT_FALSE(paint.createTexture(-1, 8, 8, gfx::Format::A1R5G5B5, 1));
    EXPECT_TRUE(paint.createTexture(1, 24, 12, gfx::Format::A4R4G4B4, 1));
    EXPECT_TRUE(capture.contains("> Textura 24,12 criada com sucesso."));
    // A zero width and a width the device refuses both fail, each warning with the size asked for,
    // and leave entry 0 empty.
    EXPECT_FALSE(paint.createTexture(0, 0, 12, gfx::Format::A4R4G4B4, 1));
    EXPECT_FALSE(paint.createTexture(0, 9000, 12, gfx::Format::A4R4G4B4, 1));
    EXPECT_TRUE(capture.contains(">WARNING: Erro ao criar textura 0,12."));
    EXPECT_TRUE(capture.contains(">WARNING: Erro ao criar textura 9000,12."));
    EXPECT_EQ(paint.entry(0).texture.get(), nullptr);
    // The earlier success on entry 1 is untouched by the later failures on entry 0.
    EXPECT_EQ(paint.entry(1).width, 24);
}

TEST(PaintTexTest, APaintedTransparentDiscShowsWhatIsBehind) {
    // A red tile (one alpha bit) over a blue background; a crater painted in (0, 0, 0, 0)
    // lets the blue through exactly where the disc is.
    TestDevice device(64, 64);
    const gfx::Ref<gfx::Texture> back =
        draw2d_test::makeTexture(device.device(), 64, 64, gfx::Format::A8R8G8B8,
                                 [](uint32_t, uint32_t) { return 0xFF0000FFu; });
    gfx::Ref<gfx::Texture> tile =
        draw2d_test::makeTexture(device.device(), 64, 64, gfx::Format::A1R5G5B5,
                                 [](uint32_t, uint32_t) { return 0xFFFF0000u; });
    kzt::PaintTex paint;
    ASSERT_TRUE(paint.createList(1, device.device()));
    ASSERT_TRUE(paint.setTexture(0, tile.get()));
    ASSERT_TRUE(paint.lock(0));
    // Painting (0, 0, 0, 0) clears the tile's alpha bit inside the disc.
    paint.fillCircle(20, 30, 10, 0, 0, 0, 0);
    paint.unlock();

    kzt::SpriteBatch batch;
    batch.createVertexBuffer(device.device(), 64, 64);
    ASSERT_TRUE(batch.createSprites(2));
    ASSERT_TRUE(batch.setSprite(0, back.get(), 1, 1, 0, 0));
    ASSERT_TRUE(batch.setSprite(1, tile.get(), 1, 1, 0, 0));
    // The background is drawn first so the tile lands over it.
    ASSERT_TRUE(batch.draw(0, 0, 0, 0, 0, 0xFFFFFFFF, 0.0f, 255, 0.0f, 0.0f, false));
    ASSERT_TRUE(batch.draw(1, 0, 0, 0, 0, 0xFFFFFFFF, 0.0f, 255, 0.0f, 0.0f, false));

    std::set<Point> disc;
    kzt::forEachDiscSpan(20, 30, 10, [&](int64_t y, int64_t x0, int64_t x1) {
        // The disc lies inside the 64 x 64 tile, so its spans need no clipping here.
        for (int64_t x = x0; x <= x1; ++x) disc.insert({x, y});
    });
    size_t wrong = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            wrong += device.rgb(x, y) != (disc.count({x, y}) ? 0x0000FFu : 0xFF0000u);
    EXPECT_EQ(wrong, 0u);
    // Clearing the entry gives its reference to the tile back.
    paint.setTexture(0, nullptr);
}

}  // namespace
