/*
 * Draws textured quads from a table of sprite slots. Each slot holds a texture and a grid of equal
 * frames numbered row by row, with one grid for screen sprites and a separate one for billboards.
 * Drawing needs createVertexBuffer (device, screen size and the single four-vertex quad every draw
 * refills) and slots filled through createSprites and setSprite or setBillboardSprite. draw turns
 * screen coordinates into world units with y up from the bottom; drawBillboard uses the matrix
 * orientBillboards builds from the view direction. Every draw overwrites the shared quad and
 * matrices.
 */
#include "engine/sprite_batch.h"

#include <cmath>
#include <new>
#include <numbers>
#include <utility>

#include "engine/debug_log.h"
#include "platform/gfx/math3d.h"

namespace kzt {

namespace {

constexpr LogWriter log;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

void logBadIndex(int32_t index) {
    log.Warning("Tentativa de setar textura em sprite de indice inválido %d.", index);
}

// Hands the quad to the device: world transform, vertex format, texture, two triangles.
bool submitQuad(gfx::Device* device, const gfx::Matrix& world, gfx::Texture* texture,
                const SpriteVertex* quad) {
    // The world transform is set before the format check, so it stays set even when the check
    // fails and nothing is drawn.
    device->setTransform(gfx::TransformState::World, &world);
    if (!gfx::succeeded(device->setVertexShader(gfx::kFvfXyzDiffuseTex1))) {
        log.Warning("Erro ao setar vertex shader da classe de sprites.");
        return false;
    }
    device->setTexture(0, texture);
    device->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(SpriteVertex));
    return true;
}

}  // namespace

uint32_t spriteVertexColour(uint32_t colour, int32_t alpha) {
    // Any colour but opaque white is used as given. White takes the low eight bits of alpha as its
    // top byte: alpha 128 gives 0x80FFFFFF, and alpha 256 gives 0x00FFFFFF.
    if (colour != 0xFFFFFFFFu) return colour;
    return (static_cast<uint32_t>(alpha) & 0xFFu) << 24 | 0x00FFFFFFu;
}

void fillSpriteQuad(SpriteVertex quad[4], float width, float height, int32_t columns,
                    float columnStep, float rowStep, int32_t frame, int32_t flip, uint32_t colour,
                    int32_t alpha) {
    const uint32_t vertexColour = spriteVertexColour(colour, alpha);
    // Strip order, in a space where y grows upwards: bottom-left, top-left, bottom-right,
    // top-right.
    quad[0] = {0.0f, 0.0f, 0.0f, vertexColour, 0.0f, 0.0f};
    quad[1] = {0.0f, height, 0.0f, vertexColour, 0.0f, 0.0f};
    quad[2] = {width, 0.0f, 0.0f, vertexColour, 0.0f, 0.0f};
    quad[3] = {width, height, 0.0f, vertexColour, 0.0f, 0.0f};

    // Out-of-range flip values are clamped to the nearest end of the flip range.
    if (flip < FlipNone) flip = FlipNone;
    if (flip > FlipBoth) flip = FlipBoth;

    // 64-bit so that no frame number and grid can overflow the remainder.
    const int64_t column = int64_t{frame} % columns;
    // Needs a positive column count, which draw and drawBillboard check. Example: 4 columns (step
    // 0.25) and frame 6 give column 2 and row 1, so u runs from 1.5 to 1.75 and v from one rowStep
    // to two.
    const int64_t row = int64_t{frame} / columns;
    const float columnOffset = -static_cast<float>(column) * columnStep;
    const float rowOffset = static_cast<float>(row) * rowStep;
    const float uL = 1.0f - columnOffset;
    const float uR = uL + columnStep;
    const float vT = rowOffset;
    const float vB = vT + rowStep;

    // Bottom corners take the cell's bottom v and top corners its top v. Each flip swaps one pair,
    // and FlipBoth swaps both.
    float u0 = uL, u1 = uR, vLow = vB, vHigh = vT;  // u at left/right, v at bottom/top
    if (flip == FlipLeftRight || flip == FlipBoth) std::swap(u0, u1);
    if (flip == FlipTopBottom || flip == FlipBoth) std::swap(vLow, vHigh);
    quad[0].u = u0, quad[0].v = vLow;
    quad[1].u = u0, quad[1].v = vHigh;
    quad[2].u = u1, quad[2].v = vLow;
    quad[3].u = u1, quad[3].v = vHigh;
}

bool SpriteBatch::acceptsSlotAndGrid(int32_t index, uint32_t columns, uint32_t rows) const {
    if (!validIndex(index)) {
        logBadIndex(index);
        return false;
    }
    // The cell numbering divides by the grid.
    if (columns == 0 || rows == 0) {
        log.Warning("Tentativa de setar sprite %d com grade de %u por %u.", index, columns, rows);
        return false;
    }
    return true;
}

void SpriteBatch::createVertexBuffer(gfx::Device* device, int32_t screenWidth,
                                     int32_t screenHeight) {
    // Without a device nothing changes, including the earlier device and buffer.
    if (device == nullptr) {
        log.Warning("Tentativa de criar vertexbuffer sem setar direct3d device.");
        return;
    }
    // Device and screen size are kept even if the allocation below fails; draw then returns false
    // because vertices_ is null.
    device_ = device;
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    vertices_.reset(new (std::nothrow) SpriteVertex[4]{});
    if (!vertices_) {
        log.Warning("Erro ao criar vertex buffer para sprites.");
        return;
    }
    log.Write("Vertex Buffer para sprites criado com sucesso.");
}

bool SpriteBatch::createSprites(int32_t count) {
    // A negative count fails like a failed allocation and keeps the earlier table; on success the
    // old slots are freed.
    Sprite* slots = count >= 0 ? new (std::nothrow) Sprite[static_cast<size_t>(count)]{} : nullptr;
    if (slots == nullptr) {
        log.Warning("Memoria insuficiente para criar lista de sprites.");
        return false;
    }
    sprites_.reset(slots);
    spriteCount_ = count;
    return true;
}

bool SpriteBatch::setSprite(int32_t index, gfx::Texture* texture, uint32_t columns, uint32_t rows,
                            int32_t frameWidth, int32_t frameHeight) {
    if (!acceptsSlotAndGrid(index, columns, rows)) return false;
    Sprite& slot = sprites_[static_cast<size_t>(index)];
    slot.texture = texture;
    if (texture != nullptr) {
        gfx::SurfaceDesc desc{};
        texture->getLevelDesc(0, &desc);
        // A non-zero frameWidth makes both given sizes win, with frameHeight taken even if zero.
        // Otherwise level 0 is split by the grid with integer division: 256 by 128 over 4 by 2
        // gives 64 by 64 frames. A null texture keeps the earlier frame size.
        if (frameWidth != 0) {
            slot.frameWidth = frameWidth;
            slot.frameHeight = frameHeight;
        } else {
            slot.frameWidth = static_cast<int32_t>(desc.width / columns);
            slot.frameHeight = static_cast<int32_t>(desc.height / rows);
        }
    }
    slot.columns = static_cast<int32_t>(columns);
    slot.rows = static_cast<int32_t>(rows);
    slot.columnStep = 1.0f / static_cast<float>(columns);
    slot.rowStep = 1.0f / static_cast<float>(rows);
    return true;
}

bool SpriteBatch::setTexture(int32_t index, gfx::Texture* texture) {
    if (!validIndex(index)) {
        logBadIndex(index);
        return false;
    }
    // Only the texture changes; the grid and frame size stay.
    sprites_[static_cast<size_t>(index)].texture = texture;
    return true;
}

bool SpriteBatch::setFrameSize(int32_t index, int32_t width, int32_t height) {
    if (!validIndex(index)) return false;
    Sprite& slot = sprites_[static_cast<size_t>(index)];
    slot.frameWidth = width;
    slot.frameHeight = height;
    return true;
}

bool SpriteBatch::draw(int32_t index, int32_t x, int32_t y, int32_t frame, int32_t flip,
                       uint32_t colour, float rotation, int32_t alpha, float pivotX, float pivotY,
                       bool atPivot) {
    if (!vertices_ || !validIndex(index) || device_ == nullptr) return false;
    const Sprite& slot = sprites_[static_cast<size_t>(index)];
    // A slot whose 2D grid was never set is not drawn, which also guards the division in
    // fillSpriteQuad.
    if (slot.columns <= 0 || slot.rows <= 0) return false;

    const float w = static_cast<float>(slot.frameWidth);
    const float h = static_cast<float>(slot.frameHeight);
    const float sw = static_cast<float>(screenWidth_);
    const float sh = static_cast<float>(screenHeight_);
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);

    // Off the screen? Unrotated, the quad's exact extent; rotated, a generous box around the
    // pivot that any turn of the quad stays inside.
    if (rotation == 0.0f) {
        // A culled sprite returns false without touching the device. Example with pivotX 0 and w
        // 32: drawn while -32 <= x < screen width.
        if (sw + w * pivotX <= fx || sh + h * pivotY <= fy || fx < -(w - w * pivotX) ||
            fy < -(h - h * pivotY))
            return false;
    } else {
        // With pivotX 0 and w 32: drawn while -64 <= x < screen width + 32.
        if (sw <= fx - (pivotX + 1.0f) * w || sh <= fy - (pivotY + 1.0f) * h ||
            fx + (pivotX + 1.0f) * w < -w || fy + (pivotY + 1.0f) * h < -h)
            return false;
    }

    fillSpriteQuad(vertices_.get(), w, h, slot.columns, slot.columnStep, slot.rowStep, frame, flip,
                   colour, alpha);

    // The quad's lower edge in world space, where y grows upwards from the screen's bottom.
    const int64_t lowerY = int64_t{y} - (int64_t{screenHeight_} - slot.frameHeight);
    // Example: screen height 480, frame height 32 and y 0 give worldY 448, so the quad spans 448
    // to 480, the screen's top row.
    const float worldY = static_cast<float>(-lowerY);
    if (!atPivot && rotation == 0.0f) {
        worldMatrix_ = gfx::matrixTranslation(fx, worldY, 0.0f);
    } else {
        // Move the pivot to the origin, turn, and move it to where it belongs.
        const float pivotRight = w * pivotX;
        // pivotY counts from the top, so it is turned into a distance up from the quad's bottom
        // edge.
        const float pivotUp = (1.0f - pivotY) * h;
        scratchMatrix_ = gfx::matrixMultiply(gfx::matrixTranslation(-pivotRight, -pivotUp, 0.0f),
                                             gfx::matrixRotationZ(rotation));
        // With atPivot, h + worldY equals screen height minus y, so (x, y) is where the pivot
        // lands. Otherwise the pivot returns to its own place and the quad turns about it where it
        // stands.
        const gfx::Matrix place =
            atPivot ? gfx::matrixTranslation(fx, h + worldY, 0.0f)
                    : gfx::matrixTranslation(fx + pivotRight, worldY + pivotUp, 0.0f);
        worldMatrix_ = gfx::matrixMultiply(scratchMatrix_, place);
    }
    return submitQuad(device_, worldMatrix_, slot.texture, vertices_.get());
}

bool SpriteBatch::setBillboardSprite(int32_t index, gfx::Texture* texture, float width,
                                     float height, uint32_t columns, uint32_t rows) {
    if (!acceptsSlotAndGrid(index, columns, rows)) return false;
    Sprite& slot = sprites_[static_cast<size_t>(index)];
    slot.texture = texture;
    // Half sizes are stored because billboards are drawn centred; the 2D grid and frame size are
    // left alone.
    slot.halfWidth = width / 2.0f;
    slot.halfHeight = height / 2.0f;
    slot.billboardColumns = static_cast<int32_t>(columns);
    slot.billboardRows = static_cast<int32_t>(rows);
    slot.billboardColumnStep = 1.0f / static_cast<float>(columns);
    slot.billboardRowStep = 1.0f / static_cast<float>(rows);
    return true;
}

bool SpriteBatch::setBillboardSize(int32_t index, float width, float height) {
    if (!validIndex(index)) return false;
    Sprite& slot = sprites_[static_cast<size_t>(index)];
    slot.halfWidth = width / 2.0f;
    slot.halfHeight = height / 2.0f;
    return true;
}

void SpriteBatch::setViewDirection(float x, float y, float z) {
    viewDirection_ = {x, y, z};
}

void SpriteBatch::orientBillboards(bool withPitch) {
    const float dx = viewDirection_.x, dy = viewDirection_.y, dz = viewDirection_.z;
    billboardMatrix_ = gfx::matrixIdentity();
    // A direction straight along an axis leaves a quotient of 0/0; it turns by 0 there.
    auto angleOf = [](float num, float den) {
        const float a = std::atan(num / den);
        return std::isnan(a) ? 0.0f : a;
    };
    if (withPitch) {
        const float pitch = -angleOf(dy, std::sqrt(dx * dx + dz * dz));
        billboardMatrix_ = gfx::matrixMultiply(billboardMatrix_, gfx::matrixRotationX(pitch));
    }
    // Example: direction (0, 0, 1) makes dz/dx infinite and atan a quarter turn, and dx >= 0 adds
    // a quarter turn back, giving yaw 0. Direction (1, 0, 0) gives a quarter turn.
    const float yaw = -angleOf(dz, dx) + (dx >= 0.0f ? kHalfPi : -kHalfPi);
    billboardMatrix_ = gfx::matrixMultiply(billboardMatrix_, gfx::matrixRotationY(yaw));
    // The vertex format is set here because drawBillboard does not set it; a failure or a missing
    // device is only logged.
    if (device_ == nullptr || !gfx::succeeded(device_->setVertexShader(gfx::kFvfXyzDiffuseTex1)))
        log.Warning("Erro ao setar vertex shader da classe de sprites.");
}

bool SpriteBatch::drawBillboard(int32_t index, float x, float y, float z, int32_t frame,
                                int32_t flip, uint32_t colour, float rotation, int32_t alpha) {
    if (!vertices_ || !validIndex(index) || device_ == nullptr) return false;
    const Sprite& slot = sprites_[static_cast<size_t>(index)];
    if (slot.billboardColumns <= 0 || slot.billboardRows <= 0) return false;

    SpriteVertex* quad = vertices_.get();
    // Built from 0 to the full width and height, then shifted so the point sits at the quad's
    // centre.
    fillSpriteQuad(quad, 2.0f * slot.halfWidth, 2.0f * slot.halfHeight, slot.billboardColumns,
                   slot.billboardColumnStep, slot.billboardRowStep, frame, flip, colour, alpha);
    // Billboards are centred on their point.
    for (int i = 0; i < 4; ++i) {
        quad[i].x -= slot.halfWidth;
        quad[i].y -= slot.halfHeight;
    }
    const gfx::Matrix place = gfx::matrixTranslation(x, y, z);
    if (rotation == 0.0f) {
        worldMatrix_ = gfx::matrixMultiply(billboardMatrix_, place);
    } else {
        // The rotation turns the quad in its own plane, before the billboard turn and the move to
        // (x, y, z).
        scratchMatrix_ = gfx::matrixMultiply(gfx::matrixRotationZ(rotation), billboardMatrix_);
        worldMatrix_ = gfx::matrixMultiply(scratchMatrix_, place);
    }
    // No culling: every billboard that passes the checks above is sent, and true is returned.
    device_->setTransform(gfx::TransformState::World, &worldMatrix_);
    device_->setTexture(0, slot.texture);
    device_->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(SpriteVertex));
    return true;
}

}  // namespace kzt
