/*
 * Finds a default font file through fontconfig, falling back to a fixed path, and wraps a FreeType
 * library and face behind a pimpl so the header needs no FreeType types. open starts the library
 * on first use, then loads and checks the face. render and ascent read that face, so they need a
 * successful open first. render returns a glyph with present false when the font lacks the
 * character or any FreeType step fails.
 */
#include "tools/makeassets/font_rasterizer.h"

#include <filesystem>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace makeassets {

// The fontconfig match wins; the fixed path is used only when matching found nothing and that file
// exists, with the error-code overload keeping filesystem failures from throwing.
std::string findDefaultFont() {
    std::string found;
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        FcPattern* pattern =
            FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:weight=bold"));
        if (pattern != nullptr) {
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                    // The string belongs to the match pattern, so it is copied here before
                    // FcPatternDestroy frees it.
                    found = reinterpret_cast<const char*>(file);
                }
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        FcConfigDestroy(config);
    }
    const char* fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::error_code ec;
    if (found.empty() && std::filesystem::exists(fallback, ec)) found = fallback;
    return found;
}

struct FontRasterizer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

FontRasterizer::FontRasterizer() : impl_(std::make_unique<Impl>()) {}

// The face belongs to the library, so it is released before the library.
FontRasterizer::~FontRasterizer() {
    if (impl_->face != nullptr) FT_Done_Face(impl_->face);
    if (impl_->library != nullptr) FT_Done_FreeType(impl_->library);
}

bool FontRasterizer::open(const std::string& path, std::string* error) {
    if (impl_->library == nullptr && FT_Init_FreeType(&impl_->library) != 0) {
        *error = "cannot start the font renderer";
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = path + ": no such font file";
        return false;
    }
    if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0) {
        // Clearing the handle keeps the destructor from freeing a face that was never created.
        impl_->face = nullptr;
        *error = path + ": not a font file that can be loaded";
        return false;
    }
    // A bitmap-only face is rejected but stays in impl_, where the destructor frees it.
    if (!FT_IS_SCALABLE(impl_->face)) {
        *error = path + ": not a scalable font";
        return false;
    }
    return true;
}

RenderedGlyph FontRasterizer::render(uint32_t codepoint, int pixelSize) const {
    RenderedGlyph out;
    FT_Face face = impl_->face;
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    if (index == 0) return out;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return out;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.present = true;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // The advance is in 26.6 fixed point: 640 becomes 10 pixels.
    out.advance = static_cast<float>(slot->advance.x) / 64.0f;
    out.coverage = tools::Canvas(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        // Rows are stepped by pitch rather than width, since FreeType may pad each row.
        const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            out.coverage.at(static_cast<int>(x), static_cast<int>(y)) =
                tools::Rgba{255, 255, 255, row[x]};
        }
    }
    return out;
}

int FontRasterizer::ascent(int pixelSize) const {
    FT_Face face = impl_->face;
    // Font units are scaled up to whole pixels: with ascender 1901, 2048 units per em and size 17,
    // 32317 plus 2047 divided by 2048 gives 16.
    return (face->ascender * pixelSize + face->units_per_EM - 1) / face->units_per_EM;
}

}  // namespace makeassets
