#pragma once
// The sprite batch (the "classe de sprites" of the log): numbered slots, each a texture cut
// into a grid of equal cells, and a draw that puts one cell on the screen as a textured,
// coloured quad, at once, optionally mirrored, rotated about a pivot, tinted and made
// translucent. Also a world-space billboard mode.
//
// Screen positions are whole pixels with the origin at the top-left, y downwards; the batch
// turns them into world coordinates whose y grows upwards from the screen's bottom edge,
// for the orthographic camera of 2-D drawing.

#include <cstdint>
#include <memory>

#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

namespace kzt {

// The vertex of every quad: format gfx::kFvfXyzDiffuseTex1 (0x142), 24 bytes.
struct SpriteVertex {
    float x, y, z;
    uint32_t colour;  // ARGB
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 24, "the device reads vertices 24 bytes apart");

// Mirroring of a draw. 1 draws like 0; values below 0 count as 0, above 4 as 4.
enum FlipMode : int32_t {
    FlipNone = 0,
    FlipLeftRight = 2,
    FlipTopBottom = 3,
    FlipBoth = 4,  // half a turn
};

// The vertex colour of a draw: `colour`, except that 0xFFFFFFFF means white with the low
// 8 bits of `alpha` as its alpha.
uint32_t spriteVertexColour(uint32_t colour, int32_t alpha);

// Fills a quad of `width` x `height` with its lower-left corner at the origin (V0 lower-left,
// V1 upper-left, V2 lower-right, V3 upper-right; z = 0), the colour of spriteVertexColour,
// and the texture coordinates of cell `frame` of a grid `columns` cells wide whose cells span
// `columnStep` x `rowStep` of the texture (numbered row by row from the top-left), mirrored by
// `flip`. u lies in 1..2: the device wraps it. `columns` must not be 0.
void fillSpriteQuad(SpriteVertex quad[4], float width, float height, int32_t columns,
                    float columnStep, float rowStep, int32_t frame, int32_t flip, uint32_t colour,
                    int32_t alpha);

// One slot of a batch.
struct Sprite {
    gfx::Texture* texture;  // borrowed; null draws an untextured quad in the vertex colour
    int32_t frameWidth, frameHeight;  // one cell, and the quad's size on the screen
    float halfWidth, halfHeight;      // billboard mode: half the quad's size
    int32_t columns, rows;            // cells across and down the texture
    int32_t billboardColumns, billboardRows;
    float columnStep;  // 1 / columns
    float billboardColumnStep;
    float rowStep;  // 1 / rows
    float billboardRowStep;
};

class SpriteBatch {
  public:
    SpriteBatch() = default;
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Takes the device the batch draws on (borrowed: it must outlive the batch) and the size
    // of its screen in pixels, and allocates the quad the draws fill. A null device is refused
    // (logged) and leaves the batch as it was: a batch never given a device draws nothing.
    void createVertexBuffer(gfx::Device* device, int32_t screenWidth, int32_t screenHeight);
    // Allocates `count` empty slots (no texture, 0 x 0 grid), replacing any earlier ones.
    bool createSprites(int32_t count);
    // Points slot `index` at `texture` with a `columns` x `rows` grid. frameWidth 0 takes
    // the cell size from the texture's size (frameHeight is then ignored); a null texture
    // keeps the slot's frame size. A 0 grid is refused.
    bool setSprite(int32_t index, gfx::Texture* texture, uint32_t columns, uint32_t rows,
                   int32_t frameWidth, int32_t frameHeight);
    bool setTexture(int32_t index, gfx::Texture* texture);
    bool setFrameSize(int32_t index, int32_t width, int32_t height);

    // Draws cell `frame` of slot `index`. (x, y): screen pixel of the quad's top-left corner,
    // or with `atPivot` of the pivot. pivotX, pivotY: the pivot as fractions of the cell,
    // from its top-left corner. rotation: radians, counter-clockwise on the screen. colour:
    // ARGB of the four corners (0xFFFFFFFF: white with `alpha`). False when nothing was
    // submitted: no quad, a bad slot, a slot without grid, or off the screen.
    bool draw(int32_t index, int32_t x, int32_t y, int32_t frame, int32_t flip, uint32_t colour,
              float rotation, int32_t alpha, float pivotX, float pivotY, bool atPivot);

    // Billboard mode: quads centred on a world point, turned to face the view direction.
    bool setBillboardSprite(int32_t index, gfx::Texture* texture, float width, float height,
                            uint32_t columns, uint32_t rows);
    bool setBillboardSize(int32_t index, float width, float height);
    void setViewDirection(float x, float y, float z);
    // Builds the facing matrix from the view direction and selects the vertex format; call
    // before drawBillboard.
    void orientBillboards(bool withPitch);
    bool drawBillboard(int32_t index, float x, float y, float z, int32_t frame, int32_t flip,
                       uint32_t colour, float rotation, int32_t alpha);

    int32_t spriteCount() const { return spriteCount_; }
    // Slot `index` (must be in range).
    const Sprite& sprite(int32_t index) const { return sprites_[static_cast<size_t>(index)]; }
    // The quad of the last draw; null before createVertexBuffer.
    const SpriteVertex* vertices() const { return vertices_.get(); }
    // The world matrix of the last draw.
    const gfx::Matrix& worldMatrix() const { return worldMatrix_; }

  private:
    bool validIndex(int32_t index) const { return index >= 0 && index < spriteCount_; }
    // False, with a warning, for a bad slot index or a grid with no column or no row.
    bool acceptsSlotAndGrid(int32_t index, uint32_t columns, uint32_t rows) const;

    gfx::Device* device_ = nullptr;
    int32_t screenWidth_ = 0, screenHeight_ = 0;
    std::unique_ptr<Sprite[]> sprites_;
    int32_t spriteCount_ = 0;
    gfx::Matrix billboardMatrix_{};
    gfx::Matrix scratchMatrix_{};
    gfx::Matrix worldMatrix_{};
    std::unique_ptr<SpriteVertex[]> vertices_;
    gfx::Vector3 viewDirection_{};
};

}  // namespace kzt
