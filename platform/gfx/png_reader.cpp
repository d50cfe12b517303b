// PNG decoding with libpng into A8R8G8B8: palettes, grey and low bit depths are expanded,
// 16-bit channels keep their high byte, no gamma is applied (the pixels as stored).

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/gfx/picture_readers.h"

namespace gfx {

namespace {

struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* stream = static_cast<MemoryStream*>(png_get_io_ptr(png));
    if (count > stream->size - stream->at) png_error(png, "truncated");
    std::memcpy(out, stream->data + stream->at, count);
    stream->at += count;
}

// Errors jump back to decode's setjmp without a message; warnings are dropped.
[[noreturn]] void stopOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

// The read structures, destroyed on every return.
class PngReader {
  public:
    PngReader() {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopOnError, ignoreWarning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    ~PngReader() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool valid() const { return png_ != nullptr && info_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

  private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Sets the transformations that turn any PNG into 8-bit B, G, R, A bytes.
void requestBgra(png_structp png, png_infop info) {
    const png_byte colourType = png_get_color_type(png, info);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// Everything after setjmp holds only trivially destructible objects, so the jump back from
// libpng's error handler skips no destructor.
bool decode(PngReader& reader, MemoryStream& stream, png_bytep* rows, Picture* picture) {
    png_structp png = reader.png();
    png_infop info = reader.info();
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_user_limits(png, picture->width, picture->height);
    png_set_read_fn(png, &stream, readFromMemory);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != picture->width ||
        png_get_image_height(png, info) != picture->height) {
        return false;
    }
    requestBgra(png, info);
    if (png_get_rowbytes(png, info) != size_t{picture->width} * 4) return false;
    png_read_image(png, rows);
    return true;
}

}  // namespace

bool readPng(const uint8_t* data, size_t size, Picture* picture) {
    PngReader reader;
    if (!reader.valid()) return false;
    MemoryStream stream{data, size, 0};
    std::vector<png_bytep> rows(picture->height);
    for (uint32_t y = 0; y < picture->height; ++y) {
        rows[y] = reinterpret_cast<png_bytep>(picture->argb.data() + size_t{y} * picture->width);
    }
    return decode(reader, stream, rows.data(), picture);
}

}  // namespace gfx
