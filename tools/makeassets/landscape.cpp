#include "tools/makeassets/landscape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/common/map_package.h"
#include "tools/common/shapes.h"
#include "tools/makeassets/noise.h"
#include "tools/makeassets/palette.h"

namespace makeassets {

using tools::Canvas;
using tools::Rgba;

namespace {

constexpr int kW = tools::kMapWidth;
constexpr int kH = tools::kMapHeight;

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The main ground's top edge: a Catmull-Rom curve through hand-placed points, then bumps
// whose size fades out over the landing grounds.
float groundTop(float x) {
    static const std::array<std::array<float, 2>, 23> points = {{
        {0, 282},    {40, 328},   {75, 341},   {130, 344},  {170, 348},  {210, 392},
        {250, 476},  {305, 526},  {350, 512},  {385, 458},  {410, 410},  {432, 382},
        {470, 378},  {560, 380},  {700, 384},  {850, 378},  {1000, 382}, {1040, 380},
        {1090, 334}, {1140, 262}, {1195, 240}, {1240, 248}, {1280, 272},
    }};
    size_t i = 0;
    while (i + 2 < points.size() && points[i + 1][0] <= x) ++i;
    const auto& p1 = points[i];
    const auto& p2 = points[i + 1];
    const auto& p0 = points[i == 0 ? 0 : i - 1];
    const auto& p3 = points[std::min(i + 2, points.size() - 1)];
    float t = std::clamp((x - p1[0]) / (p2[0] - p1[0]), 0.0f, 1.0f);
    // Tangents scaled to the segment's width, so uneven spacing does not overshoot.
    float m1 = (p2[1] - p0[1]) / (p2[0] - p0[0] + 1e-3f) * (p2[0] - p1[0]);
    float m2 = (p3[1] - p1[1]) / (p3[0] - p1[0] + 1e-3f) * (p2[0] - p1[0]);
    float t2 = t * t, t3 = t2 * t;
    float y = (2 * t3 - 3 * t2 + 1) * p1[1] + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2[1] +
              (t3 - t2) * m2;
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

Rgba stratum(float x, float y, float top) {
    static const Rgba bands[] = {tools::rgb(0xA8744A), tools::rgb(0x8C684F), tools::rgb(0xB78B5B),
                                 tools::rgb(0x7B5A45), tools::rgb(0x9A7B60), tools::rgb(0x86604A)};
    // Bands follow the surface loosely and wander with the noise.
    float v = (y - 0.45f * (top - 380)) / 26.0f + fbm(x / 160.0f, y / 160.0f, 51, 3) * 2.2f;
    float f = v - std::floor(v);
    int band = static_cast<int>(std::floor(v)) % 6;
    if (band < 0) band += 6;
    Rgba c = bands[band];
    if (f < 0.08f) c = tools::shade(c, 0.82f);  // a darker seam between layers
    return c;
}

}  // namespace

Canvas makeTerrain() {
    std::vector<uint8_t> solid(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) solid[static_cast<size_t>(y) * kW + x] = solidAt(x, y) ? 1 : 0;
    }
    auto isSolid = [&](int x, int y) {
        if (x < 0 || x >= kW || y >= kH) return true;  // the ground goes on past the edges
        if (y < 0) return false;
        return solid[static_cast<size_t>(y) * kW + x] != 0;
    };

    // Per pixel: how far below the air above it (depth) and above the air below (lift).
    std::vector<int> depth(solid.size()), lift(solid.size());
    for (int x = 0; x < kW; ++x) {
        int run = 0;
        for (int y = 0; y < kH; ++y) {
            run = isSolid(x, y) ? run + 1 : 0;
            depth[static_cast<size_t>(y) * kW + x] = run;
        }
        run = 1000;
        for (int y = kH - 1; y >= 0; --y) {
            run = isSolid(x, y) ? run + 1 : 0;
            lift[static_cast<size_t>(y) * kW + x] = run;
        }
    }

    Canvas out(kW, kH);
    const Rgba grassLight = tools::rgb(0x86CF4E), grass = tools::rgb(0x5DAE3C),
               grassDark = tools::rgb(0x3E8A34), roots = tools::rgb(0x5A3F2C),
               soil = tools::rgb(0x8F5E37), edge = tools::rgb(0x2E2120),
               edgeGrass = tools::rgb(0x24521F), underside = tools::rgb(0x4B3427);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            size_t i = static_cast<size_t>(y) * kW + x;
            if (!solid[i]) {
                out.at(x, y) = tools::withAlpha(edge, 0);
                continue;
            }
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float d = static_cast<float>(depth[i]);
            float dn = d + (fbm(fx / 5.0f, fy / 5.0f, 61, 2) - 0.5f) * 5.0f;
            Rgba c;
            if (dn < 4) {
                c = mix(grassLight, grass, dn / 4);
            } else if (dn < 8) {
                c = mix(grass, grassDark, (dn - 4) / 4);
            } else if (dn < 11) {
                c = roots;
            } else if (dn <
                       (fy - groundTop(fx) > d + 4 ? 14.0f : 34 + fbm(fx / 30.0f, 0, 62, 2) * 14)) {
                // Topsoil; thinner on cave floors and under ledges than on the open ground.
                c = mix(soil, tools::shade(soil, 0.85f), fbm(fx / 9.0f, fy / 9.0f, 63, 2));
            } else {
                c = stratum(fx, fy, groundTop(fx));
            }
            // Texture: soft blotches and a fine grain.
            float tex =
                0.9f + 0.2f * fbm(fx / 7.0f, fy / 7.0f, 71, 3) + (hash2(x, y, 72) - 0.5f) * 0.06f;
            c = tools::shade(c, tex);
            // Deeper ground is darker; undersides of ledges and islands are in shadow.
            if (dn >= 8) {
                float below = std::max(d, fy - groundTop(fx));
                c = tools::shade(c, 1.0f - std::min(below, 260.0f) / 260.0f * 0.28f);
            }
            float l = static_cast<float>(lift[i]);
            if (l < 10) c = mix(c, underside, (1 - l / 10) * 0.75f);
            // Outline: pixels touching air get the edge colour, green on the grass.
            bool nearAir = false;
            for (int oy = -1; oy <= 1 && !nearAir; ++oy) {
                for (int ox = -1; ox <= 1 && !nearAir; ++ox) nearAir = !isSolid(x + ox, y + oy);
            }
            if (nearAir) c = dn < 8 && l > 3 ? edgeGrass : edge;
            c.a = 255;
            out.at(x, y) = c;
        }
    }

    // Stones in the soil and the strata, with a highlight and an outline of their own.
    Rng rng(0x57041E5u);
    for (int n = 0; n < 170; ++n) {
        float sx = rng.range(0, kW), sy = rng.range(220, kH);
        float rx = rng.range(2.5f, 7.0f), ry = rx * rng.range(0.55f, 0.8f);
        int cx = static_cast<int>(sx), cy = static_cast<int>(sy);
        bool fits = true;
        for (int oy = -static_cast<int>(ry) - 3; oy <= static_cast<int>(ry) + 3 && fits; ++oy) {
            for (int ox = -static_cast<int>(rx) - 3; ox <= static_cast<int>(rx) + 3 && fits; ++ox) {
                int px = cx + ox, py = cy + oy;
                fits = px >= 0 && px < kW && py >= 0 && py < kH &&
                       solid[static_cast<size_t>(py) * kW + px] &&
                       depth[static_cast<size_t>(py) * kW + px] > 14 &&
                       lift[static_cast<size_t>(py) * kW + px] > 6;
            }
        }
        if (!fits) continue;
        Rgba stone = mix(tools::rgb(0x9A97A3), tools::rgb(0x6F6A78), rng.unit());
        for (int oy = -static_cast<int>(ry) - 2; oy <= static_cast<int>(ry) + 2; ++oy) {
            for (int ox = -static_cast<int>(rx) - 2; ox <= static_cast<int>(rx) + 2; ++ox) {
                float ex = (ox + 0.5f) / rx, ey = (oy + 0.5f) / ry;
                float r = std::sqrt(ex * ex + ey * ey);
                if (r > 1.0f + 1.2f / std::min(rx, ry)) continue;
                Rgba& p = out.at(cx + ox, cy + oy);
                if (r > 1.0f) {
                    p = tools::withAlpha(tools::shade(p, 0.55f), 255);
                } else {
                    float light = (ex + ey) < -0.6f ? 1.2f : (ex + ey) > 0.7f ? 0.8f : 1.0f;
                    p = tools::shade(stone, light * (0.95f + 0.1f * hash2(cx + ox, cy + oy, 81)));
                }
            }
        }
    }
    return out;
}

Canvas makeBackground() {
    constexpr int kSize = 1024;
    constexpr float kDesignW = 960, kDesignH = 768;  // the sprite's size in the game
    Canvas out(kSize, kSize);
    const Rgba skyTop = tools::rgb(0x3F7FCF), skyHorizon = tools::rgb(0xD3ECF4),
               haze = tools::rgb(0xBFD9EA);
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
    const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            // Design coordinates: what the game shows at this place after stretching.
            float u = (px + 0.5f) * kDesignW / kSize, v = (py + 0.5f) * kDesignH / kSize;
            Rgba c = mix(skyTop, skyHorizon, std::pow(std::clamp(v / 560.0f, 0.0f, 1.0f), 1.4f));
            // Sun with a soft glow.
            float sd = std::sqrt((u - 700) * (u - 700) + (v - 190) * (v - 190));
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
            // Ordered dithering to the 5-6-5 steps the game keeps of this picture.
            float dither = (bayer[py & 3][px & 3] + 0.5f) / 16.0f;
            auto quantise = [dither](uint8_t value, int levels) {
                float q = std::floor(value / 255.0f * levels + dither);
                q = std::clamp(q, 0.0f, static_cast<float>(levels));
                return static_cast<uint8_t>(std::lround(q * 255.0f / levels));
            };
            out.at(px, py) = Rgba{quantise(c.r, 31), quantise(c.g, 63), quantise(c.b, 31), 255};
        }
    }
    return out;
}

Canvas renderMapPreview(const Canvas& terrain, const Canvas& background) {
    Canvas out(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The view that centres the 640x480 screen on this pixel, clamped as the game
            // clamps it, and the background pixel drawn behind it then.
            int vx = std::clamp(320 - x, -640, 0), vy = std::clamp(240 - y, -288, 288);
            float bx = x + vx / 2 + 1, by = y + vy / 2 + 145;
            int sx = std::clamp(static_cast<int>(bx / 960.0f * background.width()), 0,
                                background.width() - 1);
            int sy = std::clamp(static_cast<int>(by / 768.0f * background.height()), 0,
                                background.height() - 1);
            Rgba c = background.at(sx, sy);
            const Rgba& t = terrain.at(x, y);
            if (t.a >= 128) c = t;
            c.a = 255;
            out.at(x, y) = c;
        }
    }
    return out;
}

}  // namespace makeassets
