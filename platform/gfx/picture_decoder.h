#pragma once
// Picture decoding for textures: the format is told from the bytes (not from a file name), the
// size is read from the header and checked before any pixel is allocated, and each format goes
// to its own decoder (PNG: libpng, JPEG: libjpeg-turbo, BMP and TGA: stb_image).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx {

enum class PictureFormat { Png, Jpeg, Bmp, Tga };

struct PictureHeader {
    PictureFormat format;
    uint32_t width, height;
    // False when the bytes are too few for the pixels declared, whatever they hold: known for
    // the formats whose smallest encoding of a pixel is known (TGA, BMP, JPEG).
    bool bytesSuffice;
};

// Reads the format and size from the first bytes without decoding anything. False when the
// bytes are no picture of a known format or declare an empty picture.
bool readPictureHeader(const uint8_t* data, size_t size, PictureHeader* header);

// A decoded picture: A8R8G8B8 pixels, rows top-down.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
};

enum class DecodeStatus { Ok, NotAPicture, TooLarge, OutOfMemory };

// Decodes a picture no larger than `maxSide` on either side. TooLarge, and NotAPicture for
// too few bytes, are decided from the header, before anything is allocated.
DecodeStatus decodePicture(const uint8_t* data, size_t size, uint32_t maxSide, Picture* picture);

}  // namespace gfx
