// The stb_image and stb_image_write implementations, compiled once, with their warnings
// silenced here only.

#include "platform/gfx/stb_bridge.h"

#include <climits>
#include <cstring>

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Images larger than the device's textures are refused before any pixel is allocated.
#define STBI_MAX_DIMENSIONS 8192
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace gfx::stb {

uint8_t* decode(const void* data, size_t size, int* width, int* height, DecodeError* error) {
    *error = DecodeError::NotAnImage;
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) return nullptr;
    int channels = 0;
    uint8_t* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(data),
                                            static_cast<int>(size), width, height, &channels, 4);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        if (reason != nullptr && std::strcmp(reason, "Out of memory") == 0) {
            *error = DecodeError::OutOfMemory;
        }
        return nullptr;
    }
    *error = DecodeError::None;
    return pixels;
}

void freeImage(uint8_t* pixels) {
    stbi_image_free(pixels);
}

bool writePng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
              int channels) {
    return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), channels,
                          pixels, static_cast<int>(width) * channels) != 0;
}

bool writeJpeg(const std::string& path, const uint8_t* rgb, uint32_t width, uint32_t height,
               int quality) {
    return stbi_write_jpg(path.c_str(), static_cast<int>(width), static_cast<int>(height), 3, rgb,
                          quality) != 0;
}

}  // namespace gfx::stb
