// Texture creation from images: decode, colour key, scale to powers of two, convert to the
// texture's format, fill the mip chain.

#include "platform/gfx/image_loader.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "platform/files/paths.h"
#include "platform/gfx/picture_decoder.h"
#include "platform/gfx/pixel_formats.h"
#include "platform/gfx/ref.h"

namespace gfx {

namespace {

// The largest file `readWholeFile` accepts is 256 MiB.
constexpr long kMaxFileBytes = 256L << 20;

// Answers the smallest power of two not below `v`, with 0 and 1 giving 1. For example, 300 gives
// 512.
uint32_t nextPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

enum class Scale { None, Point, Linear };

// An A8R8G8B8 image in memory.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

// Per channel: ((a (256-fx) + b fx) (256-fy) + (c (256-fx) + d fx) fy + 32768) >> 16.
uint32_t bilinear(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fx, uint32_t fy) {
    // `fx` and `fy` are 0..255 weights, so the four weights sum to 65536. For example, with `a` 0,
    // `b` 255, fx 128 and fy 0: top is 32640, and (32640·256 + 32768) >> 16 gives 128.
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const uint32_t top = ((a >> s) & 255) * (256 - fx) + ((b >> s) & 255) * fx;
        const uint32_t bottom = ((c >> s) & 255) * (256 - fx) + ((d >> s) & 255) * fx;
        out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << s;
    }
    return out;
}

// Source position of destination pixel `d` in 16.16, measured from texel centres, so that
// the centres of the first and last pixels map inside the source.
int64_t sourcePosition(uint32_t d, uint32_t srcSize, uint32_t dstSize) {
    // For example, with src 3, dst 4 and d 3: 7·3·65536/8 − 32768 is 139264, which is texel 2 with
    // fraction 32. With d 0 the result is −8192, which callers clamp to texel 0.
    return (int64_t{2 * d + 1} * srcSize * 65536) / (int64_t{2} * dstSize) - 32768;
}

// `dst` must already be sized. None copies the top-left corner and pads with 0, which is
// transparent black. Point takes the nearest source centre, so 3 rows scaled to 4 pick rows 0, 1,
// 1 and 2. Linear blends the four texels around `sourcePosition`.
void scaleImage(const Image& src, Image& dst, Scale mode) {
    for (uint32_t y = 0; y < dst.height; ++y) {
        uint32_t* row = dst.pixels.data() + size_t{y} * dst.width;
        if (mode == Scale::None) {
            for (uint32_t x = 0; x < dst.width; ++x) {
                row[x] = (x < src.width && y < src.height) ? src.at(x, y) : 0u;
            }
            continue;
        }
        if (mode == Scale::Point) {
            const uint32_t sy = (2 * y + 1) * src.height / (2 * dst.height);
            for (uint32_t x = 0; x < dst.width; ++x) {
                const auto sx =
                    static_cast<uint32_t>(uint64_t{2 * x + 1} * src.width / (2 * dst.width));
                row[x] = src.at(sx, sy);
            }
            continue;
        }
        const int64_t py = sourcePosition(y, src.height, dst.height);
        // Negative positions occur at the first pixels when enlarging. They clamp to texel 0 with
        // no blend.
        const uint32_t y0 = py < 0 ? 0 : static_cast<uint32_t>(py >> 16);
        // At the last row `y1` equals `y0`, so edge texels repeat instead of reading past the
        // image.
        const uint32_t y1 = std::min(y0 + 1, src.height - 1);
        const uint32_t fy = py < 0 ? 0 : static_cast<uint32_t>(py >> 8) & 255;
        for (uint32_t x = 0; x < dst.width; ++x) {
            const int64_t px = sourcePosition(x, src.width, dst.width);
            const uint32_t x0 = px < 0 ? 0 : static_cast<uint32_t>(px >> 16);
            const uint32_t x1 = std::min(x0 + 1, src.width - 1);
            const uint32_t fx = px < 0 ? 0 : static_cast<uint32_t>(px >> 8) & 255;
            row[x] =
                bilinear(src.at(x0, y0), src.at(x1, y0), src.at(x0, y1), src.at(x1, y1), fx, fy);
        }
    }
}

// The next mip level: each texel the rounded mean of the (up to) four it covers.
void halve(const Image& src, Image& dst) {
    // The `min` clamps let odd or one-texel sources reuse their last row or column. A 1-wide
    // source therefore averages each texel with itself.
    for (uint32_t y = 0; y < dst.height; ++y) {
        const uint32_t y0 = std::min(2 * y, src.height - 1),
                       y1 = std::min(2 * y + 1, src.height - 1);
        for (uint32_t x = 0; x < dst.width; ++x) {
            const uint32_t x0 = std::min(2 * x, src.width - 1);
            const uint32_t x1 = std::min(2 * x + 1, src.width - 1);
            const uint32_t a = src.at(x0, y0), b = src.at(x1, y0), c = src.at(x0, y1),
                           d = src.at(x1, y1);
            uint32_t out = 0;
            for (int s = 0; s < 32; s += 8) {
                const uint32_t sum =
                    ((a >> s) & 255) + ((b >> s) & 255) + ((c >> s) & 255) + ((d >> s) & 255);
                // Adding 2 before dividing rounds to nearest. For example, channels 10, 11, 11 and
                // 11 sum to 43, and (43 + 2) / 4 gives 11.
                out |= ((sum + 2) / 4) << s;
            }
            dst.pixels[size_t{y} * dst.width + x] = out;
        }
    }
}

// The image must match the level's size. The format's traits `pack` converts each A8R8G8B8 texel
// to the level's storage type. Rows advance by `locked.pitch` bytes, since the lock's pitch can
// exceed width × bytes per pixel. The result is the unlock's.
Result writeLevel(Texture* texture, uint32_t level, const Image& image) {
    LockedRect locked{};
    const Result r = texture->lockRect(level, &locked);
    if (!succeeded(r)) return r;
    auto* base = static_cast<uint8_t*>(locked.bits);
    pixel::dispatch(texture->format(), [&](auto traits) {
        using Traits = decltype(traits);
        using Storage = typename Traits::Storage;
        for (uint32_t y = 0; y < image.height; ++y) {
            auto* row = reinterpret_cast<Storage*>(base + size_t{y} * locked.pitch);
            const uint32_t* src = image.pixels.data() + size_t{y} * image.width;
            for (uint32_t x = 0; x < image.width; ++x) row[x] = Traits::pack(src[x]);
        }
    });
    return texture->unlockRect(level);
}

// Only the low 16 bits choose the mode, and 0 counts as point. Any other value makes the caller
// fail with kInvalidCall.
Result filterMode(uint32_t filter, Scale* mode) {
    switch (filter & 0xFFFFu) {  // higher bits: mirroring and dithering flags, not used
        case 0:
        case kFilterPoint:
            *mode = Scale::Point;
            return kOk;
        case kFilterNone:
            *mode = Scale::None;
            return kOk;
        case kFilterLinear:
        case 4:  // triangle
        case 5:  // box
            *mode = Scale::Linear;
            return kOk;
        default:
            return kInvalidCall;
    }
}

Result buildTexture(Device* device, Image& image, uint32_t levels, uint32_t usage, Format format,
                    Pool pool, Scale mode, Texture** texture) {
    // The texture is made at power-of-two sizes. For example, a 100×60 image gets a 128×64
    // texture.
    const uint32_t tw = nextPowerOfTwo(image.width), th = nextPowerOfTwo(image.height);
    Ref<Texture> tex;
    const Result created = device->createTexture(tw, th, levels, usage, format, pool, tex.put());
    if (!succeeded(created)) return created;
    try {
        Image level;
        level.width = tw;
        level.height = th;
        if (tw == image.width && th == image.height) {
            // The pixels are moved rather than copied, so `image` is empty afterwards.
            level.pixels = std::move(image.pixels);
        } else {
            level.pixels.resize(size_t{tw} * th);
            scaleImage(image, level, mode);
        }
        // The level count comes from the created texture, so `createTexture` decides what `levels`
        // means. Each later level halves the previous one, never below 1.
        for (uint32_t l = 0; l < tex->levelCount(); ++l) {
            if (l > 0) {
                Image next;
                next.width = std::max(1u, level.width / 2);
                next.height = std::max(1u, level.height / 2);
                next.pixels.resize(size_t{next.width} * next.height);
                halve(level, next);
                level = std::move(next);
            }
            const Result r = writeLevel(tex.get(), l, level);
            // On failure, `tex` releases the texture and `*texture` is left untouched.
            if (!succeeded(r)) return r;
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    *texture = tex.detach();
    return kOk;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The bytes of a file of at most kMaxFileBytes; kInvalidData when it cannot be read.
Result readWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
    // The `unique_ptr` closes the file on every return below.
    const std::unique_ptr<std::FILE, FileCloser> file(platform::openFile(path, "rb"));
    std::FILE* f = file.get();
    if (f == nullptr) return kInvalidData;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // Empty files, files over the cap and seek failures all count as unreadable. A short read
    // below does too.
    if (size <= 0 || size > kMaxFileBytes || std::fseek(f, 0, SEEK_SET) != 0) return kInvalidData;
    try {
        bytes->resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size() ? kOk : kInvalidData;
}

}  // namespace

Result createTextureFromMemoryEx(Device* device, const void* data, size_t size, uint32_t levels,
                                 uint32_t usage, Format format, Pool pool, uint32_t filter,
                                 uint32_t mipFilter, uint32_t colourKey, ImageInfo* info,
                                 Texture** texture) {
    (void)mipFilter;  // mip levels are always box-filtered
    if (texture == nullptr) return kInvalidCall;
    *texture = nullptr;
    // A format with no byte size cannot be packed by `writeLevel`.
    if (device == nullptr || bytesPerPixel(format) == 0) return kInvalidCall;
    Scale mode;
    if (!succeeded(filterMode(filter, &mode))) return kInvalidCall;
    if (data == nullptr || size == 0) return kInvalidData;

    Picture picture;
    switch (decodePicture(static_cast<const uint8_t*>(data), size, kMaxImageSide, &picture)) {
        case DecodeStatus::Ok:
            break;
        case DecodeStatus::OutOfMemory:
            return kOutOfMemory;
        case DecodeStatus::NotAPicture:
        case DecodeStatus::TooLarge:
            return kInvalidData;
    }
    // `info` carries the decoded size before any scaling. It is set even if building the texture
    // fails afterwards.
    if (info != nullptr) *info = ImageInfo{picture.width, picture.height};
    // The key is compared with the whole ARGB value, alpha included, and a key of 0 turns keying
    // off. For example, 0xFFFF00FF matches only fully opaque magenta.
    if (colourKey != 0) {
        for (uint32_t& argb : picture.argb) {
            if (argb == colourKey) argb = 0;  // the key becomes transparent black
        }
    }
    Image image{picture.width, picture.height, std::move(picture.argb)};
    return buildTexture(device, image, levels, usage, format, pool, mode, texture);
}

Result createTextureFromFileEx(Device* device, const std::string& path, uint32_t levels,
                               uint32_t usage, Format format, Pool pool, uint32_t filter,
                               uint32_t mipFilter, uint32_t colourKey, ImageInfo* info,
                               Texture** texture) {
    if (texture == nullptr) return kInvalidCall;
    *texture = nullptr;
    if (device == nullptr) return kInvalidCall;
    std::vector<uint8_t> bytes;
    // File errors return before the format and filter checks that `createTextureFromMemoryEx`
    // makes.
    const Result read = readWholeFile(path, &bytes);
    if (!succeeded(read)) return read;
    return createTextureFromMemoryEx(device, bytes.data(), bytes.size(), levels, usage, format,
                                     pool, filter, mipFilter, colourKey, info, texture);
}

Result getImageInfoFromMemory(const void* data, size_t size, ImageInfo* info) {
    if (info == nullptr) return kInvalidCall;
    PictureHeader header{};
    // Only the header is read, so the picture is not decoded.
    if (!readPictureHeader(static_cast<const uint8_t*>(data), size, &header)) return kInvalidData;
    *info = ImageInfo{header.width, header.height};
    return kOk;
}

Result getImageInfoFromFile(const std::string& path, ImageInfo* info) {
    if (info == nullptr) return kInvalidCall;
    std::vector<uint8_t> bytes;
    const Result read = readWholeFile(path, &bytes);
    if (!succeeded(read)) return read;
    return getImageInfoFromMemory(bytes.data(), bytes.size(), info);
}

Result createBlankTexture(Device* device, uint32_t width, uint32_t height, uint32_t levels,
                          uint32_t usage, Format format, Pool pool, Texture** texture) {
    if (texture == nullptr) return kInvalidCall;
    *texture = nullptr;
    if (device == nullptr) return kInvalidCall;
    // The texture is created empty, with no image, scaling or mip filling.
    return device->createTexture(width, height, levels, usage, format, pool, texture);
}

}  // namespace gfx
