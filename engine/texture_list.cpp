/*
 * Builds graphics-device textures from three sources and keeps them as named entries in load
 * order. load resolves the source (a file path made from directory plus name, a built-in image
 * found by findBuiltInImage, or a package member read into a heap buffer), checks the picture's
 * header against the side bound through withinBound, creates the texture and appends it under its
 * folded name; each failure is logged and leaves the list unchanged. find and getByIndex only read
 * the entries, releaseAll drops them, and loadAllFromPackage feeds each picture member of a
 * package through load. setDevice must come before any load.
 */
#include "engine/texture_list.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/debug_log.h"
#include "engine/package_file.h"
#include "platform/files/paths.h"

namespace kzt {

namespace {

constexpr LogWriter log;

// Texture names match as package member names do; null is the empty name.
std::string lookupKey(const char* name) {
    // load folds its keys with foldName as well, so stored and looked-up names compare the same
    // way; a null name becomes the empty key, which find never matches.
    return foldName(name != nullptr ? name : "");
}

// The images built into the executable: an 8 x 8 checker of white and grey squares of 2 x 2
// pixels, as an uncompressed 32-bit TGA with its origin at the top-left.
constexpr size_t kCheckerSide = 8;
// 18 header bytes followed by 4 bytes per pixel: 18 + 8 * 8 * 4 = 274 bytes.
constexpr size_t kCheckerBytes = 18 + kCheckerSide * kCheckerSide * 4;

// Evaluated at compile time into kChecker, so the built-in picture needs no work at start-up.
constexpr std::array<uint8_t, kCheckerBytes> makeChecker() {
    std::array<uint8_t, kCheckerBytes> tga{};
    tga[2] = 2;  // uncompressed true colour
    tga[12] = kCheckerSide;
    tga[14] = kCheckerSide;
    tga[16] = 32;    // bits per pixel
    tga[17] = 0x28;  // 8 alpha bits, rows from the top
    size_t at = 18;
    for (size_t y = 0; y < kCheckerSide; ++y) {
        for (size_t x = 0; x < kCheckerSide; ++x) {
            // Halving x and y makes each square 2 pixels wide: pixels (0..1, 0..1) give (0 + 0) %
            // 2 = 0 and so 0xFF, while pixel (2, 0) gives (1 + 0) % 2 = 1 and so 0x80.
            const uint8_t grey = ((x / 2 + y / 2) % 2 == 0) ? 0xFF : 0x80;
            tga[at++] = grey;  // blue, green, red, alpha
            tga[at++] = grey;
            tga[at++] = grey;
            tga[at++] = 0xFF;
        }
    }
    return tga;
}

constexpr std::array<uint8_t, kCheckerBytes> kChecker = makeChecker();

struct BuiltInImage {
    const char* name;  // lower case
    const uint8_t* data;
    size_t size;
};

// Names are compared with the folded lookup key, so an entry written with capitals here could
// never be found.
constexpr BuiltInImage kBuiltInImages[] = {
    {"xadrez", kChecker.data(), kChecker.size()},
};

bool endsWith(const std::string& text, const char* tail) {
    // The size test comes first so that a tail longer than the text returns false instead of
    // reaching compare with a wrapped start position.
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// False, with the reason logged, when the picture's header declares a side above `maxSide`
// (or above what the loader decodes at all): such a picture is refused before it is decoded.
bool withinBound(const gfx::ImageInfo& header, uint32_t maxSide, const std::string& name) {
    // A caller's maxSide above the loader's own limit is lowered to it; with maxSide 512, a 1024 x
    // 256 picture gives bound 512 and is refused.
    const uint32_t bound = std::min(maxSide, gfx::kMaxImageSide);
    if (header.width <= bound && header.height <= bound) return true;
    log.Warning("Imagem %s de %ux%u pixels excede o limite de %u pixels por lado.", name.c_str(),
                header.width, header.height, bound);
    return false;
}

// Creates the texture from picture bytes in memory whose header is within the bound.
gfx::Result createWithinBound(gfx::Device* device, const uint8_t* data, size_t size,
                              uint32_t mipLevels, gfx::Format format, uint32_t filter,
                              uint32_t colourKey, uint32_t maxSide, const std::string& name,
                              gfx::Texture** texture) {
    gfx::ImageInfo header{};
    // The bound is enforced only when the header can be read; a header that cannot be read is left
    // to createTextureFromMemoryEx to accept or reject.
    if (gfx::succeeded(gfx::getImageInfoFromMemory(data, size, &header)) &&
        !withinBound(header, maxSide, name)) {
        // kInvalidData falls into load's generic error branch, so a refused picture is logged
        // twice: the bound warning here and the load failure there.
        return gfx::kInvalidData;
    }
    return gfx::createTextureFromMemoryEx(device, data, size, mipLevels, 0, format,
                                          gfx::Pool::Managed, filter, filter, colourKey, nullptr,
                                          texture);
}

}  // namespace

bool findBuiltInImage(const char* name, const uint8_t** data, size_t* size) {
    const std::string key = lookupKey(name);
    for (const BuiltInImage& image : kBuiltInImages) {
        // The images are scanned in order and the first equal name wins; data and size are written
        // only on a match.
        if (key == image.name) {
            *data = image.data;
            *size = image.size;
            return true;
        }
    }
    return false;
}

bool TextureList::load(const char* name, const char* second, uint32_t colourKey, gfx::Format format,
                       uint32_t filter, uint32_t mipLevels, TextureSource source,
                       PackageFile* package, uint32_t maxSide) {
    // Checked before anything else, because without a device no texture can be created.
    if (device_ == nullptr) {
        log.Warning("Tentativa de carregar textura sem setar direct3d device.");
        return false;
    }
    // Null names become empty strings so that building the path and the message below never reads
    // a null pointer.
    if (name == nullptr) name = "";
    if (second == nullptr) second = "";
    // mipLevels 0 already asks the loader for a full chain.
    if (filter == 0) filter = gfx::kFilterPoint;

    // For Resource the texture is listed under `second`, not under the built-in image's name, so
    // one built-in picture can be listed under several names; the other sources list it under
    // `name`.
    const std::string messageName = source == TextureSource::Resource ? second : name;
    const std::string key = foldName(messageName);

    gfx::Ref<gfx::Texture> texture;
    gfx::Result result = gfx::kFail;
    switch (source) {
        case TextureSource::File: {
            // No separator is inserted: directory "data/" and name "a.tga" give "data/a.tga", but
            // "data" gives "dataa.tga".
            const std::string path = std::string(second) + name;
            // The file is opened and closed only to tell a missing file apart from other failures,
            // which gets its own message.
            std::FILE* probe = platform::openFile(path, "rb");
            if (probe == nullptr) {
                log.Warning("Arquivo %s não existe.", path.c_str());
                return false;
            }
            std::fclose(probe);
            gfx::ImageInfo header{};
            if (gfx::succeeded(gfx::getImageInfoFromFile(path, &header)) &&
                !withinBound(header, maxSide, messageName)) {
                result = gfx::kInvalidData;
                break;
            }
            result = gfx::createTextureFromFileEx(device_, path, mipLevels, 0, format,
                                                  gfx::Pool::Managed, filter, filter, colourKey,
                                                  nullptr, texture.put());
            break;
        }
        case TextureSource::Resource: {
            const uint8_t* data = nullptr;
            size_t size = 0;
            // An unknown built-in name leaves result at kFail, which is logged below as an
            // unexpected error.
            if (findBuiltInImage(name, &data, &size))
                result = createWithinBound(device_, data, size, mipLevels, format, filter,
                                           colourKey, maxSide, messageName, texture.put());
            break;
        }
        case TextureSource::Package: {
            // Without a package, result stays kFail and is logged as an unexpected error, not as a
            // missing member.
            if (package == nullptr) break;
            const int32_t index = package->findIndex(name, true);
            // A missing member has been reported by the package reader.
            if (index < 0) return false;
            uint8_t* buffer = nullptr;
            const int32_t size = package->readData(index, &buffer, true);
            // A buffer may come back without a usable size, so it is freed on this path too.
            if (size <= 0 || buffer == nullptr) {
                std::free(buffer);
                return false;
            }
            result =
                createWithinBound(device_, buffer, static_cast<size_t>(size), mipLevels, format,
                                  filter, colourKey, maxSide, messageName, texture.put());
            // The buffer is freed only after the texture has been created from it, whether that
            // creation succeeded or not.
            std::free(buffer);
            break;
        }
    }

    // Both tests are needed: a reported success that still leaves no texture counts as a failure.
    if (!gfx::succeeded(result) || !texture) {
        if (result == gfx::kOutOfVideoMemory)
            log.Warning("Sem memoria de video suficiente para carregar textura %s.",
                        messageName.c_str());
        else if (result == gfx::kOutOfMemory)
            log.Warning("Memoria insuficiente para carregar textura %s.", messageName.c_str());
        else
            log.Warning("Erro inesperado ao carregar textura %s.", messageName.c_str());
        return false;
    }

    // count_ is set to the vector's size after each append, so count() and the empty-list checks
    // in find and getByIndex stay in step with the entries.
    entries_.push_back(TextureEntry{key, std::move(texture)});
    count_ = static_cast<uint32_t>(entries_.size());
    log.Write("Textura %s carregada com sucesso.", messageName.c_str());
    return true;
}

gfx::Texture* TextureList::find(const char* name, bool logIfMissing) const {
    // An empty list returns at once and never logs the missing name, even when logIfMissing is
    // set.
    if (count_ == 0 || entries_.empty()) return nullptr;
    const std::string key = lookupKey(name);
    // The empty key matches nothing, not even an entry stored under an empty name; among duplicate
    // names the linear scan returns the first loaded.
    if (!key.empty())
        for (const TextureEntry& entry : entries_)
            if (entry.name == key) return entry.texture.get();
    if (logIfMissing)
        log.Warning("Textura %s não encontrada na lista de texturas.", name != nullptr ? name : "");
    return nullptr;
}

gfx::Texture* TextureList::getByIndex(uint32_t index) const {
    // count_ is tested first because count_ - 1 would wrap to the largest uint32_t on an empty
    // list; with 3 textures, index 3 fails as 3 > 2.
    if (count_ == 0 || index > count_ - 1) return nullptr;
    return entries_[index].texture.get();
}

void TextureList::releaseAll() {
    // Clearing the entries drops each Ref and with it the list's hold on the texture; pointers
    // handed out earlier by find or getByIndex must not be used after this.
    entries_.clear();
    count_ = 0;
}

bool TextureList::loadAllFromPackage(PackageFile* package, uint32_t colourKey, gfx::Format format,
                                     uint32_t mipLevels, uint32_t filter) {
    if (package == nullptr || !package->isOpen()) {
        log.Warning("Tentativa de ler todas texturas do pacote sem abri-lo.");
        return false;
    }
    // The name is folded only for the suffix test, so "SHOT.TGA" is picked up, while the member's
    // own name is passed to load; load's result is ignored, so one bad picture does not stop the
    // rest, and the default side bound applies.
    for (int32_t i = 0; i < package->count(); ++i) {
        const std::string name = foldName(package->entry(i).name);
        if (endsWith(name, "bmp") || endsWith(name, "tga") || endsWith(name, "jpg"))
            load(package->entry(i).name.c_str(), "", colourKey, format, filter, mipLevels,
                 TextureSource::Package, package);
    }
    return true;
}

}  // namespace kzt
