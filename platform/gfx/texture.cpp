// Textures of the software device: level storage in the texture's own format, and for the
// formats other than A8R8G8B8 a widened copy of level 0 that the rasterizer samples.

#include "platform/gfx/texture.h"

#include <algorithm>

#include "platform/gfx/pixel_formats.h"

namespace gfx {

namespace {

// 1 << 30 bytes unless setTextureMemoryBudget replaces it.
size_t gBudget = size_t{1} << 30;
// Sum of storageBytes_ over live textures: each constructor adds its own and the destructor takes
// it back, clamped so the sum never wraps below zero.
size_t gInUse = 0;

// Example: width 3 in R5G6B5 is 6 bytes, padded to a pitch of 8; the 4-byte formats need no
// padding.
uint32_t rowPitch(uint32_t width, Format format) {
    // Rows start on 4-byte boundaries, as the platform's surfaces do.
    return (width * bytesPerPixel(format) + 3u) & ~3u;
}

// Never below 1: a side of 64 is 1 from level 6 on.
uint32_t levelSize(uint32_t size, uint32_t level) {
    return std::max(1u, size >> level);
}

}  // namespace

// Unlisted formats such as R8G8B8 give 0, which the Texture constructor replaces with A8R8G8B8.
uint32_t bytesPerPixel(Format format) {
    switch (format) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
            return 4;
        case Format::R5G6B5:
        case Format::A1R5G5B5:
        case Format::A4R4G4B4:
            return 2;
        default:
            return 0;
    }
}

// Counts the halvings of the longer side, plus one: 256x64 runs 256, 128, ..., 2, 1, which is 9
// levels.
uint32_t fullMipChainLength(uint32_t width, uint32_t height) {
    uint32_t n = 1;
    for (uint32_t s = std::max(width, height); s > 1; s >>= 1) ++n;
    return n;
}

void setTextureMemoryBudget(size_t bytes) {
    gBudget = bytes;
}
size_t textureMemoryBudget() {
    return gBudget;
}
size_t textureMemoryInUse() {
    return gInUse;
}

// For sizes of at least 1 and levels within the full chain, this counts what the constructor adds
// to storageBytes_: each level's padded rows, plus a sampling copy at 4 bytes per texel unless
// A8R8G8B8. Example: 3x2 R5G6B5 with one level is 8 * 2 + 3 * 2 * 4 = 40 bytes.
size_t textureStorageBytes(uint32_t width, uint32_t height, uint32_t levels, Format format) {
    if (levels == 0) levels = fullMipChainLength(width, height);
    size_t total = 0;
    for (uint32_t l = 0; l < levels; ++l) {
        total += size_t{rowPitch(levelSize(width, l), format)} * levelSize(height, l);
    }
    if (format != Format::A8R8G8B8) total += size_t{width} * height * 4;
    return total;
}

// Sizes of 0 become 1, and a level count of 0 or past the full chain becomes the full chain. Level
// storage starts zeroed. covered_ and texels_ must exist before refreshTexels(whole()) reads them.
Texture::Texture(uint32_t width, uint32_t height, uint32_t levels, Format format)
    : width_(std::max(1u, width)), height_(std::max(1u, height)), format_(format) {
    if (bytesPerPixel(format_) == 0) format_ = Format::A8R8G8B8;
    const uint32_t full = fullMipChainLength(width_, height_);
    if (levels == 0 || levels > full) levels = full;
    levels_.resize(levels);
    for (uint32_t l = 0; l < levels; ++l) {
        Level& level = levels_[l];
        level.width = levelSize(width_, l);
        level.height = levelSize(height_, l);
        level.pitch = rowPitch(level.width, format_);
        const size_t words = size_t{level.pitch} / 4 * level.height;
        level.words.reset(new uint32_t[words]());
        storageBytes_ += words * 4;
    }
    covered_.reset(new CoveredRun[height_]);
    // A8R8G8B8 is sampled in place: its pitch is width_ * 4, so its rows line up with texels(),
    // and writes made during a lock show at once.
    if (format_ == Format::A8R8G8B8) {
        texels_ = levels_[0].words.get();
    } else {
        const size_t count = size_t{width_} * height_;
        sampleCopy_.reset(new uint32_t[count]);
        storageBytes_ += count * 4;
        texels_ = sampleCopy_.get();
    }
    refreshTexels(whole());
    gInUse += storageBytes_;
}

Texture::~Texture() {
    gInUse -= std::min(gInUse, storageBytes_);
}

uint32_t Texture::addRef() {
    return ++refs_;
}

// Only the local is read after delete this; the destructor is private, so this is the only way a
// texture is destroyed.
uint32_t Texture::release() {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

uint32_t Texture::levelCount() const {
    return static_cast<uint32_t>(levels_.size());
}

Result Texture::getLevelDesc(uint32_t level, SurfaceDesc* desc) const {
    if (desc == nullptr || level >= levels_.size()) return kInvalidCall;
    desc->format = format_;
    desc->width = levels_[level].width;
    desc->height = levels_[level].height;
    return kOk;
}

// Locks are per level: a level that is already locked is refused, while other levels stay
// lockable.
Result Texture::lockRect(uint32_t level, LockedRect* locked) {
    if (locked == nullptr || level >= levels_.size() || levels_[level].locked) {
        return kInvalidCall;
    }
    Level& l = levels_[level];
    l.locked = true;
    locked->pitch = static_cast<int32_t>(l.pitch);
    locked->bits = l.words.get();
    return kOk;
}

Result Texture::unlockRect(uint32_t level) {
    if (level >= levels_.size() || !levels_[level].locked) return kInvalidCall;
    levels_[level].locked = false;
    if (level == 0) refreshTexels(whole());
    return kOk;
}

Result Texture::unlockRect(uint32_t level, const TexelRect& changed) {
    if (level >= levels_.size() || !levels_[level].locked) return kInvalidCall;
    levels_[level].locked = false;
    // The area is clamped to level 0's size; if nothing is left, no refresh happens, so the
    // covered runs and opacity stay as they were.
    const TexelRect area{std::min(changed.x0, width_), std::min(changed.y0, height_),
                         std::min(changed.x1, width_), std::min(changed.y1, height_)};
    if (level == 0 && area.x0 < area.x1 && area.y0 < area.y1) refreshTexels(area);
    return kOk;
}

bool Texture::isLocked(uint32_t level) const {
    return level < levels_.size() && levels_[level].locked;
}

// Source rows step by the byte pitch, which may include padding, and output rows step by the level
// width; dispatch hands the lambda the traits of format_ for unpacking.
void Texture::refreshTexels(const TexelRect& area) {
    if (sampleCopy_) {
        const Level& l = levels_[0];
        const auto* base = reinterpret_cast<const uint8_t*>(l.words.get());
        uint32_t* out = sampleCopy_.get();
        pixel::dispatch(format_, [&](auto traits) {
            using Traits = decltype(traits);
            using Storage = typename Traits::Storage;
            for (uint32_t y = area.y0; y < area.y1; ++y) {
                const auto* row = reinterpret_cast<const Storage*>(base + size_t{l.pitch} * y);
                uint32_t* dst = out + size_t{y} * l.width;
                for (uint32_t x = area.x0; x < area.x1; ++x) dst[x] = Traits::unpack(row[x]);
            }
        });
    }
    refreshCoveredRuns(area.y0, area.y1);
    // A partial refresh can keep opaque_ or clear it but never set it, because texels outside the
    // area were not checked; only a whole refresh can make it true.
    const bool whole = area.x0 == 0 && area.y0 == 0 && area.x1 == width_ && area.y1 == height_;
    // Texels outside the area are as they were.
    opaque_ = (whole || opaque_) && allOpaque(area);
}

bool Texture::allOpaque(const TexelRect& area) const {
    for (uint32_t y = area.y0; y < area.y1; ++y) {
        const uint32_t* row = texels_ + size_t{y} * width_;
        for (uint32_t x = area.x0; x < area.x1; ++x) {
            if (row[x] < 0xFF000000u) return false;
        }
    }
    return true;
}

// Trims texels whose alpha byte is 0 from both ends of each row: alphas 0,0,9,0,7,0 give [2, 5),
// and an all-transparent row gives first == end == width.
void Texture::refreshCoveredRuns(uint32_t y0, uint32_t y1) {
    auto covered = [](uint32_t texel) { return texel >= 0x01000000u; };
    for (uint32_t y = y0; y < y1; ++y) {
        const uint32_t* row = texels_ + size_t{y} * width_;
        uint32_t first = 0, end = width_;
        while (first < end && !covered(row[first])) ++first;
        while (end > first && !covered(row[end - 1])) --end;
        covered_[y] = CoveredRun{first, end};
    }
}

}  // namespace gfx
