/*
 * Turns a terrain picture and a background into the members of a map package. cutTerrain splits
 * the terrain into tiles and builds the mask in the same pass, prepareBackground makes the
 * background opaque and gives it a storable size, and mapMembers encodes everything as TGA and
 * names it in package order.
 */
#include "tools/common/map_package.h"

#include <cstdio>

#include "tools/common/image_io.h"

namespace tools {

namespace {

// Subtracting one clears the lowest set bit, which leaves zero only for a single bit: 1024 & 1023
// is 0, but 768 & 767 is 512.
bool isPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

}  // namespace

std::string tileMemberName(int tile) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.tga", tile + 1);
    return name;
}

MapPictures cutTerrain(const Canvas& terrain, uint8_t threshold) {
    MapPictures out;
    // Every mask byte starts as air; only pixels found to be ground are overwritten below.
    out.mask.assign(kMaskSize, static_cast<char>(kMaskAir));
    for (int t = 0; t < kTileCount; ++t) {
        // Tiles go row by row, five to a row: tile 7 starts at x 512, y 256.
        const int x0 = kTileSize * (t % kTileColumns), y0 = kTileSize * (t / kTileColumns);
        Canvas tile = terrain.crop(x0, y0, kTileSize, kTileSize);
        for (int y = 0; y < kTileSize; ++y) {
            for (int x = 0; x < kTileSize; ++x) {
                Rgba& p = tile.at(x, y);
                const bool ground = p.a >= threshold;
                p.a = ground ? 255 : 0;
                if (ground) {
                    out.mask[static_cast<size_t>(y0 + y) * kMapWidth + (x0 + x)] =
                        static_cast<char>(kMaskGround);
                }
            }
        }
        out.tiles.push_back(std::move(tile));
    }
    return out;
}

Canvas prepareBackground(const Canvas& background) {
    Canvas opaque = background;
    for (int y = 0; y < opaque.height(); ++y) {
        for (int x = 0; x < opaque.width(); ++x) opaque.at(x, y).a = 255;
    }
    if (isPowerOfTwo(opaque.width()) && isPowerOfTwo(opaque.height()) && opaque.width() <= 2048 &&
        opaque.height() <= 2048) {
        return opaque;
    }
    return opaque.resized(1024, 1024);
}

std::vector<PackageMember> mapMembers(const MapPictures& map, const Canvas& background) {
    std::vector<PackageMember> members;
    for (int t = 0; t < static_cast<int>(map.tiles.size()); ++t) {
        members.push_back({tileMemberName(t), encodeTga(map.tiles[static_cast<size_t>(t)])});
    }
    members.push_back({"fundo.tga", encodeTga(background)});
    members.push_back({"mask.raw", map.mask});
    return members;
}

}  // namespace tools
