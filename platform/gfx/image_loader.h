#pragma once
// Texture creation from images (BMP, TGA, JPEG, PNG), as the engine's texture list and map
// loader need it: the texture is the next power of two of the image in each dimension, the
// image scaled into it with the given filter, converted to the format, a colour key made
// transparent black. A file that cannot be opened or read answers kInvalidData.

#include <cstddef>
#include <string>

#include "platform/gfx/device.h"

namespace gfx {

// The largest picture side the loader decodes: the largest texture the device is asked for.
inline constexpr uint32_t kMaxImageSide = 4096;

struct ImageInfo {
    uint32_t width, height;  // of the image as decoded
};

// `filter`, `mipFilter`: kFilterNone/kFilterPoint/kFilterLinear (0 = point). `levels` 0: a
// full chain. `colourKey` 0: none. Results: kOk; kOutOfVideoMemory or kOutOfMemory when the
// texture cannot be allocated; kInvalidData when the bytes are not a decodable image or the
// image is 0x0 or larger than kMaxImageSide on a side (told from the header, before anything
// is decoded); kInvalidCall for a null device or output.
Result createTextureFromFileEx(Device* device, const std::string& path, uint32_t levels,
                               uint32_t usage, Format format, Pool pool, uint32_t filter,
                               uint32_t mipFilter, uint32_t colourKey, ImageInfo* info,
                               Texture** texture);
Result createTextureFromMemoryEx(Device* device, const void* data, size_t size, uint32_t levels,
                                 uint32_t usage, Format format, Pool pool, uint32_t filter,
                                 uint32_t mipFilter, uint32_t colourKey, ImageInfo* info,
                                 Texture** texture);

// The size a picture's header declares, read without decoding (whether or not the rest of the
// bytes hold that picture): kInvalidData when the bytes are no picture of a format the loader
// accepts, kInvalidCall for a null output. The file variant reads the file as
// createTextureFromFileEx does.
Result getImageInfoFromMemory(const void* data, size_t size, ImageInfo* info);
Result getImageInfoFromFile(const std::string& path, ImageInfo* info);

// A blank (zeroed) texture, as the utility library creates it: the device's createTexture
// with a null-device check. Results as Device::createTexture.
Result createBlankTexture(Device* device, uint32_t width, uint32_t height, uint32_t levels,
                          uint32_t usage, Format format, Pool pool, Texture** texture);

}  // namespace gfx
