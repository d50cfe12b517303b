// JPEG decoding with libjpeg-turbo straight into A8R8G8B8 rows. The library patches damaged
// or truncated data with grey and only warns; here any warning refuses the picture.

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t without including them

#include <jpeglib.h>

#include "platform/gfx/picture_readers.h"

namespace gfx {

namespace {

struct ErrorHandler {
    jpeg_error_mgr manager;  // first: libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
};

[[noreturn]] void stop(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorHandler*>(info->err)->jump, 1);
}

void stopOnWarning(j_common_ptr info, int level) {
    if (level < 0) stop(info);  // negative levels are warnings about damaged data
}

void silent(j_common_ptr) {}

// The decompressor, destroyed on every return.
class JpegReader {
  public:
    JpegReader() {
        info_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = stop;
        errors_.manager.emit_message = stopOnWarning;
        errors_.manager.output_message = silent;
    }
    ~JpegReader() {
        if (created_) jpeg_destroy_decompress(&info_);
    }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    jpeg_decompress_struct* info() { return &info_; }
    std::jmp_buf& jump() { return errors_.jump; }
    void markCreated() { created_ = true; }

  private:
    ErrorHandler errors_{};
    jpeg_decompress_struct info_{};
    bool created_ = false;
};

// Everything after setjmp holds only trivially destructible objects, so the jump back from
// libjpeg's error handler skips no destructor.
bool decode(JpegReader& reader, const uint8_t* data, size_t size, Picture* picture) {
    jpeg_decompress_struct* info = reader.info();
    if (setjmp(reader.jump()) != 0) return false;
    jpeg_create_decompress(info);
    reader.markCreated();
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
    if (info->image_width != picture->width || info->image_height != picture->height ||
        info->arith_code) {
        return false;
    }
    info->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(info);
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(picture->argb.data() +
                                                  size_t{info->output_scanline} * picture->width);
        jpeg_read_scanlines(info, &row, 1);
    }
    return true;  // what follows the last scan line is not read
}

}  // namespace

bool readJpeg(const uint8_t* data, size_t size, Picture* picture) {
    JpegReader reader;
    return decode(reader, data, size, picture);
}

}  // namespace gfx
