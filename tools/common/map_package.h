#pragma once
// The pieces of a map package: a 1280x768 terrain picture cut into the 15 tiles of 256x256
// and the collision mask (one byte per pixel, 0 = ground, 1 = air), plus the background.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/canvas.h"
#include "tools/common/package_writer.h"

namespace tools {

constexpr int kMapWidth = 1280;
constexpr int kMapHeight = 768;
constexpr int kTileSize = 256;
constexpr int kTileColumns = 5;
constexpr int kTileRows = 3;
constexpr int kTileCount = kTileColumns * kTileRows;
constexpr size_t kMaskSize = static_cast<size_t>(kMapWidth) * kMapHeight;  // 983,040
constexpr uint8_t kMaskGround = 0;
constexpr uint8_t kMaskAir = 1;

// The member name of tile `tile` (0..14): "01.tga" to "15.tga", row by row from the top left.
std::string tileMemberName(int tile);

struct MapPictures {
    std::vector<Canvas> tiles;  // 15 tiles of 256x256, alpha strictly 0 or 255
    std::string mask;           // kMaskSize bytes, row by row
};

// Cuts a 1280x768 terrain picture: a pixel with alpha >= `threshold` (1..255) is ground and
// becomes opaque in its tile and 0 in the mask; any other pixel becomes transparent and 1.
// Tiles are stored with one bit of alpha by the game, so their alpha is made exactly 0 or 255
// here and the mask cannot disagree with what is drawn.
MapPictures cutTerrain(const Canvas& terrain, uint8_t threshold);

// The background as stored: a picture whose sides are powers of two up to 2048 is kept, any
// other is resampled to 1024x1024 (the game stretches whatever it gets to 960x768, and a
// power-of-two picture is not resampled again on loading). The result is opaque.
Canvas prepareBackground(const Canvas& background);

// The members of a map package: 01.tga to 15.tga, "fundo.tga" and "mask.raw".
std::vector<PackageMember> mapMembers(const MapPictures& map, const Canvas& background);

}  // namespace tools
