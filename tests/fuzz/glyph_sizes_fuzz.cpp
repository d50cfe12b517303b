// The glyph-size table on arbitrary bytes, read from a file and from a package member.

#include <cstdint>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/package_file.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/common/package_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::keepLogSmall();
    const std::string bytes(fuzz::asText(data, size));
    const std::string directory = fuzz::scratchDirectory().string() + "/";
    fuzz::writeScratchFile("fonte01.dat", bytes);
    kzt::BitmapFont font;
    font.loadGlyphSizes("fonte01.dat", directory.c_str(), kzt::TextureSource::File, nullptr);

    std::string package, error;
    if (!tools::buildPackage({{"fonte01.dat", bytes}}, &package, &error)) return 0;
    const auto path = fuzz::writeScratchFile("gfx.kpf", package);
    kzt::PackageFile reader;
    if (!reader.open(path.c_str(), "")) __builtin_trap();  // a package we built must open
    font.loadGlyphSizes("fonte01.dat", "", kzt::TextureSource::Package, &reader);
    return 0;
}
