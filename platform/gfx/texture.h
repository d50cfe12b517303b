#pragma once
// A texture of the software device: counted references, a chain of mip levels in one of the
// formats 21, 22, 23, 25 and 26, lockable by the CPU.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"

namespace gfx {

// A half-open rectangle of texels: x0 <= x < x1, y0 <= y < y1.
struct TexelRect {
    uint32_t x0, y0, x1, y1;
};

// The texels of one row that are not fully transparent lie in [first, end); first == end
// when the whole row is transparent.
struct CoveredRun {
    uint32_t first, end;
};

class Texture {
  public:
    // Created with one reference; use Device::createTexture or the image loaders.
    Texture(uint32_t width, uint32_t height, uint32_t levels, Format format);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    uint32_t addRef();
    // Drops a reference; the texture deletes itself when the last one goes.
    uint32_t release();

    uint32_t levelCount() const;
    Result getLevelDesc(uint32_t level, SurfaceDesc* desc) const;
    // Locks a whole level for reading and writing (no sub-rectangle, no flags).
    Result lockRect(uint32_t level, LockedRect* locked);
    Result unlockRect(uint32_t level);
    // Unlocks a level of which only the texels within `changed` were written: only those are
    // refreshed for sampling (level 0), so small changes cost little.
    Result unlockRect(uint32_t level, const TexelRect& changed);

    Format format() const { return format_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // What the rasterizer samples: level 0 as A8R8G8B8 texels, width() texels per row. For
    // the other formats this is a copy refreshed on every unlock of level 0 (through a
    // per-format lookup), so a draw sees what was written before the last unlock.
    const uint32_t* texels() const { return texels_; }
    // Per row of texels(), the run that is not fully transparent, as of the last unlock.
    const CoveredRun* coveredRuns() const { return covered_.get(); }
    // Whether every texel of texels() is fully opaque, as of the last unlock.
    bool isOpaque() const { return opaque_; }
    bool isLocked(uint32_t level) const;

  private:
    ~Texture();
    // Refreshes the sampled texels, the covered runs and the opacity for the texels of `area`.
    void refreshTexels(const TexelRect& area);
    void refreshCoveredRuns(uint32_t y0, uint32_t y1);
    bool allOpaque(const TexelRect& area) const;
    TexelRect whole() const { return TexelRect{0, 0, width_, height_}; }

    struct Level {
        uint32_t width, height, pitch;  // pitch in bytes
        std::unique_ptr<uint32_t[]> words;
        bool locked = false;
    };

    uint32_t refs_ = 1;
    uint32_t width_, height_;
    Format format_;
    std::vector<Level> levels_;
    std::unique_ptr<uint32_t[]> sampleCopy_;  // level 0 widened to A8R8G8B8, unless format 21
    std::unique_ptr<CoveredRun[]> covered_;   // one per row of level 0
    bool opaque_ = false;
    const uint32_t* texels_ = nullptr;
    size_t storageBytes_ = 0;
};

// Bytes per pixel of a texture format, 0 for formats textures cannot have.
uint32_t bytesPerPixel(Format format);

// Number of levels of a full mip chain down to 1x1.
uint32_t fullMipChainLength(uint32_t width, uint32_t height);

// Texture memory: creation answers kOutOfVideoMemory when a texture would take the bytes in
// use past the budget (default 1 GiB). Tests lower it to see the failure.
void setTextureMemoryBudget(size_t bytes);
size_t textureMemoryBudget();
size_t textureMemoryInUse();
// Bytes a texture of this size, level count and format would take.
size_t textureStorageBytes(uint32_t width, uint32_t height, uint32_t levels, Format format);

}  // namespace gfx
