// The stb_image and stb_image_write implementations, compiled once, with their warnings
// silenced here only.

#include "platform/gfx/stb_bridge.h"

#include <climits>
#include <memory>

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
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif

// Callers check the header first; this is the library's own last bound.
#define STBI_MAX_DIMENSIONS 8192
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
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

// Accepts only a picture whose size matches the preset picture->width and picture->height. The
// loop walks picture->argb and reads 4 bytes per entry, so argb must already hold width * height
// entries. The unique_ptr frees the decoded buffer on every return.
bool decodeBmpOrTga(const uint8_t* data, size_t size, Picture* picture) {
    // stb_image takes the length as an int, so larger buffers are rejected rather than truncated.
    if (size > static_cast<size_t>(INT_MAX)) return false;
    int width = 0, height = 0, channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4),
        &stbi_image_free);
    if (!rgba || static_cast<uint32_t>(width) != picture->width ||
        static_cast<uint32_t>(height) != picture->height) {
        return false;
    }
    const stbi_uc* p = rgba.get();
    for (uint32_t& out : picture->argb) {
        // Repacks the RGBA bytes into ARGB words: R = 0x10, G = 0x20, B = 0x30, A = 0xFF gives
        // 0xFF102030.
        out = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        p += 4;
    }
    return true;
}

// Rows are tightly packed, so the stride is width * channels. A nonzero return from stb is
// success.
bool writePng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
              int channels) {
    return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), channels,
                          pixels, static_cast<int>(width) * channels) != 0;
}

// The buffer is cleared first, and the callback appends each chunk stb emits. The lambda captures
// nothing, so it converts to the plain function pointer stb expects.
bool encodePng(const uint8_t* pixels, uint32_t width, uint32_t height, int channels,
               std::string* png) {
    png->clear();
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<size_t>(size));
    };
    return stbi_write_png_to_func(append, png, static_cast<int>(width), static_cast<int>(height),
                                  channels, pixels, static_cast<int>(width) * channels) != 0;
}

// The input must be three-channel RGB with tightly packed rows. Quality is passed straight to stb.
bool writeJpeg(const std::string& path, const uint8_t* rgb, uint32_t width, uint32_t height,
               int quality) {
    return stbi_write_jpg(path.c_str(), static_cast<int>(width), static_cast<int>(height), 3, rgb,
                          quality) != 0;
}

}  // namespace gfx::stb
