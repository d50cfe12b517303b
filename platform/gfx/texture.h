#pragma once
// A texture of the software device: counted references, a chain of mip levels in one of the
// formats 21, 22, 23, 25 and 26, lockable by the CPU.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.h"

namespace gfx {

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

    Format format() const { return format_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    ~Texture();
    // Storage and the sampling tables are the rasterizer's concern (see texture.cpp).
    uint32_t refs_ = 1;
    uint32_t width_, height_;
    Format format_;
};

// Bytes per pixel of a texture format, 0 for formats textures cannot have.
uint32_t bytesPerPixel(Format format);

}  // namespace gfx
