/*
 * Draws single lines of printf-formatted text on a borrowed device, one textured quad per
 * character. createVertexBuffer must run first: it stores the device and screen size, allocates
 * the shared four-vertex quad and resets every advance to 16, and until then textWidth and
 * drawText return at once. setTexture and setCharSize set the cell size that writeQuadPositions
 * turns into the quad's corners, and loadGlyphSizes replaces the advance table. drawText reuses
 * the one quad for every glyph, rewriting its texture coordinates and the world transform before
 * each draw.
 */
#include "engine/bitmap_font.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/debug_log.h"
#include "engine/package_file.h"
#include "platform/files/paths.h"
#include "platform/gfx/math3d.h"

namespace kzt {

namespace {

constexpr LogWriter log;

constexpr size_t kGlyphSizeBytes = 256;

// Formats into a 256-byte buffer: at most 255 characters, longer text is cut.
struct FormattedText {
    char text[256];
    size_t length;
};

// vsnprintf returns the length the whole text needs, so the result is clamped to what the buffer
// holds: 300 characters give length 255. A null format or a formatting error gives length 0.
FormattedText formatText(const char* format, std::va_list args) {
    FormattedText out{};
    if (format == nullptr) return out;
    const int n = std::vsnprintf(out.text, sizeof out.text, format, args);
    if (n > 0) out.length = static_cast<size_t>(n) < sizeof out.text ? n : sizeof out.text - 1;
    return out;
}

// Reads exactly 256 advance bytes from the file's current position; false when the file
// holds fewer.
bool readAdvances(std::FILE* file, int8_t advances[256]) {
    // A short read returns before copying, so the caller's table is left untouched.
    int8_t block[kGlyphSizeBytes];
    if (std::fread(block, 1, kGlyphSizeBytes, file) != kGlyphSizeBytes) return false;
    for (size_t i = 0; i < kGlyphSizeBytes; ++i) advances[i] = block[i];
    return true;
}

// How reading an advance table went.
enum class TableRead {
    Read,      // the table is in `advances` (or, for a missing package member, left as it was)
    Failed,    // not read; the caller reports it
    Reported,  // not read, and the reason is already in the log
};

TableRead readAdvancesFromFile(const std::string& path, int8_t advances[256]) {
    std::FILE* file = platform::openFile(path, "rb");
    const bool read = file != nullptr && readAdvances(file, advances);
    if (file != nullptr) std::fclose(file);
    return read ? TableRead::Read : TableRead::Failed;
}

// The member is read in place, from its offset in the package's own file. A failure to open that
// file is logged here, hence Reported, so the caller adds no second warning.
TableRead readAdvancesFromPackage(PackageFile* package, const char* name, int8_t advances[256]) {
    if (package == nullptr) return TableRead::Failed;
    const int32_t index = package->findIndex(name, true);
    // A missing member has been reported by the package reader; the advances stay.
    if (index < 0) return TableRead::Read;
    const PackageEntry& member = package->entry(index);
    // A member shorter than the table would be read past its end into the next one.
    if (member.size < static_cast<int32_t>(kGlyphSizeBytes)) return TableRead::Failed;
    std::FILE* file = platform::openFile(package->path(), "rb");
    if (file == nullptr) {
        log.Warning("Exeption: Não foi possivel abrir arquivo de pacote %s.",
                    package->path().c_str());
        return TableRead::Reported;
    }
    const bool read =
        std::fseek(file, member.offset, SEEK_SET) == 0 && readAdvances(file, advances);
    std::fclose(file);
    return read ? TableRead::Read : TableRead::Failed;
}

}  // namespace

// The cell is column code % 16 and row code / 16, each 1/16 of the sheet. For example, code 65 is
// column 1, row 4, so uL = 1.0625, uR = 1.125, vT = 0.25 and vB = 0.3125.
void fillGlyphTexCoords(SpriteVertex quad[4], uint8_t code) {
    constexpr float kCell = 1.0f / 16.0f;
    const float uL = 1.0f + static_cast<float>(code % 16) / 16.0f;
    const float uR = uL + kCell;
    const float vT = static_cast<float>(code / 16) / 16.0f;
    const float vB = vT + kCell;
    quad[0].u = uL, quad[0].v = vB;
    quad[1].u = uL, quad[1].v = vT;
    quad[2].u = uR, quad[2].v = vB;
    quad[3].u = uR, quad[3].v = vT;
}

// A failed allocation frees any earlier quad and leaves vertices_ null, so textWidth and drawText
// refuse; the device and screen size are still kept.
void BitmapFont::createVertexBuffer(gfx::Device* device, int32_t screenWidth,
                                    int32_t screenHeight) {
    if (device == nullptr) {
        log.Warning("Tentativa de criar vertexbuffer sem setar direct3d device.");
        return;
    }
    device_ = device;
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    vertices_.reset(new (std::nothrow) SpriteVertex[4]{});
    if (!vertices_) {
        log.Warning("Erro ao criar vertex buffer para fontes.");
        return;
    }
    for (int k = 0; k < 256; ++k) {
        advances_[k] = 16;
        scaledAdvances_[k] = 16.0f;
    }
    writeQuadPositions();
    log.Write("Vertex Buffers para fontes criado com sucesso.");
}

// The corners follow the triangle strip with y upwards, so drawText's translation places the
// cell's lower-left corner. Before the quad exists this does nothing, and createVertexBuffer
// writes the corners later.
void BitmapFont::writeQuadPositions() {
    if (!vertices_) return;
    const float w = static_cast<float>(cellWidth_);
    const float h = static_cast<float>(cellHeight_);
    SpriteVertex* quad = vertices_.get();
    quad[0].x = 0.0f, quad[0].y = 0.0f;
    quad[1].x = 0.0f, quad[1].y = h;
    quad[2].x = w, quad[2].y = 0.0f;
    quad[3].x = w, quad[3].y = h;
    for (int i = 0; i < 4; ++i) quad[i].z = 0.0f;
}

// The cell size is the first level's size shifted right by 4: a 256 x 256 sheet gives 16 x 16
// cells. If that level cannot be described, the old cell size stays.
bool BitmapFont::setTexture(gfx::Texture* texture) {
    texture_ = texture;
    if (texture == nullptr) return true;
    gfx::SurfaceDesc desc{};
    if (gfx::succeeded(texture->getLevelDesc(0, &desc))) {
        cellWidth_ = static_cast<int32_t>(desc.width >> 4);
        cellHeight_ = static_cast<int32_t>(desc.height >> 4);
    }
    writeQuadPositions();
    return true;
}

bool BitmapFont::setCharSize(int32_t width, int32_t height) {
    // Without a cell width there is nothing to scale from: the advances stay.
    if (cellWidth_ != 0) {
        // Going from 16 to 8 gives a factor of 0.5, so an advance of 15.0 becomes 7.5 and its byte
        // becomes 7, because the cast cuts towards zero. Each call scales the float table again,
        // so the factors compound.
        const float factor = static_cast<float>(width) / static_cast<float>(cellWidth_);
        for (int k = 0; k < 256; ++k) {
            scaledAdvances_[k] = factor * scaledAdvances_[k];
            // Kept in the signed byte the table holds; a scale that leaves it is pinned there.
            const float a = scaledAdvances_[k];
            advances_[k] = a >= 127.0f    ? int8_t{127}
                           : a <= -128.0f ? int8_t{-128}
                                          : static_cast<int8_t>(a);
        }
    }
    cellWidth_ = width;
    cellHeight_ = height;
    writeQuadPositions();
    return true;
}

void BitmapFont::setCentring(bool horizontally, bool vertically) {
    centreHorizontally_ = horizontally;
    centreVertically_ = vertically;
}

// Reads into a copy of the table, so a failed or refused read leaves advances_ as it was; only a
// Read outcome is committed.
bool BitmapFont::loadGlyphSizes(const char* name, const char* directory, TextureSource source,
                                PackageFile* package) {
    if (name == nullptr) name = "";
    if (directory == nullptr) directory = "";
    const std::string path = std::string(directory) + name;

    int8_t advances[256];
    for (int k = 0; k < 256; ++k) advances[k] = advances_[k];

    TableRead outcome = TableRead::Failed;
    switch (source) {
        case TextureSource::File:
            outcome = readAdvancesFromFile(path, advances);
            break;
        case TextureSource::Resource:
            log.Warning("Leitura de tamanhos de fontes por resource não suportada.");
            return false;
        case TextureSource::Package:
            outcome = readAdvancesFromPackage(package, name, advances);
            break;
        default:
            break;
    }
    if (outcome == TableRead::Failed) {
        log.Warning("Erro ao ler tamanhos de fonte em %s.", path.c_str());
        return false;
    }
    if (outcome == TableRead::Reported) return false;

    // Committing also resets the float table to the bytes, which drops any earlier setCharSize
    // scaling. A missing package member, returned as Read, does this with the unchanged advances.
    for (int k = 0; k < 256; ++k) {
        advances_[k] = advances[k];
        scaledAdvances_[k] = static_cast<float>(advances[k]);
    }
    log.Write("Tamanho de fonte lido com sucesso em %s.", path.c_str());
    return true;
}

// Each character indexes the table as an unsigned byte, so codes 128 to 255 stay in range; the
// signed advances are summed as they are.
int32_t BitmapFont::textWidth(const char* format, ...) const {
    if (!vertices_) return 0;
    std::va_list args;
    va_start(args, format);
    const FormattedText line = formatText(format, args);
    va_end(args);
    int32_t width = 0;
    for (size_t i = 0; i < line.length; ++i) width += advances_[static_cast<uint8_t>(line.text[i])];
    // A margin of two advances of code 0 (the terminator and the byte after it).
    return width + 2 * advances_[0];
}

bool BitmapFont::drawText(int32_t x, int32_t y, uint32_t colour, float rotation, const char* format,
                          ...) {
    // Whole lines are culled by y. Without vertical centring, for a screen height of 480 and a
    // cell height of 32, only y from -32 to 480 is drawn.
    if (!vertices_ || device_ == nullptr) return false;
    const int64_t sh = screenHeight_;
    const int64_t ch = cellHeight_;
    if (centreVertically_) {
        if (y > sh + (ch >> 1) || y < -(ch >> 1)) return false;
    } else {
        if (y > sh || y < -ch) return false;
    }

    SpriteVertex* quad = vertices_.get();
    for (int i = 0; i < 4; ++i) quad[i].colour = colour;

    // The cell's lower edge, negated: world y grows upwards from the screen's bottom edge.
    int64_t lowerY = int64_t{y} - (sh - ch);

    if (!gfx::succeeded(device_->setVertexShader(gfx::kFvfXyzDiffuseTex1))) {
        log.Warning("Erro ao setar vertex shader da classe de fontes.");
        return false;
    }
    device_->setTexture(0, texture_);

    std::va_list args;
    va_start(args, format);
    const FormattedText line = formatText(format, args);
    va_end(args);

    // Centring measures with absolute advances. For "Hi" with advances of 10, and 8 for code 0,
    // the width is 36, so the pen starts at x - 18.
    int64_t pen = x;
    if (centreHorizontally_) {
        int64_t width = 0;
        for (size_t i = 0; i < line.length; ++i)
            width += std::abs(advances_[static_cast<uint8_t>(line.text[i])]);
        width += 2 * std::abs(advances_[0]);
        pen -= width >> 1;
    }
    if (centreVertically_) lowerY -= ch >> 1;

    // Spaces, and glyphs whose pen is at or left of -cellWidth, are not drawn but still move the
    // pen. The loop ends once the pen passes screenWidth + cellWidth.
    const int64_t leftLimit = -int64_t{cellWidth_};
    const int64_t rightLimit = int64_t{screenWidth_} + cellWidth_;
    // worldY is screenHeight - cellHeight - y, plus half a cell with vertical centring. For 480
    // and 32, y = 0 puts the cell at 448 to 480, the top of the orthographic screen, or at 464 to
    // 496 when centred.
    const float worldY = static_cast<float>(-lowerY);
    for (size_t i = 0; i < line.length; ++i) {
        const uint8_t k = static_cast<uint8_t>(line.text[i]);
        if (k != ' ' && pen > leftLimit) {
            const gfx::Matrix place = gfx::matrixTranslation(static_cast<float>(pen), worldY, 0.0f);
            // The rotation comes first in the product, so the glyph turns at the quad origin
            // before it is moved to the pen.
            if (rotation != 0.0f) {
                scratchMatrix_ = gfx::matrixRotationZ(rotation);
                worldMatrix_ = gfx::matrixMultiply(scratchMatrix_, place);
            } else {
                worldMatrix_ = place;
            }
            device_->setTransform(gfx::TransformState::World, &worldMatrix_);
            fillGlyphTexCoords(quad, k);
            device_->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, quad,
                                     sizeof(SpriteVertex));
        }
        pen += advances_[k];
        if (pen > rightLimit) break;
    }
    return true;
}

}  // namespace kzt
