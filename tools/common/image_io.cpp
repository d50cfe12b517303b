/*
 * Encodes a Canvas as TGA or PNG and probes or decodes image bytes with the stb codecs, which take
 * int lengths and a write callback. The encoders give stb appendBytes with a std::string as its
 * context, so the file is built in memory; only writePng writes to disk, through
 * writeFileAtomically. Decoding asks stb for four channels, copies its pixels into a new Canvas
 * and frees stb's buffer.
 */
#include "tools/common/image_io.h"

#include <cstring>
#include <limits>

// The stb codecs are compiled here with internal linkage, so they cannot clash with another
// copy elsewhere in the program.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace tools {

namespace {

// stb's write callback: `context` is the std::string the encoder passed, and each chunk stb emits
// is appended in order, so several calls build one file.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

// stb takes the input length as an int, so larger buffers are refused before the cast could wrap
// it.
bool fitsStb(const std::string& bytes) {
    return bytes.size() <= static_cast<size_t>(std::numeric_limits<int>::max());
}

}  // namespace

std::string encodeTga(const Canvas& canvas) {
    std::string out;
    stbi_write_tga_to_func(appendBytes, &out, canvas.width(), canvas.height(), 4, canvas.bytes());
    return out;
}

std::string encodePng(const Canvas& canvas) {
    std::string out;
    // The last argument is the row stride: four bytes per pixel, with rows packed and no padding.
    stbi_write_png_to_func(appendBytes, &out, canvas.width(), canvas.height(), 4, canvas.bytes(),
                           canvas.width() * 4);
    return out;
}

bool probeImage(const std::string& bytes, ImageFileInfo* info, std::string* error) {
    int w = 0, h = 0, n = 0;
    if (!fitsStb(bytes) || !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                  static_cast<int>(bytes.size()), &w, &h, &n)) {
        *error = "not a readable image (PNG, TGA, BMP or JPEG)";
        return false;
    }
    *info = ImageFileInfo{w, h, n};
    return true;
}

bool decodeImage(const std::string& bytes, Canvas* canvas, std::string* error) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb expand grey, grey plus alpha and RGB to RGBA, so the copy
    // below is w*h*4 bytes whatever `n` reports; oversized input takes the failure path with
    // pixels null.
    stbi_uc* pixels = fitsStb(bytes)
                          ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                  static_cast<int>(bytes.size()), &w, &h, &n, 4)
                          : nullptr;
    if (pixels == nullptr) {
        const char* why = stbi_failure_reason();
        *error =
            std::string("cannot decode the image") + (why ? std::string(" (") + why + ")" : "");
        return false;
    }
    *canvas = Canvas(w, h);
    std::memcpy(canvas->bytes(), pixels, static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

bool writePng(const std::string& path, const Canvas& canvas, std::string* error) {
    return writeFileAtomically(path, encodePng(canvas), error);
}

}  // namespace tools
