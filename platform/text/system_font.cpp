// System-font text. fontconfig picks the installed face nearest to the description (family,
// weight, slant, spacing); FreeType renders its glyphs as 8-bit coverage, which is cached per
// face and pixel size and blended with the text colour into the back buffer.

#include "platform/text/system_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/files/cp1252.h"
#include "platform/gfx/device.h"

namespace platform {

// One opened FreeType face at a fixed pixel size, with metrics rounded to whole pixels and a glyph
// cache per code point that is filled on first use; fonts that ask for the same face share one of
// these.
struct SystemFont::Face {
    struct Glyph {
        int32_t left = 0, top = 0;  // bitmap offset from the pen position (top: above baseline)
        int32_t width = 0, rows = 0;
        int32_t advance = 0;  // pixels
        std::vector<uint8_t> coverage;
    };

    FT_Face face = nullptr;
    std::string file;
    bool embolden = false, oblique = false;
    // descender is derived as ascender - lineHeight, so ascender - descender always equals
    // lineHeight exactly.
    int32_t ascender = 0, descender = 0, lineHeight = 0;  // pixels, descender <= 0
    int32_t underlinePosition = 0, underlineThickness = 1;
    std::unordered_map<uint32_t, Glyph> glyphs;

    ~Face() {
        if (face) FT_Done_Face(face);
    }

    // Oblique is applied before embolden, both on the outline before rendering to 8-bit gray. Rows
    // are copied one by one because the bitmap's pitch can differ from its width. A failed load is
    // still cached as an empty glyph with advance 0, so it is not retried; a non-gray bitmap keeps
    // its advance but no coverage.
    const Glyph& glyph(uint32_t codepoint) {
        auto it = glyphs.find(codepoint);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        if (FT_Load_Char(face, codepoint, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0) {
            FT_GlyphSlot slot = face->glyph;
            if (oblique) FT_GlyphSlot_Oblique(slot);
            if (embolden) FT_GlyphSlot_Embolden(slot);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
                slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                const FT_Bitmap& bm = slot->bitmap;
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.width = static_cast<int32_t>(bm.width);
                g.rows = static_cast<int32_t>(bm.rows);
                g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
                for (int32_t y = 0; y < g.rows; ++y)
                    std::memcpy(g.coverage.data() + static_cast<size_t>(y) * g.width,
                                bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch,
                                static_cast<size_t>(g.width));
            }
            // The advance is in 26.6 fixed point; adding 32 before the shift rounds to the nearest
            // pixel: 600 (9.375 px) gives 9, 640 gives 10.
            g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        }
        // References into an unordered_map stay valid when it rehashes, so the returned glyph
        // survives later insertions.
        return glyphs.emplace(codepoint, std::move(g)).first->second;
    }
};

namespace {

// Initialised once on first use; null when FreeType fails to start, which callers check.
FT_Library freetype() {
    // Kept for the life of the process: fonts may still be released by static destructors.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// Faces already open, by file, index, pixel size and synthesis; shared by fonts alike.
std::map<std::string, std::weak_ptr<SystemFont::Face>>& faceCache() {
    // Allocated and never destroyed, so lookups stay valid during static destruction; entries of
    // faces no longer held stay as expired weak pointers until the same key is opened again.
    static auto* cache = new std::map<std::string, std::weak_ptr<SystemFont::Face>>();
    return *cache;
}

struct Match {
    std::string file;
    int index = 0;
    bool embolden = false, oblique = false;
};

// fontconfig's configuration, loaded on first use and released at exit (nothing looks fonts
// up after that; open faces do not need it).
bool fontconfigReady() {
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit(FcFini);
        return true;
    }();
    return ready;
}

// The face name is copied into 32 bytes and terminated at 31, so an unterminated name is cut
// there. pitchAndFamily with low bits 1 asks for fixed pitch: monospace as the default family and
// FC_MONO spacing. A weight of 0 or less means 400, anything above 1000 is capped, and the value
// is converted from the OpenType scale to fontconfig's.
bool findFont(const FontDescription& d, Match* match) {
    if (!fontconfigReady()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    char face[32];
    std::memcpy(face, d.faceName, sizeof face);
    face[31] = 0;
    const bool fixed = (d.pitchAndFamily & 3) == 1;
    const char* family = face[0] ? face : (fixed ? "monospace" : "sans-serif");
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    const int weight = d.weight <= 0 ? 400 : std::min(d.weight, 1000);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, d.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (fixed) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's substitutions and then the defaults must be applied before matching, or
    // the match ignores them.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return false;

    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        match->file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) match->index = index;
        int foundWeight = FC_WEIGHT_REGULAR, foundSlant = FC_SLANT_ROMAN;
        FcPatternGetInteger(found, FC_WEIGHT, 0, &foundWeight);
        FcPatternGetInteger(found, FC_SLANT, 0, &foundSlant);
        // Bold or italic asked for but the face has neither: synthesise them.
        match->embolden = weight >= 600 && foundWeight < FC_WEIGHT_DEMIBOLD;
        match->oblique = d.italic && foundSlant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(found);
    return ok;
}

// The cache key combines file, index, pixel height and synthesis, for example "file#0@16b" for a
// 16-pixel emboldened face, so a face differing in any of these is opened separately. A height of
// 0 means 12.
gfx::Result openFace(const FontDescription& d, std::shared_ptr<SystemFont::Face>* out) {
    Match match;
    if (!findFont(d, &match)) return gfx::kNotAvailable;
    FT_Library library = freetype();
    if (!library) return gfx::kNotAvailable;

    const int32_t height = d.height == 0 ? 12 : d.height;
    const std::string key = match.file + "#" + std::to_string(match.index) + "@" +
                            std::to_string(height) + (match.embolden ? "b" : "") +
                            (match.oblique ? "i" : "");
    auto& cache = faceCache();
    if (auto it = cache.find(key); it != cache.end()) {
        if (auto face = it->second.lock()) {
            *out = std::move(face);
            return gfx::kOk;
        }
    }

    auto face = std::make_shared<SystemFont::Face>();
    face->file = match.file;
    face->embolden = match.embolden;
    face->oblique = match.oblique;
    // When opening fails, the pointer is reset to null so ~Face does not pass a half-set handle to
    // FT_Done_Face.
    const FT_Error error = FT_New_Face(library, match.file.c_str(), match.index, &face->face);
    if (error == FT_Err_Out_Of_Memory) return gfx::kOutOfMemory;
    if (error != 0) {
        face->face = nullptr;
        return gfx::kNotAvailable;
    }
    // A positive height is the cell (ascent plus descent), a negative one the em size.
    FT_Size_RequestRec request{};
    request.type = height > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
    // Computed in 64 bits so negating the lowest int32 cannot overflow, capped at 4096 pixels,
    // then scaled to 26.6: 16 pixels becomes 1024.
    const int64_t pixels = std::min<int64_t>(height > 0 ? height : -int64_t{height}, 4096);
    request.height = static_cast<FT_Long>(pixels * 64);
    // Returning here leaves the face uncached; the shared pointer frees it.
    if (FT_Request_Size(face->face, &request) != 0) return gfx::kNotAvailable;

    const FT_Size_Metrics& m = face->face->size->metrics;
    // From the unrounded design metrics (the size's own are rounded outwards one by one), so
    // that a cell height of 16 gives lines of 16 pixels.
    FT_Pos ascender = m.ascender, descender = m.descender;
    if (FT_IS_SCALABLE(face->face)) {
        ascender = FT_MulFix(face->face->ascender, m.y_scale);
        descender = FT_MulFix(face->face->descender, m.y_scale);
    }
    // Rounded totals rather than rounded parts: ascender 12.6 px and descender -3.4 px give
    // ascender 13 and lineHeight 16, hence descender -3.
    face->ascender = static_cast<int32_t>((ascender + 32) >> 6);
    face->lineHeight = std::max<int32_t>(1, static_cast<int32_t>((ascender - descender + 32) >> 6));
    face->descender = face->ascender - face->lineHeight;
    if (FT_IS_SCALABLE(face->face)) {
        const FT_Fixed scale = m.y_scale;
        // The font's underline position is negative below the baseline; negating it makes it
        // positive downward, matching pixel rows. The shift without +32 rounds toward lower
        // values.
        face->underlinePosition =
            static_cast<int32_t>(-FT_MulFix(face->face->underline_position, scale) >> 6);
        face->underlineThickness = std::max<int32_t>(
            1, static_cast<int32_t>((FT_MulFix(face->face->underline_thickness, scale) + 32) >> 6));
    }
    // The cache holds only a weak reference, so the face lives as long as some font holds it.
    cache[key] = face;
    *out = std::move(face);
    return gfx::kOk;
}

// Windows-1252 bytes to code points.
void decodeCp1252(const char* text, size_t length, std::vector<uint32_t>* codepoints) {
    const std::string utf8 = cp1252ToUtf8(std::string_view(text, length));
    codepoints->clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        size_t n = 1;
        if (c >= 0xF0)
            n = 4, cp = c & 0x07;
        else if (c >= 0xE0)
            n = 3, cp = c & 0x0F;
        else if (c >= 0xC0)
            n = 2, cp = c & 0x1F;
        if (i + n > utf8.size()) break;
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        codepoints->push_back(cp);
        i += n;
    }
}

// dst + (src - dst) * alpha / 255 per colour channel; the top byte of dst is kept.
inline uint32_t blend(uint32_t dst, uint32_t src, uint32_t alpha) {
    const uint32_t inv = 255 - alpha;
    const uint32_t rb = ((src & 0xFF00FF) * alpha + (dst & 0xFF00FF) * inv + 0x800080);
    const uint32_t g = ((src & 0x00FF00) * alpha + (dst & 0x00FF00) * inv + 0x008000);
    // Divide by 255 with rounding: (x + (x >> 8)) >> 8 per channel.
    const uint32_t rbDiv = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    const uint32_t gDiv = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    return (dst & 0xFF000000u) | rbDiv | gDiv;
}

}  // namespace

// The output is cleared first so the caller sees null on every failure; allocation failures
// anywhere in opening the face or creating the font come back as kOutOfMemory.
gfx::Result SystemFont::create(gfx::Device* device, const FontDescription& description,
                               SystemFont** font) {
    if (!font) return gfx::kInvalidCall;
    *font = nullptr;
    if (!device) return gfx::kInvalidCall;
    try {
        std::shared_ptr<Face> face;
        const gfx::Result r = openFace(description, &face);
        if (!gfx::succeeded(r)) return r;
        *font = new SystemFont(device, description, std::move(face));
    } catch (const std::bad_alloc&) {
        return gfx::kOutOfMemory;
    }
    return gfx::kOk;
}

SystemFont::SystemFont(gfx::Device* device, const FontDescription& description,
                       std::shared_ptr<Face> face)
    : device_(device), description_(description), face_(std::move(face)) {}

SystemFont::~SystemFont() = default;

uint32_t SystemFont::addRef() {
    return ++refs_;
}

// The font deletes itself when its count reaches 0; its face is freed once no other font shares
// it.
uint32_t SystemFont::release() {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

// drawText draws only between begin and end; a nested begin or an unmatched end is rejected.
gfx::Result SystemFont::begin() {
    if (inBracket_) return gfx::kInvalidCall;
    inBracket_ = true;
    return gfx::kOk;
}

gfx::Result SystemFont::end() {
    if (!inBracket_) return gfx::kInvalidCall;
    inBracket_ = false;
    return gfx::kOk;
}

const std::string& SystemFont::fileName() const {
    return face_->file;
}

int32_t SystemFont::lineHeight() const {
    return face_->lineHeight;
}

// Measures up to the first line break, skips control characters and sums rounded advances, the
// same ones drawText steps by, without kerning.
int32_t SystemFont::measure(const char* text) const {
    if (!text) return 0;
    std::vector<uint32_t> codepoints;
    decodeCp1252(text, std::strlen(text), &codepoints);
    int32_t width = 0;
    for (uint32_t cp : codepoints) {
        if (cp == '\n') break;
        if (cp < 0x20) continue;
        width += face_->glyph(cp).advance;
    }
    return width;
}

int32_t SystemFont::drawText(const char* text, int32_t length, int32_t x, int32_t y,
                             uint32_t colour) {
    // Returns 0, as for no text drawn, outside begin/end or without a usable back buffer.
    if (!inBracket_ || !text || !device_) return 0;
    const gfx::Device::BackBuffer bb = device_->backBuffer();
    if (!bb.pixels || bb.width == 0 || bb.height == 0) return 0;
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);

    std::vector<uint32_t> codepoints;
    decodeCp1252(text, n, &codepoints);
    // The colour's top byte is its alpha and the low 24 bits its RGB, so an alpha of 0 draws
    // nothing visible.
    const uint32_t colourAlpha = colour >> 24;
    const uint32_t rgb = colour & 0xFFFFFF;
    const int64_t bbw = bb.width, bbh = bb.height;

    // A horizontal bar of `rows` rows from (x0, y0), `width` wide, for underline and strike.
    const auto bar = [&](int64_t x0, int64_t y0, int64_t width, int64_t rows) {
        for (int64_t yy = std::max<int64_t>(y0, 0); yy < std::min(y0 + rows, bbh); ++yy) {
            uint32_t* row = bb.pixels + yy * bb.pitch;
            for (int64_t xx = std::max<int64_t>(x0, 0); xx < std::min(x0 + width, bbw); ++xx)
                row[xx] = blend(row[xx], rgb, colourAlpha);
        }
    };

    const Face& f = *face_;
    int64_t penY = int64_t{y};
    int64_t lines = 1;
    size_t i = 0;
    while (true) {
        int64_t penX = x;
        // penY is the top of the line cell; the baseline lies ascender pixels below it.
        const int64_t baseline = penY + f.ascender;
        const int64_t lineStart = penX;
        for (; i < codepoints.size() && codepoints[i] != '\n'; ++i) {
            const uint32_t cp = codepoints[i];
            if (cp < 0x20) continue;
            const Face::Glyph& g = face_->glyph(cp);
            const int64_t gx = penX + g.left, gy = baseline - g.top;
            // Clip the glyph's box to the back buffer once, then blend row by row.
            const int64_t x0 = std::max<int64_t>(gx, 0), x1 = std::min<int64_t>(gx + g.width, bbw);
            const int64_t y0 = std::max<int64_t>(gy, 0), y1 = std::min<int64_t>(gy + g.rows, bbh);
            for (int64_t yy = y0; yy < y1; ++yy) {
                uint32_t* row = bb.pixels + yy * bb.pitch;
                // The row pointer is shifted by -gx so that cov[xx] is glyph column xx - gx; only
                // the clipped columns are read. An empty glyph has width 0, which leaves the
                // clipped range empty.
                const uint8_t* cov = g.coverage.data() + (yy - gy) * g.width - gx;
                for (int64_t xx = x0; xx < x1; ++xx) {
                    const uint32_t c = cov[xx];
                    if (c == 0) continue;
                    // Coverage is scaled by the colour's alpha with rounding: coverage 128 at
                    // alpha 255 gives (32640 + 127) / 255 = 128.
                    const uint32_t a = (c * colourAlpha + 127) / 255;
                    row[xx] = blend(row[xx], rgb, a);
                }
            }
            penX += g.advance;
        }
        // Underline and strike-out span the pen's advance across the line, not the ink of its
        // glyphs.
        if (description_.underline)
            bar(lineStart, baseline + f.underlinePosition, penX - lineStart, f.underlineThickness);
        if (description_.strikeOut)
            bar(lineStart, baseline - f.ascender / 3, penX - lineStart, f.underlineThickness);
        // A '\n' at the very end still starts a last, empty line, which counts toward the returned
        // height.
        if (i >= codepoints.size()) break;
        ++i;  // the '\n'
        ++lines;
        penY += f.lineHeight;
    }
    // The height of all lines: two lines of 16 pixels give 32, capped at INT32_MAX.
    return static_cast<int32_t>(std::min<int64_t>(lines * f.lineHeight, INT32_MAX));
}

}  // namespace platform
