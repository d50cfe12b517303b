#include "tools/makeassets/landscape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/makeassets/noise.h"
#include "tools/makeassets/palette.h"
#include "tools/makeassets/terrain_painter.h"

namespace makeassets {

using tools::Canvas;
using tools::Rgba;

namespace {

// The main ground's top edge: a Catmull-Rom curve through hand-placed points, then bumps
// whose size fades out over the landing grounds.
float groundTop(float x) {
    static const std::array<std::array<float, 2>, 23> points = {{
        {0, 282},    {40, 328},   {75, 341},   {130, 344},  {170, 348},  {210, 392},
        {250, 476},  {305, 526},  {350, 512},  {385, 458},  {410, 410},  {432, 382},
        {470, 378},  {560, 380},  {700, 384},  {850, 378},  {1000, 382}, {1040, 380},
        {1090, 334}, {1140, 262}, {1195, 240}, {1240, 248}, {1280, 272},
    }};
    float y = curveThrough(points, x);
    // Landing grounds: around the human's start and under the computer players.
    float calm = std::max(smoothstep(30, 60, x) * (1 - smoothstep(160, 190, x)),
                          smoothstep(480, 520, x) * (1 - smoothstep(1030, 1060, x)));
    float rough = 1.0f - 0.8f * calm;
    return y + rough * (ridge1d(x / 70.0f, 11, 3) * 6.0f + ridge1d(x / 19.0f, 12, 2) * 1.5f);
}

bool inLedge(float x, float y) {
    // A ledge reaching west over the valley from its eastern wall.
    if (x < 336 || x > 450) return false;
    float top = 379 + ridge1d(x / 25.0f, 21, 2) * 1.5f;
    float tip = smoothstep(336, 352, x);
    float under = 388 + (x - 340) * 0.55f + ridge1d(x / 9.0f, 22, 2) * 4.0f;
    return y >= top + (1 - tip) * 6 && y <= under - (1 - tip) * 4;
}

bool inCave(float x, float y) {
    // A cave under the eastern hill, open towards the plain.
    float dx = (x - 1152) / 58.0f, dy = (y - 338) / (y > 338 ? 14.0f : 34.0f);
    float wobble = fbm(x / 14.0f, y / 14.0f, 31, 2) * 0.35f;
    return dx * dx + dy * dy < 1.0f - wobble + 0.15f;
}

struct Island {
    float cx, cy, halfWidth, depth;
    uint32_t seed;
};

bool inIsland(const Island& is, float x, float y) {
    float u = (x - is.cx) / is.halfWidth;
    if (u <= -1 || u >= 1) return false;
    float top = is.cy - 7 * (1 - u * u) + ridge1d(x / 12.0f, is.seed, 2) * 1.5f;
    float bottom =
        is.cy +
        is.depth * std::pow(1 - u * u, 1.6f) * (0.75f + 0.5f * fbm(x / 11.0f, 0, is.seed + 1, 3)) +
        4;
    return y >= top && y <= bottom;
}

const Island kIslands[] = {
    {300, 185, 66, 58, 41},
    {1172, 110, 56, 46, 43},
};

bool solidAt(int x, int y) {
    float fx = x + 0.5f, fy = y + 0.5f;
    for (const Island& is : kIslands) {
        if (inIsland(is, fx, fy)) return true;
    }
    if (inLedge(fx, fy)) return true;
    if (fy < groundTop(fx)) return false;
    return !inCave(fx, fy);
}

// Ordered dithering to the 5-6-5 steps the game keeps of a background.
Rgba dithered565(Rgba c, int px, int py) {
    static const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    float dither = (bayer[py & 3][px & 3] + 0.5f) / 16.0f;
    auto quantise = [dither](uint8_t value, int levels) {
        float q = std::floor(value / 255.0f * levels + dither);
        q = std::clamp(q, 0.0f, static_cast<float>(levels));
        return static_cast<uint8_t>(std::lround(q * 255.0f / levels));
    };
    return Rgba{quantise(c.r, 31), quantise(c.g, 63), quantise(c.b, 31), 255};
}

// The horizon of a sea background, in the background's design rows (0..768).
constexpr float kSeaLevel = 540;

// The open sea below the horizon: paler and calmer far away, deeper blue and longer swells
// near, with light streaks on the wave crests and the sun's glitter under it.
Rgba seaAt(float u, float v, const SkyStyle& style) {
    float nearness = std::clamp((v - kSeaLevel) / (768 - kSeaLevel), 0.0f, 1.0f);
    Rgba c = mix(mix(style.haze, tools::rgb(0x6FA9CF), 0.7f), tools::rgb(0x2D6398),
                 std::pow(nearness, 0.7f));
    float stretch = 1 + nearness * 5;  // swells look longer and taller nearer the viewer
    float swell = fbm(u / (30 * stretch), v / (1.5f + nearness * 4), 331, 3);
    if (swell > 0.62f) c = mix(c, tools::rgb(0xE4F3FA), std::min((swell - 0.62f) * 5, 0.6f));
    if (swell < 0.32f) c = tools::shade(c, 0.92f);
    float glitterWidth = 30 + nearness * 70;
    float glitter = std::clamp(1 - std::fabs(u - style.sunU) / glitterWidth, 0.0f, 1.0f);
    if (glitter > 0 &&
        hash2(static_cast<int>(u / 3), static_cast<int>(v / 2), 332) < glitter * 0.5f)
        c = mix(c, tools::rgb(0xFFF6D5), 0.7f);
    return c;
}

}  // namespace

Canvas makeTerrain() {
    return paintTerrain(TerrainShape{solidAt, groundTop});
}

Canvas makeBackground(const SkyStyle& style) {
    constexpr int kSize = 1024;
    constexpr float kDesignW = 960, kDesignH = 768;  // the sprite's size in the game
    Canvas out(kSize, kSize);
    const Rgba skyTop = style.skyTop, skyHorizon = style.skyHorizon, haze = style.haze;
    auto ridge = [](float u, float base, float height, float scale, uint32_t seed) {
        float r = ridge1d(u / scale, seed, 4);
        float sharp = 1 - std::fabs(ridge1d(u / (scale * 0.45f), seed + 5, 2));
        return base - height * (0.55f * r + 0.45f * sharp);
    };
    struct Peak {
        float u, v, slope, lean;
        uint32_t seed;
    };
    std::vector<Peak> peaks;
    Rng rng(0xB4C6u);
    for (float u = -40; u < kDesignW + 80; u += rng.range(85, 135)) {
        peaks.push_back(Peak{u, rng.range(300, 420), rng.range(0.75f, 1.15f),
                             rng.range(-0.35f, 0.2f),
                             static_cast<uint32_t>(400 + peaks.size() * 7)});
    }
    std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.v < b.v; });
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            // Design coordinates: what the game shows at this place after stretching.
            float u = (px + 0.5f) * kDesignW / kSize, v = (py + 0.5f) * kDesignH / kSize;
            Rgba c = mix(skyTop, skyHorizon, std::pow(std::clamp(v / 560.0f, 0.0f, 1.0f), 1.4f));
            // Sun with a soft glow.
            float sd = std::sqrt((u - style.sunU) * (u - style.sunU) +
                                 (v - style.sunV) * (v - style.sunV));
            c = mix(c, tools::rgb(0xFFF6D5), std::clamp(1.0f - sd / 150.0f, 0.0f, 1.0f) * 0.45f);
            if (sd < 34) c = mix(tools::rgb(0xFFF3C4), tools::rgb(0xFFFBEA), 1 - sd / 34);
            // Clouds: noise bands, flat-bottomed, lit from above.
            for (int layer = 0; layer < 2; ++layer) {
                float cy = layer == 0 ? 130.0f : 255.0f;
                float n = fbm(u / (layer == 0 ? 140.0f : 110.0f), v / 38.0f, 201 + layer, 5);
                float band = 1 - std::fabs(v - cy) / 70.0f;
                float density = std::clamp((n - 0.52f + band * 0.22f) * 4.0f, 0.0f, 1.0f) *
                                std::clamp(band * 3, 0.0f, 1.0f);
                if (density > 0) {
                    float lit = std::clamp((cy + 20 - v) / 60.0f + 0.5f, 0.0f, 1.0f);
                    Rgba cloud = mix(tools::rgb(0xC9DCEC), tools::rgb(0xFFFFFF), lit);
                    c = mix(c, cloud, density * 0.9f);
                }
            }
            // Far mountains with snow, then nearer ranges, each hazier the farther it is.
            // Far mountains: the highest peak over this column decides; its face left of
            // the ridge line is lit, the other in shade, and high peaks carry snow.
            // Peaks are painted tallest first, so lower ones stand in front of them.
            const Peak* front = nullptr;
            float far = 0;
            for (const Peak& pk : peaks) {
                float top =
                    pk.v + std::fabs(u - pk.u) * pk.slope + ridge1d(u / 9.0f, pk.seed, 2) * 3;
                if (v >= top) {
                    far = top;
                    front = &pk;
                }
            }
            if (front != nullptr && v >= far) {
                float ridgeLine = front->u + (v - front->v) * front->lean +
                                  ridge1d(v / 14.0f, front->seed + 1, 2) * 6;
                bool lit = u < ridgeLine;
                // Lower peaks stand nearer: a little deeper in colour.
                float nearness = std::clamp((front->v - 300) / 120.0f, 0.0f, 1.0f);
                Rgba rock = lit ? mix(tools::rgb(0xB3BDDD), tools::rgb(0x98A6CF), nearness)
                                : mix(tools::rgb(0x939FC8), tools::rgb(0x7886B6), nearness);
                float snowDepth =
                    (430 - front->v) * 0.45f + ridge1d(u / 6.0f, front->seed + 2, 2) * 7;
                if (v < front->v + snowDepth)
                    rock = lit ? tools::rgb(0xF6F8FC) : tools::rgb(0xCBD3EA);
                rock = tools::shade(rock, 0.97f + 0.06f * fbm(u / 10, v / 10, 302, 2));
                c = mix(rock, haze, 0.2f + std::clamp((v - front->v) / 260.0f, 0.0f, 1.0f) * 0.45f);
            }
            if (style.sea) {
                if (v >= kSeaLevel) c = seaAt(u, v, style);
                out.at(px, py) = dithered565(c, px, py);
                continue;
            }
            float mid = ridge(u, 540, 80, 110, 311);
            if (v >= mid) {
                Rgba rock =
                    mix(tools::rgb(0x6F8FB8), tools::rgb(0x5F7FA8), fbm(u / 14, v / 14, 312, 2));
                c = mix(rock, haze, 0.15f + std::clamp((v - mid) / 200.0f, 0.0f, 1.0f) * 0.3f);
            }
            // Rows of pointed trees on the nearest hills, each row nearer, larger and darker.
            for (int row = 0; row < 4; ++row) {
                float spacing = 8.0f + row * 3.0f;
                float shifted = u + row * 37.0f;
                float rowTop =
                    ridge(u, 600 + row * 42.0f, 40 - row * 6.0f, 70 + row * 20.0f, 321 + row * 3);
                float cell = std::fmod(shifted, spacing);
                float height =
                    hash2(static_cast<int>(shifted / spacing), row, 322) * (10 + row * 4) + 6 +
                    row * 3;
                float tree = height * (1 - std::fabs(cell - spacing / 2) / (spacing / 2));
                if (v < rowTop - tree) continue;
                float depthT = row / 3.0f;
                Rgba green = mix(tools::rgb(0x5E9A86), tools::rgb(0x2F5F55), depthT);
                bool litSide = cell < spacing / 2;
                if (!litSide) green = tools::shade(green, 0.9f);
                green = tools::shade(green, 0.96f + 0.08f * fbm(u / 6, v / 6, 323 + row, 2));
                c = mix(green, haze, 0.3f * (1 - depthT));
            }
            out.at(px, py) = dithered565(c, px, py);
        }
    }
    return out;
}

}  // namespace makeassets
