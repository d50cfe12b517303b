// Two draw lists shaped like frames of the game, drawn by the software device and, for
// comparison, by SDL2's software renderer and by pixman, each on its ordinary fastest path.
//
// "reference": clear; a 960x768 R5G6B5 background, linear filter; six 256x256 A1R5G5B5 terrain
// tiles, point filter, blended; 36 sprites of 64x64, half of them rotated, blended; 100 glyphs
// of 16x16 from an A4R4G4B4 sheet; four translucent untextured rectangles. The device draws it
// through the engine's camera (world x -1 at the left edge), the peers where the device's
// pixels land.
// "stretch": clear; a 1024x1024 opaque background stretched to 960x768 with bilinear filtering;
// six half-transparent 256x256 terrain tiles with soft edges and holes, point filter, blended;
// 36 sprites of 64x64, the odd ones rotated with bilinear filtering; 100 glyphs; four untextured
// rectangles. All three draw it at the same screen pixels (the device from screen-space
// vertices).
// At 1280x960 each list is drawn twice as large, with the same textures.
//
// Each renderer's picture is compared with the device's (mean channel difference) before it is
// timed. Options besides Google Benchmark's: --screenshots=DIR writes the pictures there as PNG
// files. The frame rates are frames per CPU-second of the drawing thread, the medians of the
// repetitions, which run interleaved across the renderers; the last four lines of output are
//   reference-frame 640x480: device F fps, sdl F fps, pixman F fps
//   reference-frame 1280x960: device F fps, sdl F fps, pixman F fps
//   stretch-frame 640x480: device F fps, sdl F fps, pixman F fps
//   stretch-frame 1280x960: device F fps, sdl F fps, pixman F fps

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/gfx/math3d.h"

namespace {

// ---- The draw list ----------------------------------------------------------------------

struct Picture {
    uint32_t width, height;  // texture size (powers of two)
    gfx::Format format;
    std::vector<uint32_t> argb;  // the texture's texels as sampled (straight alpha)
};

struct Quad {
    int texture;           // index into the pictures, -1: untextured
    float x, y, w, h;      // screen rectangle before rotation (top-left, size)
    float sx, sy, sw, sh;  // source rectangle in texels
    float rotation;        // radians, counter-clockwise on the screen, about the centre
    uint32_t colour;       // ARGB, modulates the texture
    bool linear, blend;
};

struct DrawList {
    uint32_t width, height;
    uint32_t clearColour;
    std::vector<Quad> quads;
    // The device draws from screen-space vertices rather than through the engine's camera.
    bool screenSpace = false;
};

uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// An unrotated quad's pixels: its corners lie on whole pixels.
SDL_Rect pixelRect(const Quad& q) {
    const auto x0 = static_cast<int>(std::lround(q.x)), y0 = static_cast<int>(std::lround(q.y));
    return SDL_Rect{x0, y0, static_cast<int>(std::lround(q.x + q.w)) - x0,
                    static_cast<int>(std::lround(q.y + q.h)) - y0};
}

// Procedural content: a sky-and-hills background, terrain tiles with transparent sky, round
// sprites with transparent corners, and a sheet of blocky white glyphs.
std::vector<uint32_t> backgroundImage(uint32_t w, uint32_t h) {
    std::vector<uint32_t> img(w * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const float hill = 500.0f + 80.0f * std::sin(x * 0.011f) + 30.0f * std::sin(x * 0.05f);
            uint32_t r, g, b;
            if (y < hill) {
                r = 40 + y * 100 / h;
                g = 80 + y * 120 / h;
                b = 200 - y * 60 / h;
            } else {
                r = 60 + (hash(x / 4 + y / 4 * 977) & 31);
                g = 90 + ((x + y) & 15);
                b = 50;
            }
            img[y * w + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    return img;
}

std::vector<uint32_t> tileImage(uint32_t size, uint32_t seed) {
    std::vector<uint32_t> img(size * size);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const float ground = 90.0f + 40.0f * std::sin((x + seed * 256) * 0.02f);
            if (y < ground) {
                img[y * size + x] = 0x00000000u;  // sky: transparent
            } else {
                const uint32_t n = hash(x * 131 + y * 7919 + seed) & 63;
                img[y * size + x] = 0xFF000000u | (120 + n) << 16 | (80 + n / 2) << 8 | 40;
            }
        }
    }
    return img;
}

std::vector<uint32_t> spriteImage(uint32_t size, uint32_t tint) {
    // A shaded body with a barrel to the right, so turns show.
    std::vector<uint32_t> img(size * size);
    const float c = size / 2.0f - 0.5f, radius = size * 0.34f;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const float d = std::hypot(x - c, y - c);
            const bool barrel = x > c && std::fabs(y - c) < size * 0.07f;
            if (d > radius && !barrel) {
                img[y * size + x] = 0;
            } else {
                const uint32_t shade = barrel ? 150u : static_cast<uint32_t>(255 - d * 3);
                img[y * size + x] = 0xFF000000u | ((tint >> 16 & 255) * shade / 255) << 16 |
                                    ((tint >> 8 & 255) * shade / 255) << 8 |
                                    (tint & 255) * shade / 255;
            }
        }
    }
    return img;
}

std::vector<uint32_t> glyphSheet(uint32_t size) {
    std::vector<uint32_t> img(size * size);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t cell = (y / 16) * 16 + x / 16;
            const uint32_t bit = ((x % 16) / 3) + ((y % 16) / 3) * 5;
            const bool on = (x % 16) < 15 && (y % 16) < 15 && ((hash(cell) >> (bit % 25)) & 1);
            img[y * size + x] = on ? 0xFFFFFFFFu : 0x00FFFFFFu;
        }
    }
    return img;
}

DrawList referenceList(uint32_t width, uint32_t height) {
    const float s = width / 640.0f;
    DrawList list{width, height, 0xFF000000u, {}, false};
    auto add = [&](int tex, float x, float y, float w, float h, float sx, float sy, float sw,
                   float sh, float rot, uint32_t colour, bool linear, bool blend) {
        list.quads.push_back(
            {tex, x * s, y * s, w * s, h * s, sx, sy, sw, sh, rot, colour, linear, blend});
    };
    // Background, slightly scrolled so it covers the screen.
    add(0, -160, -144, 960, 768, 0, 0, 960, 768, 0, 0xFFFFFFFFu, true, false);
    // Terrain tiles: two rows of three, partly off screen.
    for (int i = 0; i < 6; ++i) {
        add(1 + i, -100.0f + (i % 3) * 256, 120.0f + (i / 3) * 256, 256, 256, 0, 0, 256, 256, 0,
            0xFFFFFFFFu, false, true);
    }
    // Sprites: 36, every other one rotated.
    for (int i = 0; i < 36; ++i) {
        const float x = 20.0f + (i % 9) * 68, y = 150.0f + (i / 9) * 70;
        const float rot = i % 2 ? 0.2f + i * 0.15f : 0.0f;
        const uint32_t colour = i % 3 == 0 ? 0xC0FFFFFFu : 0xFFFFFFFFu;
        add(7 + i % 4, x, y, 64, 64, 0, 0, 64, 64, rot, colour, false, true);
    }
    // Text: 100 glyphs in four lines.
    for (int i = 0; i < 100; ++i) {
        const int cell = static_cast<int>(hash(i) % 256);
        add(11, 10.0f + (i % 25) * 16, 8.0f + (i / 25) * 18, 16, 16, (cell % 16) * 16.0f,
            (cell / 16) * 16.0f, 16, 16, 0, i < 50 ? 0xFFFFFFFFu : 0xFFFFE080u, false, true);
    }
    // Translucent bars.
    add(-1, 10, 440, 200, 12, 0, 0, 0, 0, 0, 0x80000000u, false, true);
    add(-1, 12, 442, 120, 8, 0, 0, 0, 0, 0, 0xC0FF4020u, false, true);
    add(-1, 430, 10, 200, 60, 0, 0, 0, 0, 0, 0x60203040u, false, true);
    add(-1, 0, 470, 640, 10, 0, 0, 0, 0, 0, 0x40FFFFFFu, false, true);
    return list;
}

// A terrain tile of the stretch list: ground under a wavy line whose top pixel is partly
// covered (a one-pixel soft edge), with a round hole; about half of it is transparent.
std::vector<uint32_t> softTileImage(uint32_t size, uint32_t seed) {
    std::vector<uint32_t> img(size * size);
    const float holeX = 40.0f + static_cast<float>(hash(seed) % (size - 80));
    const float holeY = size * 0.7f, holeRadius = size * 0.1f;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const float ground = size * 0.5f + 30.0f * std::sin((x + seed * size) * 0.03f);
            const float cover = std::clamp(y + 1.0f - ground, 0.0f, 1.0f);
            const bool hole = std::hypot(x - holeX, y - holeY) < holeRadius;
            const auto alpha = hole ? 0u : static_cast<uint32_t>(cover * 255.0f + 0.5f);
            const uint32_t n = hash(x * 131 + y * 7919 + seed) & 63;
            img[y * size + x] = alpha << 24 | (120 + n) << 16 | (80 + n / 2) << 8 | 40;
        }
    }
    return img;
}

DrawList stretchList(uint32_t width, uint32_t height) {
    const float s = width / 640.0f;
    DrawList list{width, height, 0xFF000000u, {}, true};
    auto add = [&](int tex, float x, float y, float w, float h, float sw, float sh, float rot,
                   uint32_t colour, bool linear, float sx = 0, float sy = 0) {
        list.quads.push_back(
            {tex, x * s, y * s, w * s, h * s, sx, sy, sw, sh, rot, colour, linear, true});
    };
    list.quads.push_back(
        {0, -1 * s, -145 * s, 960 * s, 768 * s, 0, 0, 1024, 1024, 0, 0xFFFFFFFFu, true, false});
    for (int i = 0; i < 6; ++i) {
        add(1 + i, (i % 3) * 256.0f, (i / 3) * 256.0f, 256, 256, 256, 256, 0, 0xFFFFFFFFu, false);
    }
    for (uint32_t i = 0; i < 36; ++i) {
        const auto x = static_cast<float>(hash(2 * i + 1) % (640 - 64));
        const auto y = static_cast<float>(hash(2 * i + 2) % (480 - 64));
        const bool turned = i % 2 == 1;
        const float rot = turned ? 0.1f + 0.4f * static_cast<float>(i / 2) / 17.0f : 0.0f;
        add(7 + static_cast<int>(i % 4), x, y, 64, 64, 64, 64, rot, 0xFFFFFFFFu, turned);
    }
    constexpr float kRowY[] = {8, 26, 236, 424};
    for (int i = 0; i < 100; ++i) {
        const int cell = static_cast<int>(hash(i) % 256);
        add(11, 120.0f + (i % 25) * 16, kRowY[i / 25], 16, 16, 16, 16, 0,
            i < 50 ? 0xFFFFFFFFu : 0xFFFFE080u, false, (cell % 16) * 16.0f, (cell / 16) * 16.0f);
    }
    add(-1, 46, 446, 548, 16, 0, 0, 0, 0x80000000u, false);
    add(-1, 50, 450, 540, 8, 0, 0, 0, 0xC4FF0000u, false);
    add(-1, 50, 450, 270, 8, 0, 0, 0, 0xC40000FFu, false);
    add(-1, 300, 300, 50, 6, 0, 0, 0, 0xFF000000u, false);
    return list;
}

// ---- Our device ---------------------------------------------------------------------------

struct Vtx {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

class DeviceRenderer {
  public:
    explicit DeviceRenderer(const DrawList& list) : list_(list), window_(list.width, list.height) {
        d3d_ = gfx::direct3DCreate(220);
        gfx::PresentParameters pp{};
        pp.windowed = 1;
        pp.swapEffect = gfx::kSwapEffectDiscard;
        pp.backBufferCount = 1;
        pp.enableAutoDepthStencil = 1;
        pp.autoDepthStencilFormat = gfx::Format::D16;
        d3d_->createDevice(0, gfx::kDeviceTypeHal, &window_, gfx::kCreateMixedVertexProcessing, &pp,
                           &device_);
        // The engine's 2D set-up, or screen space (x right, y down, in pixels).
        const auto w = static_cast<float>(list.width), h = static_cast<float>(list.height);
        const gfx::Matrix proj = list.screenSpace
                                     ? gfx::matrixOrthoOffCenterLH(0.0f, w, h, 0.0f, 0, 1)
                                     : gfx::matrixOrthoOffCenterLH(-1.0f, w, 0.0f, h, 0, 1);
        device_->setTransform(gfx::TransformState::Projection, &proj);
        device_->setRenderState(gfx::rs::kLighting, 0);
        device_->setRenderState(gfx::rs::kZEnable, 0);
        device_->setRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
        device_->setRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
        device_->setTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopModulate);
        device_->setVertexShader(gfx::kFvfXyzDiffuseTex1);
    }
    ~DeviceRenderer() {
        for (gfx::Texture* t : textures_) t->release();
        device_->release();
        d3d_->release();
    }

    // Creates the textures in their formats; returns what they sample as.
    std::vector<Picture> load(const std::vector<Picture>& sources) {
        std::vector<Picture> sampled;
        for (const Picture& p : sources) {
            gfx::Texture* t = nullptr;
            device_->createTexture(p.width, p.height, 1, 0, p.format, gfx::Pool::Managed, &t);
            gfx::LockedRect lr{};
            t->lockRect(0, &lr);
            for (uint32_t y = 0; y < p.height; ++y) {
                auto* row = static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
                for (uint32_t x = 0; x < p.width; ++x) {
                    const uint32_t c = p.argb[y * p.width + x];
                    auto* px16 = reinterpret_cast<uint16_t*>(row) + x;
                    switch (p.format) {
                        case gfx::Format::R5G6B5:
                            *px16 = static_cast<uint16_t>((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) |
                                                          (c >> 3 & 0x001F));
                            break;
                        case gfx::Format::A1R5G5B5:
                            *px16 = static_cast<uint16_t>((c >> 16 & 0x8000) | (c >> 9 & 0x7C00) |
                                                          (c >> 6 & 0x03E0) | (c >> 3 & 0x001F));
                            break;
                        case gfx::Format::A4R4G4B4:
                            *px16 = static_cast<uint16_t>((c >> 16 & 0xF000) | (c >> 12 & 0x0F00) |
                                                          (c >> 8 & 0x00F0) | (c >> 4 & 0x000F));
                            break;
                        default:
                            reinterpret_cast<uint32_t*>(row)[x] = c;
                    }
                }
            }
            t->unlockRect(0);
            textures_.push_back(t);
            sampled.push_back(
                Picture{p.width, p.height, p.format,
                        std::vector<uint32_t>(t->texels(), t->texels() + p.width * p.height)});
        }
        return sampled;
    }

    void draw() {
        device_->beginScene();
        device_->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, list_.clearColour, 1.0f,
                       0);
        device_->setRenderState(gfx::rs::kCullMode,
                                list_.screenSpace ? gfx::kCullNone : gfx::kCullCcw);
        for (const Quad& q : list_.quads) {
            setQuadState(q);
            if (list_.screenSpace) {
                drawScreenQuad(q);
            } else {
                drawWorldQuad(q);
            }
        }
        device_->endScene();
    }

    const uint32_t* pixels() { return device_->backBuffer().pixels; }
    void setFastPaths(bool on) { device_->setFastPathsEnabled(on); }

  private:
    struct TexRect {
        float u0, v0, u1, v1;
    };
    // The quad's source rectangle in texture coordinates (all of it when untextured).
    TexRect texRect(const Quad& q) const {
        if (q.texture < 0) return {0, 0, 1, 1};
        const gfx::Texture* t = textures_[q.texture];
        const auto tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
        return {q.sx / tw, q.sy / th, (q.sx + q.sw) / tw, (q.sy + q.sh) / th};
    }

    void setQuadState(const Quad& q) {
        device_->setRenderState(gfx::rs::kAlphaBlendEnable, q.blend ? 1 : 0);
        const uint32_t filter = q.linear ? gfx::kTexfLinear : gfx::kTexfPoint;
        device_->setTextureStageState(0, gfx::tss::kMagFilter, filter);
        device_->setTextureStageState(0, gfx::tss::kMinFilter, filter);
        device_->setTexture(0, q.texture >= 0 ? textures_[q.texture] : nullptr);
    }

    // A quad given by its four screen corners. Pixel centres of the device lie on integer
    // coordinates, the peers' half a pixel further on, hence the half-pixel shift.
    void drawScreenQuad(const Quad& q) {
        const float c = std::cos(q.rotation), s = std::sin(q.rotation);
        const float cx = q.x + q.w / 2 - 0.5f, cy = q.y + q.h / 2 - 0.5f;
        const TexRect t = texRect(q);
        auto corner = [&](float dx, float dy, float u, float v) {
            if (q.rotation == 0.0f) return Vtx{cx + dx, cy + dy, 0, q.colour, u, v};
            return Vtx{cx + c * dx + s * dy, cy - s * dx + c * dy, 0, q.colour, u, v};
        };
        const float hw = q.w / 2, hh = q.h / 2;
        const Vtx v[4] = {corner(-hw, -hh, t.u0, t.v0), corner(hw, -hh, t.u1, t.v0),
                          corner(-hw, hh, t.u0, t.v1), corner(hw, hh, t.u1, t.v1)};
        const gfx::Matrix identity = gfx::matrixIdentity();
        device_->setTransform(gfx::TransformState::World, &identity);
        device_->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, v, sizeof(Vtx));
    }

    // A quad as the engine's sprite batch draws it, through the camera.
    void drawWorldQuad(const Quad& q) {
        const float sh = static_cast<float>(list_.height);
        // Texture u shifted by one whole turn, as the engine's wrapping coordinates come.
        const TexRect t = texRect(q);
        const float wrap = q.texture >= 0 ? 1.0f : 0.0f;
        // The sprite batch's quad: lower-left corner first, world y upwards.
        const Vtx v[4] = {{0, 0, 0, q.colour, wrap + t.u0, t.v1},
                          {0, q.h, 0, q.colour, wrap + t.u0, t.v0},
                          {q.w, 0, 0, q.colour, wrap + t.u1, t.v1},
                          {q.w, q.h, 0, q.colour, wrap + t.u1, t.v0}};
        gfx::Matrix world;
        if (q.rotation == 0.0f) {
            world = gfx::matrixTranslation(q.x, sh - q.y - q.h, 0);
        } else {
            world = gfx::matrixMultiply(
                gfx::matrixMultiply(gfx::matrixTranslation(-q.w / 2, -q.h / 2, 0),
                                    gfx::matrixRotationZ(q.rotation)),
                gfx::matrixTranslation(q.x + q.w / 2, sh - q.y - q.h / 2, 0));
        }
        device_->setTransform(gfx::TransformState::World, &world);
        device_->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, v, sizeof(Vtx));
    }

    const DrawList& list_;
    gfx::HeadlessPresenter window_;
    gfx::Direct3D* d3d_ = nullptr;
    gfx::Device* device_ = nullptr;
    std::vector<gfx::Texture*> textures_;
};

// ---- SDL2's software renderer -------------------------------------------------------------

class SdlRenderer {
  public:
    SdlRenderer(const DrawList& list, const std::vector<Picture>& pictures) : list_(list) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(list.width),
                                                  static_cast<int>(list.height), 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        for (const Picture& p : pictures) {
            SDL_Texture* t =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                  static_cast<int>(p.width), static_cast<int>(p.height));
            SDL_UpdateTexture(t, nullptr, p.argb.data(), static_cast<int>(p.width * 4));
            textures_.push_back(t);
        }
    }
    ~SdlRenderer() {
        for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    bool ok() const { return renderer_ != nullptr; }

    void draw() {
        const uint32_t c = list_.clearColour;
        SDL_SetRenderDrawColor(renderer_, c >> 16 & 255, c >> 8 & 255, c & 255, 255);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderClear(renderer_);
        for (const Quad& q : list_.quads) {
            const Uint8 a = q.colour >> 24, r = q.colour >> 16 & 255, g = q.colour >> 8 & 255,
                        b = q.colour & 255;
            const SDL_Rect dst = pixelRect(q);
            if (q.texture < 0) {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer_, r, g, b, a);
                SDL_RenderFillRect(renderer_, &dst);
                continue;
            }
            SDL_Texture* t = textures_[q.texture];
            SDL_SetTextureBlendMode(t, q.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(t, q.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_SetTextureColorMod(t, r, g, b);
            SDL_SetTextureAlphaMod(t, a);
            const SDL_Rect src{static_cast<int>(q.sx), static_cast<int>(q.sy),
                               static_cast<int>(q.sw), static_cast<int>(q.sh)};
            if (q.rotation == 0.0f) {
                SDL_RenderCopy(renderer_, t, &src, &dst);
            } else {
                // SDL turns clockwise for positive angles, in degrees.
                const SDL_FRect turned{q.x, q.y, q.w, q.h};
                SDL_RenderCopyExF(renderer_, t, &src, &turned,
                                  -q.rotation * 180.0 / std::numbers::pi, nullptr, SDL_FLIP_NONE);
            }
        }
        SDL_RenderPresent(renderer_);
    }

    const uint32_t* pixels() const { return static_cast<const uint32_t*>(surface_->pixels); }
    uint32_t pitch() const { return static_cast<uint32_t>(surface_->pitch / 4); }

  private:
    const DrawList& list_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
};

// ---- pixman ---------------------------------------------------------------------------------

class PixmanRenderer {
  public:
    PixmanRenderer(const DrawList& list, const std::vector<Picture>& pictures)
        : list_(list), target_(list.width * list.height) {
        dst_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, static_cast<int>(list.width),
                                        static_cast<int>(list.height), target_.data(),
                                        static_cast<int>(list.width * 4));
        for (const Picture& p : pictures) {
            // pixman works on premultiplied alpha.
            auto& bits = sources_.emplace_back(p.argb);
            for (uint32_t& c : bits) {
                const uint32_t a = c >> 24;
                c = a << 24 | ((c >> 16 & 255) * a + 127) / 255 << 16 |
                    ((c >> 8 & 255) * a + 127) / 255 << 8 | ((c & 255) * a + 127) / 255;
            }
            images_.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(p.width),
                                                       static_cast<int>(p.height), bits.data(),
                                                       static_cast<int>(p.width * 4)));
        }
    }
    ~PixmanRenderer() {
        for (pixman_image_t* i : images_) pixman_image_unref(i);
        for (auto& [colour, image] : solids_) pixman_image_unref(image);
        pixman_image_unref(dst_);
    }

    void draw() {
        std::fill(target_.begin(), target_.end(), list_.clearColour);
        for (const Quad& q : list_.quads) {
            const pixman_color_t colour = premultiplied(q.colour);
            if (q.texture < 0) {
                const SDL_Rect r = pixelRect(q);
                const pixman_rectangle16_t box{static_cast<int16_t>(r.x), static_cast<int16_t>(r.y),
                                               static_cast<uint16_t>(r.w),
                                               static_cast<uint16_t>(r.h)};
                pixman_image_fill_rectangles(PIXMAN_OP_OVER, dst_, &colour, 1, &box);
                continue;
            }
            const bool plain = q.rotation == 0.0f && q.w == q.sw && q.h == q.sh;
            if (plain) {
                drawPlain(q, colour);
            } else {
                drawTransformed(q, colour);
            }
        }
    }

    const uint32_t* pixels() const { return target_.data(); }

  private:
    // A box of the screen and where the source's pixel for its top-left corner is.
    struct Box {
        int x0, y0, x1, y1;
        int srcX, srcY;
    };

    // The source through the colour: a constant mask for translucent white, the colour
    // through the source's alpha for tinted white glyphs.
    void composite(const Quad& q, const pixman_color_t& colour, const Box& b) {
        if (b.x0 >= b.x1 || b.y0 >= b.y1) return;
        pixman_image_t* src = images_[q.texture];
        const pixman_op_t op = q.blend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
        const int w = b.x1 - b.x0, h = b.y1 - b.y0;
        if (q.colour == 0xFFFFFFFFu) {
            pixman_image_composite32(op, src, nullptr, dst_, b.srcX, b.srcY, 0, 0, b.x0, b.y0, w,
                                     h);
        } else if ((q.colour & 0x00FFFFFFu) == 0x00FFFFFFu) {
            pixman_image_composite32(op, src, solid(colour), dst_, b.srcX, b.srcY, 0, 0, b.x0, b.y0,
                                     w, h);
        } else {
            pixman_image_composite32(op, solid(colour), src, dst_, 0, 0, b.srcX, b.srcY, b.x0, b.y0,
                                     w, h);
        }
    }

    // Unscaled and unrotated: no transform, the source placed by offsets, the box the quad.
    void drawPlain(const Quad& q, const pixman_color_t& colour) {
        pixman_image_t* src = images_[q.texture];
        pixman_image_set_transform(src, nullptr);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        const SDL_Rect r = pixelRect(q);
        const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        const int x1 = std::min(static_cast<int>(list_.width), r.x + r.w);
        const int y1 = std::min(static_cast<int>(list_.height), r.y + r.h);
        composite(q, colour,
                  Box{x0, y0, x1, y1, static_cast<int>(q.sx) + x0 - r.x,
                      static_cast<int>(q.sy) + y0 - r.y});
    }

    // Scaled or rotated: a transform from the screen to the source; the box is the quad's
    // (its bounding box when turned).
    void drawTransformed(const Quad& q, const pixman_color_t& colour) {
        pixman_image_t* src = images_[q.texture];
        // Destination to source: about the quad's centre, undo the turn, scale to texels.
        const double cx = q.x + q.w / 2.0, cy = q.y + q.h / 2.0;
        const double c = std::cos(q.rotation), s = std::sin(q.rotation);
        const double kx = q.sw / q.w, ky = q.sh / q.h;
        pixman_f_transform f;
        // On screen (y down) a counter-clockwise turn by r maps a local d to
        // (c dx + s dy, -s dx + c dy); its inverse is (c dx - s dy, s dx + c dy).
        f.m[0][0] = c * kx;
        f.m[0][1] = -s * kx;
        f.m[0][2] = (-c * cx + s * cy + q.w / 2.0) * kx + q.sx;
        f.m[1][0] = s * ky;
        f.m[1][1] = c * ky;
        f.m[1][2] = (-s * cx - c * cy + q.h / 2.0) * ky + q.sy;
        f.m[2][0] = 0;
        f.m[2][1] = 0;
        f.m[2][2] = 1;
        pixman_transform t;
        pixman_transform_from_pixman_f_transform(&t, &f);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, q.linear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                                nullptr, 0);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
        const double ex = (std::fabs(c) * q.w + std::fabs(s) * q.h) / 2.0;
        const double ey = (std::fabs(s) * q.w + std::fabs(c) * q.h) / 2.0;
        const int x0 = std::max(0, static_cast<int>(std::floor(cx - ex)));
        const int y0 = std::max(0, static_cast<int>(std::floor(cy - ey)));
        const int x1 =
            std::min(static_cast<int>(list_.width), static_cast<int>(std::ceil(cx + ex)));
        const int y1 =
            std::min(static_cast<int>(list_.height), static_cast<int>(std::ceil(cy + ey)));
        composite(q, colour, Box{x0, y0, x1, y1, x0, y0});
    }

    static pixman_color_t premultiplied(uint32_t argb) {
        const uint32_t a = argb >> 24;
        auto ch = [&](int shift) {
            return static_cast<uint16_t>(((argb >> shift & 255) * a / 255) * 257);
        };
        return pixman_color_t{ch(16), ch(8), ch(0), static_cast<uint16_t>(a * 257)};
    }
    pixman_image_t* solid(const pixman_color_t& c) {
        const uint64_t key =
            uint64_t{c.red} << 48 | uint64_t{c.green} << 32 | uint64_t{c.blue} << 16 | c.alpha;
        auto it = solids_.find(key);
        if (it == solids_.end())
            it = solids_.emplace(key, pixman_image_create_solid_fill(&c)).first;
        return it->second;
    }

    const DrawList& list_;
    std::vector<uint32_t> target_;
    pixman_image_t* dst_ = nullptr;
    std::vector<std::vector<uint32_t>> sources_;
    std::vector<pixman_image_t*> images_;
    std::map<uint64_t, pixman_image_t*> solids_;
};

// ---- Set-up, comparison, benchmarks -----------------------------------------------------------

enum class SceneKind { Reference, Stretch };

// The textures of a list: background, six tiles, four sprites, the glyph sheet.
std::vector<Picture> sourcePictures(SceneKind kind) {
    std::vector<Picture> p;
    if (kind == SceneKind::Reference) {
        std::vector<uint32_t> bg = backgroundImage(960, 768), padded(1024 * 1024, 0xFF000000u);
        for (uint32_t y = 0; y < 768; ++y) {
            std::copy(bg.begin() + y * 960, bg.begin() + (y + 1) * 960, padded.begin() + y * 1024);
        }
        p.push_back({1024, 1024, gfx::Format::R5G6B5, padded});
        for (uint32_t i = 0; i < 6; ++i)
            p.push_back({256, 256, gfx::Format::A1R5G5B5, tileImage(256, i)});
    } else {
        p.push_back({1024, 1024, gfx::Format::R5G6B5, backgroundImage(1024, 1024)});
        for (uint32_t i = 0; i < 6; ++i)
            p.push_back({256, 256, gfx::Format::A8R8G8B8, softTileImage(256, i)});
    }
    const uint32_t tints[] = {0xFFE04040u, 0xFF40E040u, 0xFF4040E0u, 0xFFE0E040u};
    for (uint32_t tint : tints) p.push_back({64, 64, gfx::Format::A1R5G5B5, spriteImage(64, tint)});
    p.push_back({256, 256, gfx::Format::A4R4G4B4, glyphSheet(256)});
    return p;
}

// Mean absolute difference per channel, over all pixels.
double meanDifference(const uint32_t* a, uint32_t aPitch, const uint32_t* b, uint32_t bPitch,
                      uint32_t w, uint32_t h) {
    uint64_t sum = 0;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = a[y * aPitch + x], q = b[y * bPitch + x];
            for (int s = 0; s < 24; s += 8) {
                sum += static_cast<uint64_t>(
                    std::abs(static_cast<int>(p >> s & 255) - static_cast<int>(q >> s & 255)));
            }
        }
    }
    return static_cast<double>(sum) / (3.0 * w * h);
}

// Pictures further apart than this are not the same list drawn.
constexpr double kComparable = 4.0;

// The list for the peers: the engine's projection runs from x = -1 at the left edge to the
// width at the right, so the device puts world x at (x + 1) * W / (W + 1) on the screen. The
// peers draw each quad where the device puts it, but at its own size, so that they keep their
// fastest case (copies without scaling) while the pictures still line up.
DrawList placedAsDevice(const DrawList& list) {
    DrawList placed = list;
    const float k = static_cast<float>(list.width) / static_cast<float>(list.width + 1);
    for (Quad& q : placed.quads) {
        if (q.rotation == 0.0f) {
            q.x = std::ceil((q.x + 1.0f) * k);  // the first pixel the device covers
            q.y = std::ceil(q.y);
        } else {
            q.x = (q.x + q.w / 2.0f + 1.0f) * k - q.w / 2.0f;  // the same centre
        }
    }
    return placed;
}

struct Scene {
    DrawList list, peerList;
    std::unique_ptr<DeviceRenderer> device;
    std::unique_ptr<SdlRenderer> sdl;
    std::unique_ptr<PixmanRenderer> pixman;
    double sdlDifference = 0, pixmanDifference = 0;
};

std::string gScreenshotDir;

const char* sceneName(SceneKind kind) {
    return kind == SceneKind::Reference ? "reference" : "stretch";
}

void writeScreenshots(SceneKind kind, const Scene& s, uint32_t width, uint32_t height) {
    const std::string stem = gScreenshotDir + "/" + sceneName(kind) + "-" + std::to_string(width) +
                             "x" + std::to_string(height);
    gfx::writePngFile(stem + "-device.png", s.device->pixels(), width, height, width);
    gfx::writePngFile(stem + "-sdl.png", s.sdl->pixels(), width, height, s.sdl->pitch());
    gfx::writePngFile(stem + "-pixman.png", s.pixman->pixels(), width, height, width);
}

Scene& scene(SceneKind kind, uint32_t width, uint32_t height) {
    static std::map<std::pair<SceneKind, uint32_t>, std::unique_ptr<Scene>> scenes;
    auto& slot = scenes[{kind, width}];
    if (!slot) {
        slot = std::make_unique<Scene>();
        Scene& s = *slot;
        s.list = kind == SceneKind::Reference ? referenceList(width, height)
                                              : stretchList(width, height);
        s.device = std::make_unique<DeviceRenderer>(s.list);
        const std::vector<Picture> sampled = s.device->load(sourcePictures(kind));
        s.peerList = kind == SceneKind::Reference ? placedAsDevice(s.list) : s.list;
        s.sdl = std::make_unique<SdlRenderer>(s.peerList, sampled);
        s.pixman = std::make_unique<PixmanRenderer>(s.peerList, sampled);
        s.device->draw();
        s.sdl->draw();
        s.pixman->draw();
        s.sdlDifference = meanDifference(s.device->pixels(), width, s.sdl->pixels(), s.sdl->pitch(),
                                         width, height);
        s.pixmanDifference =
            meanDifference(s.device->pixels(), width, s.pixman->pixels(), width, width, height);
        std::printf(
            "%s frame %ux%u: mean channel difference from the device: sdl %.2f, pixman %.2f\n",
            sceneName(kind), width, height, s.sdlDifference, s.pixmanDifference);
        if (!gScreenshotDir.empty()) writeScreenshots(kind, s, width, height);
    }
    return *slot;
}

template <typename Draw>
void runFrames(benchmark::State& state, Draw&& draw) {
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    // A rate counter divides by the CPU time of the drawing thread.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void deviceFrame(benchmark::State& state, SceneKind kind, uint32_t w, uint32_t h) {
    Scene& s = scene(kind, w, h);
    runFrames(state, [&] { s.device->draw(); });
}

// The same list with every pixel through the general pipeline, to show what the specialised
// loops and the rectangle path bring.
void deviceGeneralFrame(benchmark::State& state, SceneKind kind, uint32_t w, uint32_t h) {
    Scene& s = scene(kind, w, h);
    s.device->setFastPaths(false);
    runFrames(state, [&] { s.device->draw(); });
    s.device->setFastPaths(true);
}

void sdlFrame(benchmark::State& state, SceneKind kind, uint32_t w, uint32_t h) {
    Scene& s = scene(kind, w, h);
    if (!s.sdl->ok()) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    if (s.sdlDifference > kComparable) {
        state.SkipWithError("SDL picture differs from the device's");
        return;
    }
    runFrames(state, [&] { s.sdl->draw(); });
}

void pixmanFrame(benchmark::State& state, SceneKind kind, uint32_t w, uint32_t h) {
    Scene& s = scene(kind, w, h);
    if (s.pixmanDifference > kComparable) {
        state.SkipWithError("pixman picture differs from the device's");
        return;
    }
    runFrames(state, [&] { s.pixman->draw(); });
}

// Keeps the median fps of each benchmark for the closing line.
// Plain text (no colour codes), so the closing lines can be read by scripts.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.aggregate_name != "median") continue;
            const auto it = r.counters.find("fps");
            if (it != r.counters.end()) medians[r.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--screenshots=", 0) == 0) {
            gScreenshotDir = a.substr(14);
        } else if (a == "--help" || a == "-h") {
            std::printf(
                "usage: %s [--screenshots=DIR] [benchmark options]\n"
                "Draws the reference and stretch frames with the software device, SDL2's\n"
                "software renderer and pixman, at 640x480 and 1280x960, and prints the median\n"
                "frames per CPU-second of the drawing thread.\n"
                "--screenshots=DIR  also write the pictures of each scene and size as PNG "
                "files.\n\n",
                argv[0]);
            args.push_back(argv[i]);
        } else {
            args.push_back(argv[i]);
        }
    }
    static char repetitions[] = "--benchmark_repetitions=7";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    // The repetitions of all renderers run in a shuffled order, so that a change in the
    // machine's speed during the run (a neighbour's load, a clock step) falls on all of them
    // alike rather than on whichever renderer runs then.
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    for (char* option : {interleaving, aggregates, repetitions}) {
        args.insert(args.begin() + 1, option);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    constexpr std::pair<uint32_t, uint32_t> kSizes[] = {{640, 480}, {1280, 960}};
    for (const SceneKind kind : {SceneKind::Reference, SceneKind::Stretch}) {
        for (const auto& [w, h] : kSizes) {
            const std::string prefix = std::string(sceneName(kind)) + "_frame/";
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            auto add = [&](const char* renderer, auto fn) {
                benchmark::RegisterBenchmark((prefix + renderer + "/" + size).c_str(), fn, kind, w,
                                             h)
                    ->Unit(benchmark::kMillisecond);
            };
            add("device", deviceFrame);
            if (w == 640) add("device-general", deviceGeneralFrame);
            add("sdl", sdlFrame);
            add("pixman", pixmanFrame);
        }
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::fflush(stdout);
    std::printf(
        "fps: frames per CPU-second of the drawing thread, medians over the repetitions; "
        "one core\n");
    for (const SceneKind kind : {SceneKind::Reference, SceneKind::Stretch}) {
        for (const auto& [w, h] : kSizes) {
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            auto fps = [&](const char* renderer) {
                const auto it = reporter.medians.find(std::string(sceneName(kind)) + "_frame/" +
                                                      renderer + "/" + size);
                return it == reporter.medians.end() ? 0.0 : it->second;
            };
            std::printf("%s-frame %s: device %.1f fps, sdl %.1f fps, pixman %.1f fps\n",
                        sceneName(kind), size.c_str(), fps("device"), fps("sdl"), fps("pixman"));
        }
    }
    return 0;
}
