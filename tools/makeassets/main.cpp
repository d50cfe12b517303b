// makeassets: generates the game's default data into a directory: Data/gfx.kpf, Data/sfx.kpf
// and the maps in Data/Mapas/ ("Mapa Teste", "Ilhas", "Caverna"), drawn and synthesized
// procedurally, the same bytes on every run.

#include <cstdio>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/common/image_io.h"
#include "tools/common/map_preview.h"
#include "tools/common/package_writer.h"
#include "tools/makeassets/assets.h"
#include "tools/makeassets/font_rasterizer.h"
#include "tools/makeassets/icon.h"
#include "tools/makeassets/landscape.h"
#include "tools/makeassets/map_set.h"
#include "tools/makeassets/sound_effects.h"

namespace {

// Creates dir with all missing parents and reports through error_code, not exceptions. The
// is_directory check also fails when the path exists as something other than a directory. On
// failure, error holds the path and, if the library gave one, its reason.
bool makeDirectory(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        *error = dir.string() + ": cannot create directory" + (ec ? ": " + ec.message() : "");
        return false;
    }
    return true;
}

// The sizes of the program's icon, in a directory laid out like an icon theme.
constexpr int kIconSizes[] = {48, 256};

// For each size in kIconSizes, writes themeDir/<size>x<size>/apps/shellcast.png; for example, 48
// gives 48x48/apps/shellcast.png. It stops at the first directory or PNG that fails, with error
// set by that call and earlier icons left in place.
bool writeIcons(const std::filesystem::path& themeDir, std::string* error) {
    for (int size : kIconSizes) {
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = themeDir / sizeName / "apps";
        if (!makeDirectory(dir, error) ||
            !tools::writePng((dir / "shellcast.png").string(), makeassets::makeIcon(size), error)) {
            return false;
        }
    }
    return true;
}

// Prints the message with the program's prefix on stderr and returns exit status 1, so main can
// end with return fail(...).
int fail(const std::string& message) {
    std::fprintf(stderr, "makeassets: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Generates the default data of the game: Data/gfx.kpf (graphics), Data/sfx.kpf (sound\n"
        "effects) and Data/Mapas/Mapa Teste.map (the test map), Ilhas.map and Caverna.map under\n"
        "OUTPUT_DIR."};
    std::string outputDir, fontPath, sheetPath, previewPath, iconDir, previewDir;
    app.add_option("OUTPUT_DIR", outputDir, "directory that receives Data/")->required();
    app.add_option("--font", fontPath,
                   "TrueType/OpenType font for the glyph sheet and the messages "
                   "(default: a bold sans found with fontconfig)");
    app.add_option("--contact-sheet", sheetPath, "also write all pictures on one PNG");
    app.add_option("--map-preview", previewPath, "also write the map over its background as a PNG");
    app.add_option("--icons", iconDir,
                   "also write the program's icon as ICON_DIR/<size>/apps/shellcast.png")
        ->type_name("ICON_DIR");
    app.add_option("--map-previews", previewDir,
                   "also write every map over its background as DIR/<map name>.png");
    // On a parse error or --help, this macro returns from main with CLI11's exit code, before
    // anything is written.
    CLI11_PARSE(app, argc, argv);

    // The output directory first: a bad one is known before any font or drawing work.
    std::string error;
    const std::filesystem::path data = std::filesystem::path(outputDir) / "Data";
    if (!makeDirectory(data / "Mapas", &error)) return fail(error);

    if (fontPath.empty()) fontPath = makeassets::findDefaultFont();
    if (fontPath.empty()) return fail("no font found; install fonts-dejavu-core or pass --font");
    makeassets::FontRasterizer font;
    if (!font.open(fontPath, &error)) return fail(error);
    // Drawn once: the same pictures feed the graphics package, the test map, the contact sheet and
    // the single map preview.
    const makeassets::Pictures pictures = makeassets::drawPictures(font);
    if (!tools::writePackage((data / "gfx.kpf").string(), makeassets::graphicsMembers(pictures),
                             &error)) {
        return fail(error);
    }
    if (!tools::writePackage((data / "sfx.kpf").string(),
                             makeassets::soundMembers(makeassets::makeSoundEffects()), &error)) {
        return fail(error);
    }
    const std::filesystem::path mapDir = data / "Mapas";
    // Created before the other maps are drawn, so a bad preview directory fails before that
    // drawing work; writeMaps only writes into it.
    if (!previewDir.empty() && !makeDirectory(previewDir, &error)) return fail(error);
    std::vector<makeassets::MapArt> maps = makeassets::drawMoreMaps();
    // The test map goes first, so it is written before the others; its art is pictures.terrain and
    // pictures.background rather than newly drawn.
    maps.insert(maps.begin(), {"Mapa Teste", pictures.terrain, pictures.background});
    if (!makeassets::writeMaps(maps, mapDir, previewDir, &error)) return fail(error);
    // The optional outputs come after all of Data/ is written; a failure here exits with 1 but
    // leaves those files in place.
    if (!sheetPath.empty() &&
        !tools::writePng(sheetPath, makeassets::contactSheet(pictures, font), &error)) {
        return fail(error);
    }
    if (!previewPath.empty() &&
        !tools::writePng(previewPath,
                         tools::renderMapPreview(pictures.terrain, pictures.background), &error)) {
        return fail(error);
    }
    if (!iconDir.empty() && !writeIcons(iconDir, &error)) return fail(error);
    return 0;
}
