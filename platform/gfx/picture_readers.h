#pragma once
// The decoders behind decodePicture, one per library. Each is given bytes whose header
// readPictureHeader accepted, and an output already sized for the header's width and height.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/gfx/picture_decoder.h"

namespace gfx {

// Both decoders write B, G, R, A bytes straight into the A8R8G8B8 values.
static_assert(std::endian::native == std::endian::little);

// PNG through libpng. False when the bytes do not decode to the picture's size.
bool readPng(const uint8_t* data, size_t size, Picture* picture);
// Baseline and progressive JPEG through libjpeg-turbo; damaged data is refused, not patched.
bool readJpeg(const uint8_t* data, size_t size, Picture* picture);

}  // namespace gfx
