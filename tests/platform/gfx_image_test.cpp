// Texture creation from images: decoding of each file type, power-of-two scaling, format
// conversion, colour key, result codes, and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/image_loader.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/stb_bridge.h"
#include "tests/platform/gfx_fixture.h"
#include "tests/support/test_support.h"

namespace {

using gfx_test::DeviceFixture;
using Bytes = std::vector<uint8_t>;

// A test image: ARGB pixels, rows top-down.
struct Picture {
    // Sizes are those of the image itself, not of any power-of-two texture made from it.
    uint32_t width, height;
    std::vector<uint32_t> argb;
};

// Every channel is a fixed function of x and y, so neighbouring pixels differ and any misplaced
// texel shows. At x = 1, y = 0 with alpha this gives 0x612F0300. Blue is 0 along row 0 and column
// 0 because it depends on x * y.
Picture pattern(uint32_t w, uint32_t h, bool withAlpha) {
    Picture p{w, h, {}};
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t a = withAlpha ? (x * 97 + y * 31) & 255 : 255;
            p.argb.push_back(a << 24 | ((x * 40 + 7) & 255) << 16 | ((y * 50 + 3) & 255) << 8 |
                             ((x * y * 13) & 255));
        }
    }
    return p;
}

// Little-endian, as both the BMP and TGA headers require. Only the low 16 bits of v are written.
void put16(Bytes& b, uint32_t v) {
    b.push_back(v & 255);
    b.push_back((v >> 8) & 255);
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// 24-bit BMP, rows bottom-up, padded to 4 bytes.
Bytes makeBmp(const Picture& p, uint32_t claimedWidth = 0) {
    // Rows are rounded up to a multiple of 4 bytes: a width of 3 needs 9 bytes and gets 12.
    const uint32_t rowBytes = (p.width * 3 + 3) & ~3u;
    Bytes b = {'B', 'M'};
    // File size: the 54-byte header (14 file bytes plus the 40-byte info header) plus the pixel
    // rows.
    put32(b, 54 + rowBytes * p.height);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    // A non-zero claimedWidth makes the header declare more pixels than the data holds, for the
    // refusal tests.
    put32(b, claimedWidth ? claimedWidth : p.width);
    put32(b, p.height);
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, rowBytes * p.height);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    // Counts y down from height - 1 to 0 without unsigned wrap-around, writing the bottom row
    // first.
    for (uint32_t y = p.height; y-- > 0;) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint32_t c = p.argb[y * p.width + x];
            // Blue, green, red; alpha is dropped, so a decoded BMP is expected to be opaque.
            b.push_back(c & 255);
            b.push_back((c >> 8) & 255);
            b.push_back((c >> 16) & 255);
        }
        for (uint32_t pad = p.width * 3; pad < rowBytes; ++pad) b.push_back(0);
    }
    return b;
}

// 32-bit TGA, top-down rows; `rle` packs runs of equal pixels.
Bytes makeTga(const Picture& p, bool rle) {
    // The third byte is the TGA image type: 10 for run-length coded true colour, 2 for
    // uncompressed.
    Bytes b = {0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, p.width);
    put16(b, p.height);
    b.push_back(32);
    b.push_back(0x28);  // 8 alpha bits, origin at the top left
    // Blue, green, red, alpha, one byte each.
    auto pixel = [&](uint32_t c) {
        b.push_back(c & 255);
        b.push_back((c >> 8) & 255);
        b.push_back((c >> 16) & 255);
        b.push_back(c >> 24);
    };
    for (uint32_t y = 0; y < p.height; ++y) {
        const uint32_t* row = &p.argb[y * p.width];
        if (!rle) {
            for (uint32_t x = 0; x < p.width; ++x) pixel(row[x]);
            continue;
        }
        uint32_t x = 0;
        // Each packet header has the top bit set for a run of one repeated pixel, or clear for
        // literal pixels, with count - 1 in the low 7 bits. A packet therefore covers at most 128
        // pixels.
        while (x < p.width) {
            uint32_t run = 1;
            while (x + run < p.width && run < 128 && row[x + run] == row[x]) ++run;
            if (run > 1) {
                b.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
                pixel(row[x]);
                x += run;
            } else {
                // A literal packet grows until the next two pixels are equal, leaving them to
                // start a run. The row A B C C gives literal header 1 with A, B, then run header
                // 0x81 with C.
                uint32_t raw = 1;
                while (x + raw < p.width && raw < 128 &&
                       (x + raw + 1 >= p.width || row[x + raw] != row[x + raw + 1])) {
                    ++raw;
                }
                b.push_back(static_cast<uint8_t>(raw - 1));
                for (uint32_t i = 0; i < raw; ++i) pixel(row[x + i]);
                x += raw;
            }
        }
    }
    return b;
}

// The stb writers write only to paths, so the bytes are produced through a temporary file and read
// back. A failed write is recorded but still returns whatever was read.
Bytes viaFile(const std::function<bool(const std::string&)>& write) {
    testing_support::TempDir dir;
    const auto path = (dir / "image").string();
    EXPECT_TRUE(write(path));
    const std::string s = testing_support::readFile(path);
    return Bytes(s.begin(), s.end());
}

// `channels`: 4 RGBA, 3 RGB, 1 grey (the red channel).
Bytes makePng(const Picture& p, int channels = 4) {
    // Keeps the first `channels` bytes of each R, G, B, A quadruple: 3 drops alpha, 1 keeps only
    // red.
    std::vector<uint8_t> bytes;
    for (uint32_t c : p.argb) {
        const uint8_t rgba[4] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                 static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)};
        bytes.insert(bytes.end(), rgba, rgba + channels);
    }
    return viaFile([&](const std::string& path) {
        return gfx::stb::writePng(path, bytes.data(), p.width, p.height, channels);
    });
}

// What a PNG of `channels` keeps of `p`: opaque without alpha, grey from red.
Picture asStoredInPng(const Picture& p, int channels) {
    Picture kept = p;
    for (uint32_t& c : kept.argb) {
        // The grey value is copied into red, green and blue, as a decoder expands a one-channel
        // image.
        if (channels == 1) c = 0x010101u * ((c >> 16) & 255);
        if (channels < 4) c |= 0xFF000000u;
    }
    return kept;
}

// Alpha is dropped and quality 100 is still lossy, so tests compare JPEG output with a tolerance.
Bytes makeJpeg(const Picture& p) {
    std::vector<uint8_t> rgb;
    for (uint32_t c : p.argb) {
        rgb.insert(rgb.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                               static_cast<uint8_t>(c)});
    }
    return viaFile([&](const std::string& path) {
        return gfx::stb::writeJpeg(path, rgb.data(), p.width, p.height, 100);
    });
}

// The same filter is passed for both filter arguments. levels defaults to 1; the mip test passes 0
// and gets a full chain.
gfx::Result load(gfx::Device* d, const Bytes& bytes, gfx::Format format, gfx::Texture** t,
                 uint32_t filter = gfx::kFilterPoint, uint32_t key = 0,
                 gfx::ImageInfo* info = nullptr, uint32_t levels = 1) {
    return gfx::createTextureFromMemoryEx(d, bytes.data(), bytes.size(), levels, 0, format,
                                          gfx::Pool::Managed, filter, filter, key, info, t);
}

// Level 0 as raw 32-bit or 16-bit values.
std::vector<uint32_t> readLevel(gfx::Texture* t, uint32_t level = 0) {
    // Size and format come from the level's description, so padded power-of-two levels and 16-bit
    // formats are read right. 16-bit texels are zero-extended.
    gfx::SurfaceDesc desc{};
    EXPECT_EQ(t->getLevelDesc(level, &desc), gfx::kOk);
    gfx::LockedRect lr{};
    EXPECT_EQ(t->lockRect(level, &lr), gfx::kOk);
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < desc.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
        for (uint32_t x = 0; x < desc.width; ++x) {
            if (gfx::bytesPerPixel(desc.format) == 4) {
                out.push_back(reinterpret_cast<const uint32_t*>(row)[x]);
            } else {
                out.push_back(reinterpret_cast<const uint16_t*>(row)[x]);
            }
        }
    }
    EXPECT_EQ(t->unlockRect(level), gfx::kOk);
    return out;
}

TEST(GfxImage, DecodesEachFileType) {
    DeviceFixture f;
    // Both sizes are powers of two, so the texture needs no scaling and texel i is pixel i.
    const Picture opaque = pattern(4, 2, false), alpha = pattern(4, 2, true);
    const Picture flat{8, 8, std::vector<uint32_t>(64, 0xFF3C78B4u)};
    // PNG cases without alpha or colour are compared against what their file can hold.
    const Picture rgb = asStoredInPng(alpha, 3), grey = asStoredInPng(alpha, 1);
    struct Case {
        const char* name;
        Bytes bytes;
        const Picture* picture;
        int tolerance;
    };
    const Case cases[] = {
        {"bmp", makeBmp(opaque), &opaque, 0},         {"tga", makeTga(alpha, false), &alpha, 0},
        {"tga rle", makeTga(alpha, true), &alpha, 0}, {"png", makePng(alpha), &alpha, 0},
        {"png rgb", makePng(alpha, 3), &rgb, 0},      {"png grey", makePng(alpha, 1), &grey, 0},
        {"jpeg", makeJpeg(flat), &flat, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::Ref<gfx::Texture> t;
        gfx::ImageInfo info{};
        ASSERT_EQ(
            load(f.device(), c.bytes, gfx::Format::A8R8G8B8, t.put(), gfx::kFilterPoint, 0, &info),
            gfx::kOk);
        EXPECT_EQ(info.width, c.picture->width);
        EXPECT_EQ(info.height, c.picture->height);
        const auto texels = readLevel(t.get());
        ASSERT_EQ(texels.size(), c.picture->argb.size());
        for (size_t i = 0; i < texels.size(); ++i) {
            for (int ch = 0; ch < 4; ++ch) {
                const int got = static_cast<int>(gfx_test::ch(texels[i], ch));
                const int want = static_cast<int>(gfx_test::ch(c.picture->argb[i], ch));
                EXPECT_LE(std::abs(got - want), c.tolerance) << "texel " << i << " channel " << ch;
            }
        }
    }
}

TEST(GfxImage, RleTgaWithLongRunsDecodes) {
    DeviceFixture f;
    // 200 pixels per row is more than one 128-pixel packet, so the long runs are split across
    // packets. Row 0 also has a lone differing pixel at x = 5.
    Picture p{200, 3, std::vector<uint32_t>(600, 0x80FF0000u)};
    p.argb[5] = 0xFF00FF00u;
    gfx::Ref<gfx::Texture> t;
    ASSERT_EQ(load(f.device(), makeTga(p, true), gfx::Format::A8R8G8B8, t.put(), gfx::kFilterNone),
              gfx::kOk);
    // The texture is 256 x 4, the next powers of two above 200 and 3. With no filter, texels
    // outside the image stay 0.
    const auto texels = readLevel(t.get());  // 256 x 4, the image in the top-left corner
    EXPECT_EQ(texels[5], 0xFF00FF00u);
    EXPECT_EQ(texels[199], 0x80FF0000u);
    // Row 2, x = 150 lies in the second packet of a split run.
    EXPECT_EQ(texels[2 * 256 + 150], 0x80FF0000u);
    // x = 200 is the first texel past the image's width in row 0, and row 3 is wholly below the
    // image.
    EXPECT_EQ(texels[200], 0u);
    EXPECT_EQ(texels[3 * 256], 0u);
}

TEST(GfxImage, TexturesAreThePowerOfTwoAboveTheImage) {
    DeviceFixture f;
    const Picture p = pattern(3, 5, true);
    const Bytes tga = makeTga(p, false);

    gfx::Ref<gfx::Texture> t;
    ASSERT_EQ(load(f.device(), tga, gfx::Format::A8R8G8B8, t.put(), gfx::kFilterPoint), gfx::kOk);
    // 3 x 5 rounds up to 4 x 8.
    EXPECT_EQ(t->width(), 4u);
    EXPECT_EQ(t->height(), 8u);
    auto texels = readLevel(t.get());
    // Point: each texel centre maps back into the image: floor((x + 0.5) * 3 / 4).
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            // For x = 3, 3.5 * 3 / 4 = 2.625 gives source column 2. For y = 7, 7.5 * 5 / 8 =
            // 4.6875 gives source row 4.
            const auto sx = static_cast<uint32_t>((x + 0.5) * 3 / 4);
            const auto sy = static_cast<uint32_t>((y + 0.5) * 5 / 8);
            EXPECT_EQ(texels[y * 4 + x], p.argb[sy * 3 + sx]) << x << "," << y;
        }
    }

    // Linear: within one step of the ideal bilinear value, edges clamped.
    ASSERT_EQ(load(f.device(), tga, gfx::Format::A8R8G8B8, t.put(), gfx::kFilterLinear), gfx::kOk);
    texels = readLevel(t.get());
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            // Texel centres map to source centres by subtracting 0.5, clamped to the first and
            // last pixel. x = 0 gives 0.375 - 0.5 = -0.125, clamped to 0.
            const double sx = std::clamp((x + 0.5) * 3 / 4 - 0.5, 0.0, 2.0);
            const double sy = std::clamp((y + 0.5) * 5 / 8 - 0.5, 0.0, 4.0);
            const auto x0 = static_cast<uint32_t>(sx), y0 = static_cast<uint32_t>(sy);
            const uint32_t x1 = std::min(x0 + 1, 2u), y1 = std::min(y0 + 1, 4u);
            const double fx = sx - x0, fy = sy - y0;
            for (int ch = 0; ch < 4; ++ch) {
                auto at = [&](uint32_t i, uint32_t j) {
                    return static_cast<double>(gfx_test::ch(p.argb[j * 3 + i], ch));
                };
                const double ideal = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                                     (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                // The allowed difference of 1 covers the device rounding its weights or results.
                EXPECT_NEAR(gfx_test::ch(texels[y * 4 + x], ch), ideal, 1.0)
                    << x << "," << y << " channel " << ch;
            }
        }
    }

    // No filter: the image in the top-left corner, transparent black around it.
    ASSERT_EQ(load(f.device(), tga, gfx::Format::A8R8G8B8, t.put(), gfx::kFilterNone), gfx::kOk);
    texels = readLevel(t.get());
    // Texel (2, 4) holds image pixel (2, 4). (3, 0) is right of the 3-wide image, and (0, 7) is
    // below its 5 rows.
    EXPECT_EQ(texels[4 * 4 + 2], p.argb[4 * 3 + 2]);
    EXPECT_EQ(texels[0 * 4 + 3], 0u);
    EXPECT_EQ(texels[7 * 4 + 0], 0u);
}

TEST(GfxImage, ConversionKeepsTheTopBitsOfEachChannel) {
    DeviceFixture f;
    // Covers channel extremes and boundaries: alpha 0x7F and 0x80 fall on either side of the
    // single alpha bit of A1R5G5B5. Nibble patterns show the low bits being truncated rather than
    // rounded.
    const std::vector<uint32_t> colours = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xC8874F2Bu,
                                           0x00000000u, 0x0F0F0F0Fu, 0xF0F0F0F0u, 0x12345678u};
    const Picture p{4, 2, colours};
    const Bytes tga = makeTga(p, false);
    struct Case {
        gfx::Format format;
        uint32_t (*pack)(uint32_t a, uint32_t r, uint32_t g, uint32_t b);
    };
    const Case cases[] = {
        {gfx::Format::A8R8G8B8, [](uint32_t a, uint32_t r, uint32_t g,
                                   uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }},
        {gfx::Format::X8R8G8B8, [](uint32_t, uint32_t r, uint32_t g,
                                   uint32_t b) { return 0xFFu << 24 | r << 16 | g << 8 | b; }},
        {gfx::Format::R5G6B5,
         [](uint32_t, uint32_t r, uint32_t g, uint32_t b) {
             // For 0xC8874F2B: red 0x87 gives 0x8000, green 0x4F & 0xFC = 0x4C shifted by 3 gives
             // 0x260, blue 0x2B >> 3 = 5. Together they make 0x8265.
             return (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3;
         }},
        {gfx::Format::A1R5G5B5,
         [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
             // One alpha bit from the top of alpha, then 5 bits each of red, green and blue.
             return (a & 0x80) << 8 | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3;
         }},
        {gfx::Format::A4R4G4B4,
         [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
             // For 0x12345678: 0x1000 | 0x300 | 0x50 | 0x7 = 0x1357.
             return (a & 0xF0) << 8 | (r & 0xF0) << 4 | (g & 0xF0) | b >> 4;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        gfx::Ref<gfx::Texture> t;
        ASSERT_EQ(load(f.device(), tga, c.format, t.put()), gfx::kOk);
        const auto texels = readLevel(t.get());
        for (size_t i = 0; i < colours.size(); ++i) {
            const uint32_t v = colours[i];
            EXPECT_EQ(texels[i], c.pack(v >> 24, (v >> 16) & 255, (v >> 8) & 255, v & 255))
                << std::hex << v;
        }
    }
}

TEST(GfxImage, ColourKeyBecomesTransparentBlack) {
    DeviceFixture f;
    // The third pixel has the key's colour but alpha 0x80, so it is not keyed.
    const Picture p{2, 2, {0xFFFF00FFu, 0xFF00FF00u, 0x80FF00FFu, 0xFFFF00FFu}};
    gfx::Ref<gfx::Texture> t;
    ASSERT_EQ(load(f.device(), makeTga(p, false), gfx::Format::A8R8G8B8, t.put(), gfx::kFilterPoint,
                   0xFFFF00FFu),
              gfx::kOk);
    // Only exact matches, alpha included.
    EXPECT_EQ(readLevel(t.get()), (std::vector<uint32_t>{0u, 0xFF00FF00u, 0x80FF00FFu, 0u}));
}

TEST(GfxImage, MipLevelsAverageTheLevelAbove) {
    DeviceFixture f;
    const Picture p = pattern(4, 4, true);
    gfx::Ref<gfx::Texture> t;
    // levels = 0 asks for a full chain: 4 x 4, 2 x 2, 1 x 1.
    ASSERT_EQ(load(f.device(), makeTga(p, false), gfx::Format::A8R8G8B8, t.put(), gfx::kFilterPoint,
                   0, nullptr, 0),
              gfx::kOk);
    ASSERT_EQ(t->levelCount(), 3u);
    const auto level1 = readLevel(t.get(), 1);
    ASSERT_EQ(level1.size(), 4u);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 2; ++x) {
            for (int ch = 0; ch < 4; ++ch) {
                uint32_t sum = 0;
                for (uint32_t j = 0; j < 2; ++j) {
                    for (uint32_t i = 0; i < 2; ++i) {
                        sum += gfx_test::ch(p.argb[(2 * y + j) * 4 + 2 * x + i], ch);
                    }
                }
                // Each level-1 channel is the mean of a 2 x 2 block, rounded half up: a sum of 10
                // gives 3.
                EXPECT_EQ(gfx_test::ch(level1[y * 2 + x], ch), (sum + 2) / 4);
            }
        }
    }
}

TEST(GfxImage, ResultsTellTheCauseApart) {
    DeviceFixture f;
    gfx::Device* d = f.device();
    const Bytes good = makeTga(pattern(4, 4, false), false);
    gfx::Ref<gfx::Texture> t;
    // Bad arguments (no device, no output pointer, an unsupported format, an unknown filter) give
    // kInvalidCall. Unusable bytes give kInvalidData.
    EXPECT_EQ(load(nullptr, good, gfx::Format::A8R8G8B8, t.put()), gfx::kInvalidCall);
    EXPECT_EQ(
        gfx::createTextureFromMemoryEx(d, good.data(), good.size(), 1, 0, gfx::Format::A8R8G8B8,
                                       gfx::Pool::Managed, 2, 2, 0, nullptr, nullptr),
        gfx::kInvalidCall);
    EXPECT_EQ(load(d, good, gfx::Format::R8G8B8, t.put()), gfx::kInvalidCall);
    EXPECT_EQ(load(d, good, gfx::Format::A8R8G8B8, t.put(), 77),
              gfx::kInvalidCall);  // no such filter
    EXPECT_EQ(load(d, Bytes{}, gfx::Format::A8R8G8B8, t.put()), gfx::kInvalidData);
    const std::string text = "not an image at all, just some words";
    EXPECT_EQ(load(d, Bytes(text.begin(), text.end()), gfx::Format::A8R8G8B8, t.put()),
              gfx::kInvalidData);
    // A failed load leaves the output empty rather than keeping the previous texture.
    EXPECT_EQ(t.get(), nullptr);
    // Wider than any texture: refused from the header, before pixels are allocated.
    EXPECT_EQ(load(d, makeBmp(pattern(2, 2, false), 9000), gfx::Format::A8R8G8B8, t.put()),
              gfx::kInvalidData);
    // Texture memory exhausted.
    const size_t budget = gfx::textureMemoryBudget();
    // The budget allows 16 more bytes, less than the 64 a 4 x 4 32-bit texture needs. It is
    // restored right after, so later loads are not starved.
    gfx::setTextureMemoryBudget(gfx::textureMemoryInUse() + 16);
    EXPECT_EQ(load(d, good, gfx::Format::A8R8G8B8, t.put()), gfx::kOutOfVideoMemory);
    gfx::setTextureMemoryBudget(budget);
    EXPECT_EQ(t.get(), nullptr);

    // Files: read through the Windows-style path helper; a missing file is invalid data.
    testing_support::TempDir dir;
    // Loads the same TGA from disk, converting to A1R5G5B5.
    testing_support::writeFile(dir / "pic.tga", std::string(good.begin(), good.end()));
    EXPECT_EQ(
        gfx::createTextureFromFileEx(d, (dir / "pic.tga").string(), 1, 0, gfx::Format::A1R5G5B5,
                                     gfx::Pool::Managed, 2, 2, 0, nullptr, t.put()),
        gfx::kOk);
    ASSERT_NE(t.get(), nullptr);
    // A missing file gives the same kInvalidData as unreadable content.
    EXPECT_EQ(
        gfx::createTextureFromFileEx(d, (dir / "missing.tga").string(), 1, 0, gfx::Format::A1R5G5B5,
                                     gfx::Pool::Managed, 2, 2, 0, nullptr, t.put()),
        gfx::kInvalidData);
    EXPECT_EQ(t.get(), nullptr);

    EXPECT_EQ(gfx::createBlankTexture(nullptr, 4, 4, 1, 0, gfx::Format::A8R8G8B8,
                                      gfx::Pool::Managed, t.put()),
              gfx::kInvalidCall);
    ASSERT_EQ(
        gfx::createBlankTexture(d, 4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, t.put()),
        gfx::kOk);
    // A blank texture's level 0 is all zeros.
    EXPECT_EQ(readLevel(t.get()), std::vector<uint32_t>(16, 0u));
}

// Headers alone, declaring `width` x `height`, followed by `dataBytes` zero bytes.
Bytes tgaHeader(uint32_t width, uint32_t height, bool rle, size_t dataBytes) {
    // The same 18-byte header as makeTga, followed by zero bytes. Under RLE each zero byte starts
    // a one-pixel literal packet, so 2 data bytes can't hold a large image.
    Bytes b = {0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(b, width);
    put16(b, height);
    b.push_back(32);
    b.push_back(0x28);
    b.resize(b.size() + dataBytes);
    return b;
}

Bytes pngHeader(uint32_t width, uint32_t height) {
    // Width and height are written big-endian inside the header chunk.
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back((v >> shift) & 255);
    }
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // 8-bit RGBA, then the chunk's check
    return b;
}

// A frame header of three components (4:2:0) and nothing coded.
Bytes jpegHeader(uint32_t width, uint32_t height) {
    // 7 + 4 + 12 = 23 bytes in all. Height is written before width, each as 16 bits big-endian. No
    // tables or scan data follow.
    Bytes b = {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8};
    for (uint32_t v : {height, width}) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(v & 255);
    }
    b.insert(b.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, 0xFF, 0xD9});
    return b;
}

// Pictures whose header declares more than the device takes, or more pixels than their bytes
// can hold, are refused from the header: no texture memory is taken (the allocation counts
// are checked in gfx_alloc_test).
TEST(GfxImage, PicturesAreRefusedFromTheirHeader) {
    DeviceFixture f;
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t width, height;  // as the header declares them
    };
    // Two kinds of case: a side over 4096 (4097, 9000, 5000), or a side within the limit but far
    // more pixels than the bytes can encode. The 300-square TGA carries exactly one row of 300 * 4
    // bytes.
    const Case cases[] = {
        {"rle tga of 20 bytes, 4097 square", tgaHeader(4097, 4097, true, 2), 4097, 4097},
        {"rle tga of 20 bytes, 4096 square", tgaHeader(4096, 4096, true, 2), 4096, 4096},
        {"tga of one row, 300 square", tgaHeader(300, 300, false, 300 * 4), 300, 300},
        {"bmp 9000 wide", makeBmp(pattern(2, 2, false), 9000), 9000, 2},
        {"png 5000 square", pngHeader(5000, 5000), 5000, 5000},
        {"jpeg 4097 wide", jpegHeader(4097, 8), 4097, 8},
        {"jpeg of 23 bytes, 4096 square", jpegHeader(4096, 4096), 4096, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::ImageInfo info{};
        // The header is still read and reported, even though loading the same bytes is refused.
        ASSERT_EQ(gfx::getImageInfoFromMemory(c.bytes.data(), c.bytes.size(), &info), gfx::kOk);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        const size_t inUse = gfx::textureMemoryInUse();
        gfx::Ref<gfx::Texture> t;
        EXPECT_EQ(load(f.device(), c.bytes, gfx::Format::A8R8G8B8, t.put()), gfx::kInvalidData);
        EXPECT_EQ(t.get(), nullptr);
        // Unchanged texture memory shows that nothing was allocated before the refusal.
        EXPECT_EQ(gfx::textureMemoryInUse(), inUse);
    }
    // The largest side taken, with the bytes it needs, decodes.
    gfx::Ref<gfx::Texture> t;
    // 4096 equal pixels make 32 run packets of 128 at 5 bytes each, 160 bytes in all. That is
    // enough data, so a 4096 side itself is accepted.
    ASSERT_EQ(load(f.device(), makeTga(Picture{4096, 1, std::vector<uint32_t>(4096, ~0u)}, true),
                   gfx::Format::A8R8G8B8, t.put()),
              gfx::kOk);
    EXPECT_EQ(t->width(), 4096u);

    gfx::ImageInfo info{};
    const std::string text = "no picture";
    EXPECT_EQ(gfx::getImageInfoFromMemory(text.data(), text.size(), &info), gfx::kInvalidData);
    // A null info pointer is an invalid call, even for bytes that aren't a picture.
    EXPECT_EQ(gfx::getImageInfoFromMemory(text.data(), text.size(), nullptr), gfx::kInvalidCall);
}

// The format is told from the bytes: a JPEG or PNG reaches its own decoder under any name, and
// damaged JPEG data is refused where the library would patch it with grey.
TEST(GfxImage, TheContentPicksTheDecoder) {
    DeviceFixture f;
    const Picture flat{16, 16, std::vector<uint32_t>(256, 0xFF3C78B4u)};
    const Bytes jpeg = makeJpeg(flat);
    testing_support::TempDir dir;
    // A JPEG saved under a .tga name still has to decode as a JPEG.
    testing_support::writeFile(dir / "photo.tga", std::string(jpeg.begin(), jpeg.end()));
    gfx::Ref<gfx::Texture> t;
    ASSERT_EQ(gfx::createTextureFromFileEx(
                  f.device(), (dir / "photo.tga").string(), 1, 0, gfx::Format::A8R8G8B8,
                  gfx::Pool::Managed, gfx::kFilterPoint, gfx::kFilterPoint, 0, nullptr, t.put()),
              gfx::kOk);
    // The green channel of the flat colour, within the JPEG tolerance.
    EXPECT_LE(std::abs(static_cast<int>(gfx_test::ch(readLevel(t.get())[0], 1)) - 0x78), 3);

    const Bytes cut(jpeg.begin(), jpeg.end() - 4);  // the end marker and the last coded bytes
    EXPECT_EQ(load(f.device(), cut, gfx::Format::A8R8G8B8, t.put()), gfx::kInvalidData);
    EXPECT_EQ(t.get(), nullptr);
}

// Damaged files never crash or read outside their bytes: every truncation and many single-bit
// flips of each file type either decode or answer invalid data.
TEST(GfxImage, TruncatedAndCorruptFilesFailCleanly) {
    // 16 x 12 is not a power of two, so damaged data also goes through scaling with the linear
    // filter and conversion to A4R4G4B4.
    DeviceFixture f;
    const Picture p = pattern(16, 12, true);
    const Picture photo = pattern(16, 16, false);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {{"bmp", makeBmp(p)},
                          {"tga", makeTga(p, false)},
                          {"tga rle", makeTga(p, true)},
                          {"png", makePng(p)},
                          {"jpeg", makeJpeg(photo)}};
    // A fixed seed makes the bit flips the same on every run.
    std::mt19937 rng(99);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto check = [&](const Bytes& bytes) {
            // Copied to a buffer of exactly that size, so the sanitizer sees any overread.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
            if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
            gfx::Ref<gfx::Texture> t;
            const gfx::Result r = gfx::createTextureFromMemoryEx(
                f.device(), exact.get(), bytes.size(), 1, 0, gfx::Format::A4R4G4B4,
                gfx::Pool::Managed, gfx::kFilterLinear, gfx::kFilterLinear, 0, nullptr, t.put());
            EXPECT_TRUE(r == gfx::kOk || r == gfx::kInvalidData) << std::hex << r;
            // A texture must come back exactly when the result is kOk.
            EXPECT_EQ(static_cast<bool>(t), r == gfx::kOk);
        };
        // Every prefix up to 64 bytes, then every 7th length, so the headers are cut at each byte.
        // The full length is not included.
        for (size_t len = 0; len < c.bytes.size(); len += (len < 64 ? 1 : 7)) {
            check(Bytes(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(len)));
        }
        for (int flip = 0; flip < 400; ++flip) {
            Bytes damaged = c.bytes;
            // Mostly in the headers, where a flip changes sizes and offsets.
            const size_t span = flip % 2 ? std::min<size_t>(damaged.size(), 64) : damaged.size();
            const size_t at = std::uniform_int_distribution<size_t>(0, span - 1)(rng);
            damaged[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
            check(damaged);
        }
    }
}

}  // namespace
