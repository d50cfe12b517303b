#pragma once
// Paintable textures: a table of textures whose pixels the CPU changes while the game runs
// (the map's terrain tiles, into which craters are painted). Works on one entry at a time,
// in that entry's own pixels ((0, 0) is the top-left texel), in the formats 21 A8R8G8B8,
// 23 R5G6B5, 25 A1R5G5B5 and 26 A4R4G4B4; other formats are not painted.
//
// Painting: lock(index); any pixel operations (all act on that entry); unlock(). Every pixel
// is checked against the entry's size, so nothing is written outside the texture; pixel
// operations outside a lock do nothing.

#include <cstdint>
#include <memory>

#include "platform/gfx/device.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

namespace kzt {

struct PaintTexEntry {
    gfx::Ref<gfx::Texture> texture;  // null when none is set
    gfx::Format format;              // of level 0
    int32_t width, height;           // in pixels
};

class PaintTex {
  public:
    PaintTex() = default;
    // Unlocks a held lock and releases every texture still set.
    ~PaintTex();
    PaintTex(const PaintTex&) = delete;
    PaintTex& operator=(const PaintTex&) = delete;

    // Allocates `n` empty entries, replacing (and releasing) any earlier table, and takes the
    // device the table's textures are created and locked with (borrowed: it must outlive the
    // table). Without a device (null) the
    // entries cannot be set, created or locked.
    bool createList(int32_t n, gfx::Device* device);
    // Sets entry `index` to `texture` (the entry takes its own reference and releases the one
    // it held) and reads format and size from its level 0. Null clears the entry.
    bool setTexture(int32_t index, gfx::Texture* texture);
    // Creates a blank lockable texture into entry `index`.
    bool createTexture(int32_t index, int32_t width, int32_t height, gfx::Format format,
                       uint32_t mipLevels);
    // Locks level 0 of entry `index` and makes it current. False, silently and with nothing
    // changed, without device, for a bad index, an empty entry or a refused lock.
    bool lock(int32_t index);
    // Unlocks the current entry.
    void unlock();

    // Colour of (r, g, b, a) in the current entry's 16-bit format (23, 25, 26), else 0.
    // Channels are cut to their top bits.
    uint16_t packColor16(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const;
    // Colour in format 21 when that is the current entry's format, else 0.
    uint32_t packColor32(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const;
    void putPixel16(int32_t x, int32_t y, uint16_t value);
    void putPixel32(int32_t x, int32_t y, uint32_t value);

    // The disc of the shared rasteriser (engine/disc.h) centred on (cx, cy).
    void fillCircle(int32_t cx, int32_t cy, int32_t radius, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t a);
    // The outline of that disc: the outermost point of every octant step, mirrored.
    void drawCircle(int32_t cx, int32_t cy, int32_t radius, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t a);
    // The half-open rectangle between the corners (in any order).
    void fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t r, uint8_t g, uint8_t b,
                  uint8_t a);
    // Its outline: rows y0 and y1 and columns x0 and x1 up to, not including, x1 and y1.
    void drawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t r, uint8_t g, uint8_t b,
                  uint8_t a);
    // A line from (x0, y0) to (x1, y1), both ends included.
    void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t r, uint8_t g, uint8_t b,
                  uint8_t a);

    int32_t count() const { return count_; }
    int32_t current() const { return current_; }
    bool isLocked() const { return bits_ != nullptr; }
    // Entry `index` (must be in range).
    const PaintTexEntry& entry(int32_t index) const { return entries_[static_cast<size_t>(index)]; }

  private:
    bool validIndex(int32_t index) const { return index >= 0 && index < count_; }
    void releaseEntries();
    // Fills row y from x0 to x1 inclusive (already clipped) in the packed colour.
    void fillRow(int32_t y, int32_t x0, int32_t x1, uint32_t packed);
    void plot(int64_t x, int64_t y, uint32_t packed);
    // Widens the rectangle of texels written since the lock by row y, x0 to x1 inclusive.
    void markChanged(int32_t y, int32_t x0, int32_t x1);
    // Packs (r, g, b, a) for the current entry; false when its format is not painted.
    bool packCurrent(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t* packed) const;

    gfx::Device* device_ = nullptr;
    std::unique_ptr<PaintTexEntry[]> entries_;
    int32_t count_ = 0;
    int32_t current_ = 0;
    int32_t pitch_ = 0;
    uint8_t* bits_ = nullptr;   // first pixel of the locked level, null while not locked
    gfx::TexelRect changed_{};  // written since the lock; only these are refreshed at unlock
};

}  // namespace kzt
