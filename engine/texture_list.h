#pragma once
// The named texture store: turns images (from a file, from the images built into the
// executable, or from a member of an open package) into textures of the graphics device,
// keeps them under their lower-cased names in load order and hands them out by name or
// index. The list owns its textures; what it hands out is borrowed until the list is
// emptied.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/image_loader.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

namespace kzt {

class PackageFile;

// Where an image comes from.
enum class TextureSource : int32_t {
    File = 0,      // a file on disk: directory + name
    Resource = 1,  // an image built into the executable, by name
    Package = 2,   // a member of an open package
};

// One texture of a list: its lower-cased name and the list's reference to it.
struct TextureEntry {
    std::string name;
    gfx::Ref<gfx::Texture> texture;
};

class TextureList {
  public:
    TextureList() = default;
    ~TextureList() = default;  // the entries drop their textures
    TextureList(const TextureList&) = delete;
    TextureList& operator=(const TextureList&) = delete;

    // The device the list creates its textures on (borrowed: it must outlive the list; none
    // until set: loads are refused).
    void setDevice(gfx::Device* device) { device_ = device; }

    // Loads one image into a new texture appended to the list.
    //  name:      file name (File), built-in image name (Resource) or member name (Package)
    //  second:    File: directory written in front of `name` (no separator inserted);
    //             Resource: the name the texture is listed and reported under; else ignored
    //  colourKey: ARGB colour made transparent black, 0 for none
    //  format:    pixel format of the texture
    //  filter:    image filter for scaling and mip levels (gfx::kFilter*, 0 = point)
    //  mipLevels: number of levels, 0 = full chain
    //  package:   the open package (Package only)
    //  maxSide:   the largest width and height accepted, checked in the picture's header
    //             before anything is decoded (never more than gfx::kMaxImageSide)
    // True when loaded; otherwise the reason is logged and the list is unchanged. A name
    // loaded twice is kept twice; find returns the first.
    bool load(const char* name, const char* second, uint32_t colourKey, gfx::Format format,
              uint32_t filter, uint32_t mipLevels, TextureSource source, PackageFile* package,
              uint32_t maxSide = gfx::kMaxImageSide);

    // The first texture whose name equals `name` with A-Z folded; null when none (logged
    // when `logIfMissing`, except on an empty list).
    gfx::Texture* find(const char* name, bool logIfMissing) const;
    // The texture loaded `index`-th (0 first); null when out of range.
    gfx::Texture* getByIndex(uint32_t index) const;
    // Releases every texture and empties the list.
    void releaseAll();

    // Loads every member of the package whose lower-cased name ends in "bmp", "tga" or
    // "jpg"; failures are logged and skipped. False only when the package is not open.
    // Note the order of the last two arguments, the reverse of load's.
    bool loadAllFromPackage(PackageFile* package, uint32_t colourKey, gfx::Format format,
                            uint32_t mipLevels, uint32_t filter);

    uint32_t count() const { return count_; }
    const std::vector<TextureEntry>& entries() const { return entries_; }

  private:
    gfx::Device* device_ = nullptr;
    uint32_t count_ = 0;
    std::vector<TextureEntry> entries_;
};

// Images built into the executable, found by name (A-Z folded) for TextureSource::Resource.
// Returns false when there is no image of that name.
bool findBuiltInImage(const char* name, const uint8_t** data, size_t* size);

}  // namespace kzt
