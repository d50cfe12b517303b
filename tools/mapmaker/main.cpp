// mapmaker: turns a terrain picture (1280x768, alpha = ground) and a background picture into
// a map package the game loads: the 15 tiles, "fundo.tga" and the collision mask "mask.raw".

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/common/image_io.h"
#include "tools/common/map_package.h"
#include "tools/common/map_preview.h"
#include "tools/common/package_writer.h"

namespace {

// Largest background side accepted; it is resampled to 1024x1024 anyway.
constexpr int kMaxBackgroundSide = 8192;

// Prints the message to stderr with the tool's prefix and returns 1, so main can hand it back
// directly as a failing exit status.
int fail(const std::string& message) {
    std::fprintf(stderr, "mapmaker: %s\n", message.c_str());
    return 1;
}

// Reads and decodes an image file; false with a message naming the file.
bool loadImage(const std::string& path, const char* role, tools::ImageFileInfo* info,
               tools::Canvas* canvas, std::string* error) {
    std::string bytes, why;
    // A read failure is reported under the image's role ("terrain" or "background") rather than
    // its path; the later failures are prefixed with the path.
    if (!tools::readFileBytes(path, &bytes, &why)) {
        *error = std::string("cannot read the ") + role + " " + why;
        return false;
    }
    if (!tools::probeImage(bytes, info, &why)) {
        *error = path + ": " + why;
        return false;
    }
    // The size limit is checked on the probed header, before decoding, so an oversized file is
    // rejected without being decoded. It applies to the terrain as well, whose exact size main
    // checks afterwards.
    if (info->width > kMaxBackgroundSide || info->height > kMaxBackgroundSide) {
        *error = path + ": " + std::to_string(info->width) + "x" + std::to_string(info->height) +
                 " is too large (at most " + std::to_string(kMaxBackgroundSide) + " on a side)";
        return false;
    }
    if (!tools::decodeImage(bytes, canvas, &why)) {
        *error = path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Makes a map package from your own pictures.\n"
        "TERRAIN is a 1280x768 image with an alpha channel: opaque pixels are ground, transparent\n"
        "ones are air. It is cut into 15 tiles of 256x256 and a collision mask that match it\n"
        "pixel for pixel. BACKGROUND is any picture; it is shown behind the terrain, stretched\n"
        "to 960x768 and scrolling at half speed. Put the result in Data/Mapas/."};
    std::string terrainPath, backgroundPath, outputPath, previewPath;
    // Default of 128: a pixel whose alpha is at least half opaque counts as ground.
    // capture_default_str makes the help text show this value.
    int threshold = 128;
    app.add_option("TERRAIN", terrainPath, "terrain image, 1280x768 with alpha (PNG, TGA, ...)")
        ->required();
    app.add_option("BACKGROUND", backgroundPath, "background image")->required();
    app.add_option("-o,--output", outputPath, "the map package to write, e.g. \"Meu Mapa.map\"")
        ->required();
    app.add_option("--threshold", threshold,
                   "alpha from which a terrain pixel counts as ground (1-255)")
        ->check(CLI::Range(1, 255))
        ->capture_default_str();
    app.add_option("--preview", previewPath,
                   "also write the whole map over its background as a PNG, as it looks in play");
    // Returns from main on a parse error or on --help, before any file is touched.
    CLI11_PARSE(app, argc, argv);

    std::string error;
    tools::ImageFileInfo info;
    tools::Canvas terrain, background;
    if (!loadImage(terrainPath, "terrain", &info, &terrain, &error)) return fail(error);
    if (info.width != tools::kMapWidth || info.height != tools::kMapHeight) {
        return fail(terrainPath + ": the terrain must be " + std::to_string(tools::kMapWidth) +
                    "x" + std::to_string(tools::kMapHeight) + " pixels, this one is " +
                    std::to_string(info.width) + "x" + std::to_string(info.height));
    }
    // Only the two-channel (grey plus alpha) and four-channel (RGBA) layouts carry alpha, and
    // alpha is what separates ground from air.
    if (info.channels != 2 && info.channels != 4) {
        return fail(terrainPath +
                    ": the terrain has no alpha channel; alpha marks the ground (opaque) and "
                    "the air (transparent)");
    }
    tools::ImageFileInfo backgroundInfo;
    if (!loadImage(backgroundPath, "background", &backgroundInfo, &background, &error)) {
        return fail(error);
    }

    // The cast cannot truncate because the option is limited to the range 1 to 255.
    const tools::MapPictures map = tools::cutTerrain(terrain, static_cast<uint8_t>(threshold));
    // The same prepared background goes into the package and into the preview, so the preview
    // shows what the game will display.
    const tools::Canvas storedBackground = tools::prepareBackground(background);
    if (!tools::writePackage(outputPath, tools::mapMembers(map, storedBackground), &error)) {
        return fail(error);
    }
    // The preview is written only after the package has been written; if the preview fails, the
    // exit status is 1 even though the package already exists.
    if (!previewPath.empty() &&
        !tools::writePng(
            previewPath,
            tools::renderMapPreview(terrain, storedBackground, static_cast<uint8_t>(threshold)),
            &error)) {
        return fail(error);
    }
    size_t ground = 0;
    // Counts the mask bytes marked as ground. With a quarter of kMaskSize set, the summary line
    // prints 25.0%.
    for (char m : map.mask) ground += m == static_cast<char>(tools::kMaskGround) ? 1 : 0;
    std::printf("%s: 15 tiles, background, mask with %zu ground pixels (%.1f%%)\n",
                outputPath.c_str(), ground, 100.0 * static_cast<double>(ground) / tools::kMaskSize);
    // An empty mask is only a warning: the package is still written and the exit status stays 0.
    if (ground == 0) {
        std::fprintf(stderr, "mapmaker: warning: %s has no ground at all (is its alpha all 0?)\n",
                     terrainPath.c_str());
    }
    return 0;
}
