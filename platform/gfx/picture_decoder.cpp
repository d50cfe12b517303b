// Format detection, header checks and dispatch to the decoders.

#include "platform/gfx/picture_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "platform/gfx/picture_readers.h"
#include "platform/gfx/stb_bridge.h"

namespace gfx {

namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Unaligned little- and big-endian field readers; callers check that the bytes are in range before
// reading.
uint32_t le16(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}
uint32_t le32(const uint8_t* p) {
    return le16(p) | le16(p + 2) << 16;
}
uint32_t be16(const uint8_t* p) {
    return uint32_t{p[0]} << 8 | p[1];
}
uint32_t be32(const uint8_t* p) {
    return be16(p) << 16 | be16(p + 2);
}

// Rounds up, for example ceilDiv(33, 8) = 5; b must not be 0.
uint64_t ceilDiv(uint64_t a, uint64_t b) {
    return (a + b - 1) / b;
}

bool readPngHeader(const uint8_t* data, size_t size, PictureHeader* header) {
    // IHDR must be the first chunk. Width and height are big-endian at 16 and 20. bytesSuffice is
    // always true, so short data is found only when libpng decodes.
    constexpr size_t kIhdrEnd = 8 + 8 + 13;  // signature, chunk length and type, IHDR data
    if (size < kIhdrEnd || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    *header = {PictureFormat::Png, be32(data + 16), be32(data + 20), true};
    return true;
}

bool isFrameMarker(uint8_t marker) {
    // Baseline, extended sequential and progressive Huffman frames: what the decoder accepts.
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
}

// The remaining SOF types are refused. 0xC4, 0xC8 and 0xCC are excluded because they are not
// frames, so the walk skips them as ordinary segments.
bool isOtherFrameMarker(uint8_t marker) {
    return marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The number of 8x8 blocks of all components of a frame; false when the frame header holds
// a component count or sampling factors the decoder does not take.
bool countJpegBlocks(const uint8_t* frame, size_t frameLength, uint32_t width, uint32_t height,
                     uint64_t* blocks) {
    constexpr size_t kComponentsAt = 5, kComponentBytes = 3;
    // Frame layout: precision at 0, height at 1, width at 3, component count at 5, then three
    // bytes per component (id, sampling, table), so the sampling byte of component c is at 7 + 3c.
    // readJpegHeader has already ensured that byte 5 exists.
    const uint32_t components = frame[kComponentsAt];
    if (components != 1 && components != 3) return false;
    if (frameLength < kComponentsAt + 1 + components * kComponentBytes) return false;
    const uint8_t* sampling = frame + kComponentsAt + 2;
    uint32_t maxH = 1, maxV = 1;
    for (uint32_t c = 0; c < components; ++c) {
        const uint32_t h = sampling[c * kComponentBytes] >> 4;
        const uint32_t v = sampling[c * kComponentBytes] & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4) return false;
        maxH = std::max(maxH, h);
        maxV = std::max(maxV, v);
    }
    *blocks = 0;
    // Example, 4:2:0 at 100x100: Y (2x2) gives ceil(100 / 8) = 13 squared = 169 blocks. Cb and Cr
    // (1x1) each give ceil(50 / 8) = 7 squared = 49. That is 267 in all.
    for (uint32_t c = 0; c < components; ++c) {
        const uint32_t h = sampling[c * kComponentBytes] >> 4;
        const uint32_t v = sampling[c * kComponentBytes] & 15;
        *blocks += ceilDiv(ceilDiv(uint64_t{width} * h, maxH), 8) *
                   ceilDiv(ceilDiv(uint64_t{height} * v, maxV), 8);
    }
    return true;
}

// Walks the marker segments up to the frame header.
bool readJpegHeader(const uint8_t* data, size_t size, PictureHeader* header) {
    size_t at = 2;  // after the start-of-image marker
    while (at < size) {
        if (data[at] != 0xFF) return false;
        while (at < size && data[at] == 0xFF) ++at;  // fill bytes
        // A marker byte plus two length bytes must fit, so even a segment-less marker at the very
        // end is refused.
        if (at + 2 >= size) return false;
        const uint8_t marker = data[at];
        // Start of image, TEM and the restart markers carry no length field.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            ++at;  // markers without a segment
            continue;
        }
        // A scan or end of image before any frame header means no frame was found, and other frame
        // types are not decodable.
        if (marker == 0xDA || marker == 0xD9 || isOtherFrameMarker(marker)) return false;
        const size_t length = be16(data + at + 1);
        // The length counts its own two bytes but not the marker, so the next marker is at at + 1
        // + length.
        if (length < 2 || at + 1 + length > size) return false;
        const uint8_t* segment = data + at + 3;
        if (isFrameMarker(marker)) {
            constexpr size_t kFrameHeaderBytes = 6;  // precision, height, width
            if (length - 2 < kFrameHeaderBytes || segment[0] != 8) return false;
            const uint32_t width = be16(segment + 3), height = be16(segment + 1);
            uint64_t blocks = 0;
            if (width == 0 || height == 0 ||
                !countJpegBlocks(segment, length - 2, width, height, &blocks)) {
                return false;
            }
            // Every block costs at least one bit of coded data (its DC code in the first scan
            // that covers it).
            *header = {PictureFormat::Jpeg, width, height, uint64_t{size} * 8 >= blocks};
            return true;
        }
        at += 1 + length;
    }
    return false;
}

bool isBmpDepth(uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool readBmpHeader(const uint8_t* data, size_t size, PictureHeader* header) {
    // The info header follows the 14-byte file header, and its size at 14 selects the layout. A
    // size of 12 has 16-bit fields; the others have signed 32-bit width and height.
    constexpr size_t kInfoAt = 14;
    if (size < kInfoAt + 4) return false;
    const uint32_t infoSize = le32(data + kInfoAt);
    uint32_t width = 0, height = 0, planes = 0, bits = 0;
    if (infoSize == 12) {
        if (size < kInfoAt + 12) return false;
        width = le16(data + 18);
        height = le16(data + 20);
        planes = le16(data + 22);
        bits = le16(data + 24);
    } else if (infoSize == 40 || infoSize == 56 || infoSize == 108 || infoSize == 124) {
        // The size, width, height, planes and bit count together span 16 bytes.
        if (size < kInfoAt + 16) return false;
        const auto signedWidth = static_cast<int32_t>(le32(data + 18));
        const auto signedHeight = static_cast<int32_t>(le32(data + 22));  // < 0: rows top-down
        // INT32_MIN is refused because negating it would overflow.
        if (signedWidth <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) return false;
        width = static_cast<uint32_t>(signedWidth);
        height = static_cast<uint32_t>(signedHeight < 0 ? -signedHeight : signedHeight);
        planes = le16(data + 26);
        bits = le16(data + 28);
    } else {
        return false;
    }
    if (width == 0 || height == 0 || planes != 1 || !isBmpDepth(bits)) return false;
    // The rows without their padding: no valid file is shorter.
    *header = {PictureFormat::Bmp, width, height,
               ceilDiv(uint64_t{width} * bits, 8) * height <= size};
    return true;
}

bool isTgaDepth(uint32_t bits) {
    return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// TGA has no signature: the header's fields must hold values the format allows.
bool readTgaHeader(const uint8_t* data, size_t size, PictureHeader* header) {
    constexpr size_t kHeaderBytes = 18;
    if (size < kHeaderBytes) return false;
    // Offsets: id length 0, colour-map type 1, image type 2, map entry size 7, width 12, height
    // 14, pixel depth 16.
    const uint32_t idBytes = data[0], mapType = data[1], imageType = data[2];
    const bool mapped = imageType == 1 || imageType == 9;
    // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
    const bool rle = imageType >= 9;
    // A colour map must be present exactly when the type is colour-mapped.
    if (mapType > 1 || (mapType == 1) != mapped) return false;
    if (!mapped && imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11) {
        return false;
    }
    if (mapped && !isTgaDepth(data[7])) return false;
    const uint32_t width = le16(data + 12), height = le16(data + 14), bits = data[16];
    if (width == 0 || height == 0 || !isTgaDepth(bits)) return false;
    if (mapped && bits != 8 && bits != 16) return false;
    const uint64_t pixels = uint64_t{width} * height;
    const uint64_t pixelBytes = ceilDiv(bits, 8);
    // Uncompressed: every pixel. Run-length: at least one packet of up to 128 pixels each.
    constexpr uint64_t kMaxRun = 128;
    // Example: 100x100 RLE at 24 bits needs ceil(10000 / 128) = 79 packets of 4 bytes, 316 bytes,
    // plus the header and id.
    const uint64_t leastData =
        rle ? ceilDiv(pixels, kMaxRun) * (1 + pixelBytes) : pixels * pixelBytes;
    *header = {PictureFormat::Tga, width, height, kHeaderBytes + idBytes + leastData <= size};
    return true;
}

}  // namespace

bool readPictureHeader(const uint8_t* data, size_t size, PictureHeader* header) {
    if (data == nullptr) return false;
    // Formats with a signature are tried first. Anything else falls through to TGA, whose field
    // checks are the only test. The zero-size check for PNG is made here because readPngHeader
    // does not make it.
    if (size >= kPngSignature.size() &&
        std::memcmp(data, kPngSignature.data(), kPngSignature.size()) == 0) {
        return readPngHeader(data, size, header) && header->width > 0 && header->height > 0;
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return readJpegHeader(data, size, header);
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return readBmpHeader(data, size, header);
    return readTgaHeader(data, size, header);
}

DecodeStatus decodePicture(const uint8_t* data, size_t size, uint32_t maxSide, Picture* picture) {
    PictureHeader header{};
    if (!readPictureHeader(data, size, &header)) return DecodeStatus::NotAPicture;
    // Size is checked before bytesSuffice, so an oversized but truncated file reports TooLarge.
    if (header.width > maxSide || header.height > maxSide) return DecodeStatus::TooLarge;
    if (!header.bytesSuffice) return DecodeStatus::NotAPicture;
    try {
        picture->width = header.width;
        picture->height = header.height;
        // Widened to size_t before multiplying so 32-bit sides cannot overflow. The pixels start
        // at 0, which the decoders rely on being sized for.
        picture->argb.assign(size_t{header.width} * header.height, 0u);
    } catch (const std::bad_alloc&) {
        return DecodeStatus::OutOfMemory;
    }
    bool decoded = false;
    switch (header.format) {
        case PictureFormat::Png:
            decoded = readPng(data, size, picture);
            break;
        case PictureFormat::Jpeg:
            decoded = readJpeg(data, size, picture);
            break;
        case PictureFormat::Bmp:
        case PictureFormat::Tga:
            // One stb_image call handles both formats.
            decoded = stb::decodeBmpOrTga(data, size, picture);
            break;
    }
    // On failure the output is reset, so no partly decoded pixels are left behind, and any decoder
    // failure is reported as NotAPicture.
    if (!decoded) *picture = Picture{};
    return decoded ? DecodeStatus::Ok : DecodeStatus::NotAPicture;
}

}  // namespace gfx
