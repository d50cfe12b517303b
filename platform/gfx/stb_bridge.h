#pragma once
// The few stb_image and stb_image_write entry points the device uses, behind our own names,
// so only stb_bridge.cpp includes the stb headers.

#include <cstddef>
#include <cstdint>
#include <string>

namespace gfx::stb {

enum class DecodeError { None, NotAnImage, OutOfMemory };

// Decodes BMP, TGA, JPEG or PNG bytes into RGBA8 (4 bytes per pixel, rows top-down). The
// result must be given back with freeImage. Null on failure, with the reason in `error`.
uint8_t* decode(const void* data, size_t size, int* width, int* height, DecodeError* error);
void freeImage(uint8_t* pixels);

// Writes `channels`-byte pixels as a PNG file.
bool writePng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
              int channels);
// Writes RGB pixels as a JPEG file (quality 1..100).
bool writeJpeg(const std::string& path, const uint8_t* rgb, uint32_t width, uint32_t height,
               int quality);

}  // namespace gfx::stb
