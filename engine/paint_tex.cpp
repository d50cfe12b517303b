/*
 * Paints into textures held in a fixed-size table of entries. createList sizes the table and
 * records the device, setTexture or createTexture fills an entry, lock maps one entry's top level
 * for writing, and the drawing calls write into the mapped bits until unlock hands the changed
 * rectangle back to the texture. Only one entry is locked at a time; current_ names it and stays
 * set after unlock, and the colour packers read its format from there. Each drawing call first
 * packs its colour for that format and does nothing unless an entry with a 16- or 32-bit format is
 * locked. Shapes are clipped to the entry's width and height, either before fillRow or pixel by
 * pixel in plot.
 */
#include "engine/paint_tex.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "engine/debug_log.h"
#include "engine/disc.h"

namespace kzt {

namespace {

constexpr LogWriter log;

// Bytes per pixel of the formats that are painted; 0 for the others.
int32_t paintedBytes(gfx::Format format) {
    // The byte count picks the store width in fillRow and the packer in packCurrent; 0 makes every
    // drawing call refuse the entry.
    switch (format) {
        case gfx::Format::A8R8G8B8:
            return 4;
        case gfx::Format::R5G6B5:
        case gfx::Format::A1R5G5B5:
        case gfx::Format::A4R4G4B4:
            return 2;
        default:
            return 0;
    }
}

// True when the square around the circle lies wholly outside the entry.
bool circleMisses(const PaintTexEntry& e, int32_t cx, int32_t cy, int32_t radius) {
    // llabs lets a negative radius act as its size, and 64 bits keep cx - rr and cx + rr from
    // overflowing.
    const int64_t rr = std::llabs(int64_t{radius});
    // Example: on a 100-wide entry, cx = -10 with radius 5 gives cx + rr = -5 < 0, so the circle
    // is skipped.
    return cx - rr > e.width || cy - rr > e.height || cx + rr < 0 || cy + rr < 0;
}

// Orders the corners so that x0 <= x1 and y0 <= y1; false when the rectangle between them lies
// wholly outside the entry.
bool orderCornersAndCheckOverlap(const PaintTexEntry& e, int32_t& x0, int32_t& y0, int32_t& x1,
                                 int32_t& y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Both corners are inclusive here; a corner equal to width or height still counts as
    // overlapping.
    return !(x0 > e.width || x1 < 0 || y0 > e.height || y1 < 0);
}

// Bresenham's walk: `major` moves by `majorStep` on each of `majorLength` steps, `minor` by
// `minorStep` whenever the accumulated error reaches a whole pixel; visit() after every step.
template <class Visit>
void walkLine(int64_t& major, int64_t& minor, int64_t majorStep, int64_t minorStep,
              int64_t majorLength, int64_t minorLength, Visit&& visit) {
    // Starting the error at half the major length moves the minor axis at the midpoint of each run
    // rather than at its end.
    int64_t err = majorLength / 2;
    for (int64_t n = 0; n < majorLength; ++n) {
        err += minorLength;
        if (err >= majorLength) {
            err -= majorLength;
            minor += minorStep;
        }
        major += majorStep;
        visit();
    }
}

}  // namespace

PaintTex::~PaintTex() {
    releaseEntries();
}

void PaintTex::releaseEntries() {
    // Unlocking first lets a pending lock reach its texture before the entries are destroyed.
    unlock();
    entries_.reset();
    count_ = 0;
    current_ = 0;
}

bool PaintTex::createList(int32_t n, gfx::Device* device) {
    // A negative n gives no table and fails; n = 0 gives an empty table. The new table is built
    // before the old one is released, so a failed allocation keeps the old list.
    PaintTexEntry* table =
        n >= 0 ? new (std::nothrow) PaintTexEntry[static_cast<size_t>(n)]{} : nullptr;
    if (table == nullptr) {
        log.Warning("Erro ao criar lista de textura para pintura.");
        return false;
    }
    releaseEntries();
    for (int32_t i = 0; i < n; ++i) table[i] = PaintTexEntry{{}, gfx::Format::Unknown, 0, 0};
    entries_.reset(table);
    count_ = n;
    device_ = device;
    return true;
}

bool PaintTex::setTexture(int32_t index, gfx::Texture* texture) {
    if (device_ == nullptr || !validIndex(index)) {
        log.Warning("Tentativa de setar textura sem setar direct3d device ou em index inválido.");
        return false;
    }
    PaintTexEntry& e = entries_[static_cast<size_t>(index)];
    gfx::SurfaceDesc desc{};
    // A null texture is allowed: the entry's texture is cleared while its format, width and height
    // stay as they were.
    if (texture != nullptr && !gfx::succeeded(texture->getLevelDesc(0, &desc))) {
        log.Warning("Erro ao setar textura para PaintTex.");
        return false;
    }
    // Unlocking before the texture is replaced sends the pending unlockRect to the texture that
    // was locked.
    if (isLocked() && current_ == index) unlock();
    e.texture = gfx::Ref<gfx::Texture>::share(texture);
    if (texture != nullptr) {
        e.format = desc.format;
        e.width = static_cast<int32_t>(desc.width);
        e.height = static_cast<int32_t>(desc.height);
    }
    return true;
}

bool PaintTex::createTexture(int32_t index, int32_t width, int32_t height, gfx::Format format,
                             uint32_t mipLevels) {
    if (device_ == nullptr || !validIndex(index)) {
        log.Warning("Tentativa de criar textura sem setar direct3d device ou em index inválido.");
        return false;
    }
    gfx::Ref<gfx::Texture> texture;
    gfx::SurfaceDesc desc{};
    // Width or height at or below 0 skips the device call and fails as a creation error.
    const bool created = width > 0 && height > 0 &&
                         gfx::succeeded(device_->createTexture(
                             static_cast<uint32_t>(width), static_cast<uint32_t>(height), mipLevels,
                             0, format, gfx::Pool::Managed, texture.put())) &&
                         texture && gfx::succeeded(texture->getLevelDesc(0, &desc));
    if (!created) {
        log.Warning("Erro ao criar textura %d,%d.", width, height);
        return false;
    }
    if (isLocked() && current_ == index) unlock();
    PaintTexEntry& e = entries_[static_cast<size_t>(index)];
    e.texture = std::move(texture);
    e.format = desc.format;
    // The requested size, but never more than the texture holds.
    e.width = std::min(width, static_cast<int32_t>(desc.width));
    e.height = std::min(height, static_cast<int32_t>(desc.height));
    log.Write("Textura %d,%d criada com sucesso.", width, height);
    return true;
}

bool PaintTex::lock(int32_t index) {
    if (device_ == nullptr || !validIndex(index)) return false;
    PaintTexEntry& e = entries_[static_cast<size_t>(index)];
    if (!e.texture) return false;
    gfx::LockedRect locked{};
    // The new lockRect comes first, so when it fails any earlier lock stays in place.
    if (!gfx::succeeded(e.texture->lockRect(0, &locked)) || locked.bits == nullptr) return false;
    // One lock at a time: a lock still held on another entry ends here.
    unlock();
    current_ = index;
    pitch_ = locked.pitch;
    bits_ = static_cast<uint8_t*>(locked.bits);
    // Each lock starts a fresh changed rectangle, so unlock reports only what was painted under
    // it.
    changed_ = gfx::TexelRect{UINT32_MAX, UINT32_MAX, 0, 0};
    return true;
}

void PaintTex::unlock() {
    if (bits_ == nullptr) return;
    PaintTexEntry& e = entries_[static_cast<size_t>(current_)];
    // Only the area marked by markChanged is reported back to the texture.
    if (e.texture) e.texture->unlockRect(0, changed_);
    bits_ = nullptr;
    pitch_ = 0;
}

uint16_t PaintTex::packColor16(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const {
    // The format comes from current_, which stays set after unlock, so packing does not need a
    // lock.
    if (!validIndex(current_)) return 0;
    switch (entries_[static_cast<size_t>(current_)].format) {
        case gfx::Format::R5G6B5:
            // Example: r 255, g 128, b 64 gives 0xF800 | 0x0400 | 0x0008 = 0xFC08.
            return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
        case gfx::Format::A1R5G5B5:
            // Alpha keeps only its top bit in bit 15; red, green and blue keep their top five bits
            // at bits 10, 5 and 0.
            return static_cast<uint16_t>((a & 0x80) << 8 | (r & 0xF8) << 7 | (g & 0xF8) << 2 |
                                         b >> 3);
        case gfx::Format::A4R4G4B4:
            // Each channel keeps its top four bits: alpha at bit 12, red 8, green 4, blue 0.
            return static_cast<uint16_t>((a & 0xF0) << 8 | (r & 0xF0) << 4 | (g & 0xF0) | b >> 4);
        default:
            return 0;
    }
}

uint32_t PaintTex::packColor32(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const {
    if (!validIndex(current_) ||
        entries_[static_cast<size_t>(current_)].format != gfx::Format::A8R8G8B8)
        return 0;
    // Example: a 255, r 16, g 32, b 48 gives 0xFF102030.
    return uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

bool PaintTex::packCurrent(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t* packed) const {
    // packed is written only when this returns true.
    if (!isLocked()) return false;
    switch (paintedBytes(entries_[static_cast<size_t>(current_)].format)) {
        case 2:
            *packed = packColor16(r, g, b, a);
            return true;
        case 4:
            *packed = packColor32(r, g, b, a);
            return true;
        default:
            return false;
    }
}

void PaintTex::putPixel16(int32_t x, int32_t y, uint16_t value) {
    if (!isLocked()) return;
    const PaintTexEntry& e = entries_[static_cast<size_t>(current_)];
    if (paintedBytes(e.format) != 2 || x < 0 || y < 0 || x >= e.width || y >= e.height) return;
    // pitch_ is in bytes, so the row is found in bytes before the pointer is taken as 16-bit
    // pixels.
    reinterpret_cast<uint16_t*>(bits_ + static_cast<ptrdiff_t>(pitch_) * y)[x] = value;
    markChanged(y, x, x);
}

void PaintTex::putPixel32(int32_t x, int32_t y, uint32_t value) {
    if (!isLocked()) return;
    const PaintTexEntry& e = entries_[static_cast<size_t>(current_)];
    if (paintedBytes(e.format) != 4 || x < 0 || y < 0 || x >= e.width || y >= e.height) return;
    reinterpret_cast<uint32_t*>(bits_ + static_cast<ptrdiff_t>(pitch_) * y)[x] = value;
    markChanged(y, x, x);
}

void PaintTex::markChanged(int32_t y, int32_t x0, int32_t x1) {
    // The right and bottom edges are exclusive: painting pixel (3, 5) alone reports x 3 to 4 and y
    // 5 to 6.
    changed_.x0 = std::min(changed_.x0, static_cast<uint32_t>(x0));
    changed_.x1 = std::max(changed_.x1, static_cast<uint32_t>(x1) + 1);
    changed_.y0 = std::min(changed_.y0, static_cast<uint32_t>(y));
    changed_.y1 = std::max(changed_.y1, static_cast<uint32_t>(y) + 1);
}

void PaintTex::fillRow(int32_t y, int32_t x0, int32_t x1, uint32_t packed) {
    // No clipping here: callers pass a row inside the entry and columns x0 to x1 inclusive.
    markChanged(y, x0, x1);
    uint8_t* row = bits_ + static_cast<ptrdiff_t>(pitch_) * y;
    if (paintedBytes(entries_[static_cast<size_t>(current_)].format) == 2) {
        uint16_t* p = reinterpret_cast<uint16_t*>(row);
        // x1 is inclusive, so the fill runs to p + x1 + 1.
        std::fill(p + x0, p + x1 + 1, static_cast<uint16_t>(packed));
    } else {
        uint32_t* p = reinterpret_cast<uint32_t*>(row);
        std::fill(p + x0, p + x1 + 1, packed);
    }
}

void PaintTex::plot(int64_t x, int64_t y, uint32_t packed) {
    const PaintTexEntry& e = entries_[static_cast<size_t>(current_)];
    // Coordinates arrive in 64 bits from the line and circle walks and are clipped here before
    // being narrowed.
    if (x < 0 || y < 0 || x >= e.width || y >= e.height) return;
    fillRow(static_cast<int32_t>(y), static_cast<int32_t>(x), static_cast<int32_t>(x), packed);
}

void PaintTex::fillCircle(int32_t cx, int32_t cy, int32_t radius, uint8_t r, uint8_t g, uint8_t b,
                          uint8_t a) {
    uint32_t packed = 0;
    if (!packCurrent(r, g, b, a, &packed)) return;
    const PaintTexEntry& e = entries_[static_cast<size_t>(current_)];
    if (circleMisses(e, cx, cy, radius)) return;
    // Each row span reported for the entry's size is filled in one fillRow call.
    forEachDiscSpanClipped(cx, cy, radius, e.width, e.height,
                           [&](int32_t y, int32_t x0, int32_t x1) { fillRow(y, x0, x1, packed); });
}

void PaintTex::drawCircle(int32_t cx, int32_t cy, int32_t radius, uint8_t r, uint8_t g, uint8_t b,
                          uint8_t a) {
    uint32_t packed = 0;
    if (!packCurrent(r, g, b, a, &packed)) return;
    const PaintTexEntry& e = entries_[static_cast<size_t>(current_)];
    if (circleMisses(e, cx, cy, radius)) return;
    // Every point is passed through plot, which drops those outside the entry.
    forEachCirclePoint(cx, cy, radius, [&](int64_t x, int64_t y) { plot(x, y, packed); });
}

void PaintTex::fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t r, uint8_t g,
                        uint8_t b, uint8_t a) {
    uint32_t packed = 0;
    if (!packCurrent(r, g, b, a, &packed)) return;
    const PaintTexEntry& e = entries_[static_cast<size_t>(current_)];
    if (!orderCornersAndCheckOverlap(e, x0, y0, x1, y1)) return;
    // Clamping to width and height, with x1 and y1 used as exclusive ends. Example: (-5, 2) to (3,
    // 4) on a 10x10 entry fills columns 0 to 2 on rows 2 and 3.
    x0 = std::clamp(x0, 0, e.width);
    x1 = std::clamp(x1, 0, e.width);
    y0 = std::clamp(y0, 0, e.height);
    y1 = std::clamp(y1, 0, e.height);
    // A rectangle with no width after clamping paints nothing.
    if (x0 >= x1) return;
    for (int32_t y = y0; y < y1; ++y) fillRow(y, x0, x1 - 1, packed);
}

void PaintTex::drawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t r, uint8_t g,
                        uint8_t b, uint8_t a) {
    uint32_t packed = 0;
    if (!packCurrent(r, g, b, a, &packed)) return;
    const PaintTexEntry& e = entries_[static_cast<size_t>(current_)];
    if (!orderCornersAndCheckOverlap(e, x0, y0, x1, y1)) return;
    // xb and yb are exclusive ends; the overlap check already makes x1 and y1 at least 0, so only
    // their upper bound is tested below.
    const int32_t xa = std::max(x0, 0), xb = std::min(x1, e.width);
    const int32_t ya = std::max(y0, 0), yb = std::min(y1, e.height);
    if (xa < xb) {
        if (y0 >= 0 && y0 < e.height) fillRow(y0, xa, xb - 1, packed);
        if (y1 < e.height) fillRow(y1, xa, xb - 1, packed);
    }
    for (int32_t y = ya; y < yb; ++y) {
        if (x0 >= 0 && x0 < e.width) plot(x0, y, packed);
        if (x1 < e.width) plot(x1, y, packed);
    }
}

void PaintTex::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t r, uint8_t g,
                        uint8_t b, uint8_t a) {
    uint32_t packed = 0;
    if (!packCurrent(r, g, b, a, &packed)) return;
    const PaintTexEntry& e = entries_[static_cast<size_t>(current_)];
    // Only a line whose endpoints both lie past the same edge is rejected here; any other is
    // walked in full and clipped pixel by pixel.
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 > e.width && x1 > e.width) ||
        (y0 > e.height && y1 > e.height))
        return;
    // 64-bit: the difference of two 32-bit coordinates may not fit 32 bits.
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    // Each step is -1, 0 or 1 per axis.
    const int64_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    int64_t x = x0, y = y0;
    // The start is plotted here and walkLine plots one point per step. Example: (0,0) to (5,2)
    // plots (0,0), (1,0), (2,1), (3,1), (4,2) and (5,2).
    plot(x, y, packed);
    // The longer axis moves every step; `x` and `y` are updated through the references.
    if (ax >= ay)
        walkLine(x, y, sx, sy, ax, ay, [&] { plot(x, y, packed); });
    else
        walkLine(y, x, sy, sx, ay, ax, [&] { plot(x, y, packed); });
}

}  // namespace kzt
