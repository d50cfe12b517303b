#pragma once
// The few stb_image and stb_image_write entry points the device uses, behind our own names,
// so only stb_bridge.cpp includes the stb headers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/picture_decoder.h"

namespace gfx::stb {

// Decodes BMP or TGA bytes into `picture`, whose size (from the header) is already set and
// whose pixels are allocated. False when the bytes do not decode to that size.
bool decodeBmpOrTga(const uint8_t* data, size_t size, Picture* picture);

// Writes `channels`-byte pixels as a PNG file.
bool writePng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
              int channels);
// Encodes `channels`-byte pixels as PNG bytes into `png`.
bool encodePng(const uint8_t* pixels, uint32_t width, uint32_t height, int channels,
               std::string* png);
// Writes RGB pixels as a JPEG file (quality 1..100).
bool writeJpeg(const std::string& path, const uint8_t* rgb, uint32_t width, uint32_t height,
               int quality);

}  // namespace gfx::stb
