// mapmaker's input pictures: the bytes are probed and decoded as mapmaker does with both of
// its inputs; a picture of the terrain's size with alpha is cut into tiles and mask, any
// picture is prepared as a background, and the map package is built from them.

#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tools/common/canvas.h"
#include "tools/common/image_io.h"
#include "tools/common/map_package.h"
#include "tools/common/package_writer.h"

namespace {
// mapmaker's limit on a background side.
constexpr int kMaxBackgroundSide = 8192;
constexpr uint8_t kThreshold = 128;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(fuzz::asText(data, size));
    tools::ImageFileInfo info;
    std::string error;
    if (!tools::probeImage(bytes, &info, &error)) return 0;
    if (info.width > kMaxBackgroundSide || info.height > kMaxBackgroundSide) return 0;
    tools::Canvas picture;
    if (!tools::decodeImage(bytes, &picture, &error)) return 0;
    if (picture.width() != info.width || picture.height() != info.height) __builtin_trap();

    const tools::Canvas background = tools::prepareBackground(picture);
    const bool terrain = info.width == tools::kMapWidth && info.height == tools::kMapHeight &&
                         (info.channels == 2 || info.channels == 4);
    if (!terrain) return 0;
    const tools::MapPictures map = tools::cutTerrain(picture, kThreshold);
    std::string package;
    if (!tools::buildPackage(tools::mapMembers(map, background), &package, &error)) {
        __builtin_trap();  // a map made of a valid terrain must fit the format
    }
    return 0;
}
