#pragma once
// The maps the generator makes besides the test map, and the pictures of each map.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/canvas.h"
#include "tools/makeassets/landscape.h"

namespace makeassets {

struct MapArt {
    std::string name;  // the package is Data/Mapas/<name>.map
    tools::Canvas terrain, background;
};

// "Ilhas": floating islands over the sea.
tools::Canvas makeIslandTerrain();
SkyStyle islandSky();
// "Caverna": a cavern under the players, overhangs west and east.
tools::Canvas makeCaveTerrain();
SkyStyle caveSky();

// The two maps, drawn; the same bytes on every run.
std::vector<MapArt> drawMoreMaps();

// Writes each map as mapDir/<name>.map and, unless previewDir is empty, its whole view as
// previewDir/<name>.png. False with `error` set at the first file that cannot be written.
bool writeMaps(const std::vector<MapArt>& maps, const std::filesystem::path& mapDir,
               const std::filesystem::path& previewDir, std::string* error);

}  // namespace makeassets
