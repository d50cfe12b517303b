#pragma once
// Image files for the tools: TGA and PNG encoding of a Canvas, decoding of the common image
// formats, and PNG files written whole.

#include <string>

#include "tools/common/canvas.h"
#include "tools/common/file_io.h"

namespace tools {

// A 32-bit TGA with 8 bits of alpha (run-length encoded), as the game's packages hold.
std::string encodeTga(const Canvas& canvas);
// An RGBA PNG.
std::string encodePng(const Canvas& canvas);

struct ImageFileInfo {
    int width = 0, height = 0;
    int channels = 0;  // in the file: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
};

// Reads the size and channel count of an image in memory without decoding it. False with
// `error` set to the reason when the bytes are not an image this decoder knows.
bool probeImage(const std::string& bytes, ImageFileInfo* info, std::string* error);
// Decodes PNG, TGA, BMP or JPEG bytes into `canvas` (images without alpha come out opaque).
bool decodeImage(const std::string& bytes, Canvas* canvas, std::string* error);

// encodePng + writeFileAtomically.
bool writePng(const std::string& path, const Canvas& canvas, std::string* error);

}  // namespace tools
