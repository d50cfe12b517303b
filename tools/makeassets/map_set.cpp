/*
 * Draws the two extra maps and writes each map's package, with an optional preview image, one map
 * at a time. drawMoreMaps always returns Ilhas then Caverna. writeMaps stops at the first failed
 * write, so maps already written stay on disk and later ones are not written.
 */
#include "tools/makeassets/map_set.h"

#include "tools/common/image_io.h"
#include "tools/common/map_preview.h"
#include "tools/makeassets/assets.h"

namespace makeassets {

std::vector<MapArt> drawMoreMaps() {
    std::vector<MapArt> maps;
    maps.push_back({"Ilhas", makeIslandTerrain(), makeBackground(islandSky())});
    maps.push_back({"Caverna", makeCaveTerrain(), makeBackground(caveSky())});
    return maps;
}

bool writeMaps(const std::vector<MapArt>& maps, const std::filesystem::path& mapDir,
               const std::filesystem::path& previewDir, std::string* error) {
    for (const MapArt& map : maps) {
        const std::string file = (mapDir / (map.name + ".map")).string();
        if (!tools::writePackage(file, mapPackageMembers(map.terrain, map.background), error)) {
            return false;
        }
        // An empty previewDir means no preview is wanted, not the current directory.
        if (!previewDir.empty() &&
            !tools::writePng((previewDir / (map.name + ".png")).string(),
                             tools::renderMapPreview(map.terrain, map.background), error)) {
            return false;
        }
    }
    return true;
}

}  // namespace makeassets
