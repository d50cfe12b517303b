#pragma once
// The loaded map: 15 terrain tiles in front of a parallax background, and the collision mask
// (one byte per map pixel, 0 = solid ground) that alone decides where the ground is.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/paint_tex.h"
#include "engine/sprite_batch.h"
#include "engine/texture_list.h"

namespace shellcast {

class Battlefield {
  public:
    static constexpr int32_t kWidth = 1280;
    static constexpr int32_t kHeight = 768;
    static constexpr int32_t kMaskSize = kWidth * kHeight;  // 983,040 bytes
    static constexpr int32_t kTileSize = 256;
    static constexpr int32_t kTileColumns = 5;
    static constexpr int32_t kTileRows = 3;
    static constexpr int32_t kTileCount = kTileColumns * kTileRows;
    static constexpr uint8_t kFree = 1;  // what carving writes; any nonzero byte is free space

    Battlefield() = default;
    ~Battlefield();
    Battlefield(const Battlefield&) = delete;
    Battlefield& operator=(const Battlefield&) = delete;

    // Prepares the sprite slots, the paintable tile entries and the mask (all free space).
    // Works with a null device too: the mask can then be used through useMask.
    bool init(int32_t screenWidth, int32_t screenHeight, gfx::Device* device);
    // Loads a map package (tiles 01.tga..15.tga, "fundo.tga", "mask.raw") from
    // directory + fileName. A package whose tile or background does not decode is refused.
    bool load(const char* fileName, const char* directory, gfx::Format tileFormat, uint32_t filter,
              gfx::Format backgroundFormat);
    // Takes a collision mask without terrain pictures (for tests and tools): up to kMaskSize
    // bytes from the top-left pixel on, the rest free space. The map then counts as loaded.
    // False before init or when `size` exceeds the mask.
    bool useMask(const uint8_t* bytes, int32_t size);

    // Clamps a view offset (screen position of the map's top-left pixel) to the scroll range.
    static void clampView(float& x, float& y);
    // Clamp, then draw; only while a map is loaded.
    void drawBackground(float& x, float& y);
    int32_t drawTiles(float& x, float& y);

    // Queries and carving take an origin (ox, oy); the map pixel addressed is the point minus
    // the origin. Outside the map nothing is solid and nothing is written.
    bool isSolid(int32_t ox, int32_t oy, int32_t x, int32_t y) const;
    // Any solid pixel in x0 <= x < x1, y0 <= y < y1; false when a corner lies outside the map.
    bool hitsRect(int32_t ox, int32_t oy, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // Cuts a disc out of the mask (made free) at once, and queues it for the tiles' pictures.
    void carveCrater(int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t radius);
    // Cuts the queued discs out of the tiles' pictures (made transparent). The drawing pass
    // calls it, so that carving itself never touches a graphics device.
    void paintCraters();
    // The disc in the mask only, centred on map pixel (cx, cy).
    void carveMask(int32_t cx, int32_t cy, int32_t radius);
    // Writes one mask byte; ignored outside the map.
    void setMaskByte(int32_t x, int32_t y, uint8_t value);

    bool loaded() const { return loaded_; }
    // Why the last load failed, in a few words ("mask.raw is missing"); empty after a success.
    const std::string& loadFailure() const { return loadFailure_; }
    // The mask, rows top to bottom, kWidth bytes each; null before init.
    const uint8_t* mask() const { return mask_.get(); }
    // The texture of tile t (0..14) or the background (15) after a load; null otherwise.
    gfx::Texture* texture(int32_t index) const;

  private:
    // A disc in map pixels, carved into the mask and waiting to be painted into the tiles.
    struct Crater {
        int32_t x;
        int32_t y;
        int32_t radius;
    };

    void detachTextures();
    void paintCrater(const Crater& crater);

    kzt::SpriteBatch sprites_;
    kzt::TextureList textures_;
    kzt::PaintTex paint_;
    bool loaded_ = false;
    std::string loadFailure_;
    bool texturesSet_ = false;  // sprite slots and paint entries point into textures_
    std::unique_ptr<uint8_t[]> mask_;
    std::vector<Crater> unpaintedCraters_;
};

}  // namespace shellcast
