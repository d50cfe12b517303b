/*
 * Paints the map's terrain from a TerrainShape. The solid test is sampled once into a mask. Two
 * per-column runs follow: depth counts solid pixels down from the air above, and lift counts solid
 * pixels up to the air below. Each solid pixel takes a band by its noise-shifted depth: grass,
 * roots, topsoil, then strata. It is then textured, darkened with distance below the surface,
 * shadowed near the air below and outlined where it touches air. Finally, a fixed-seed Rng
 * scatters stones only where the whole stone fits deep inside the ground.
 */
#include "tools/makeassets/terrain_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/common/map_package.h"
#include "tools/makeassets/noise.h"

namespace makeassets {

using tools::Canvas;
using tools::Rgba;

namespace {

constexpr int kW = tools::kMapWidth;
constexpr int kH = tools::kMapHeight;

// Bands are 26 rows tall, shifted by 0.45 of the surface's offset from row 380 and by noise. With
// top 380, y 500 and no noise, v is 19.23: band 1, fraction 0.23, so no seam.
Rgba stratum(float x, float y, float top) {
    static const Rgba bands[] = {tools::rgb(0xA8744A), tools::rgb(0x8C684F), tools::rgb(0xB78B5B),
                                 tools::rgb(0x7B5A45), tools::rgb(0x9A7B60), tools::rgb(0x86604A)};
    // Bands follow the surface loosely and wander with the noise.
    float v = (y - 0.45f * (top - 380)) / 26.0f + fbm(x / 160.0f, y / 160.0f, 51, 3) * 2.2f;
    float f = v - std::floor(v);
    int band = static_cast<int>(std::floor(v)) % 6;
    // C++ remainder keeps the dividend's sign: v -1.5 floors to -2, -2 % 6 is -2, corrected to
    // band 4.
    if (band < 0) band += 6;
    Rgba c = bands[band];
    if (f < 0.08f) c = tools::shade(c, 0.82f);  // a darker seam between layers
    return c;
}

}  // namespace

// The loop stops at the last segment, so points[i + 1] always exists. Before the first point t
// clamps to 0 and past the last to 1, which gives the flat ends.
float curveThrough(std::span<const std::array<float, 2>> points, float x) {
    size_t i = 0;
    while (i + 2 < points.size() && points[i + 1][0] <= x) ++i;
    const auto& p1 = points[i];
    const auto& p2 = points[i + 1];
    // At the ends the missing neighbour is the end point itself, making that tangent the segment's
    // own slope.
    const auto& p0 = points[i == 0 ? 0 : i - 1];
    const auto& p3 = points[std::min(i + 2, points.size() - 1)];
    // x must strictly ascend, or this divides by zero.
    float t = std::clamp((x - p1[0]) / (p2[0] - p1[0]), 0.0f, 1.0f);
    // Tangents scaled to the segment's width, so uneven spacing does not overshoot.
    float m1 = (p2[1] - p0[1]) / (p2[0] - p0[0] + 1e-3f) * (p2[0] - p1[0]);
    float m2 = (p3[1] - p1[1]) / (p3[0] - p1[0] + 1e-3f) * (p2[0] - p1[0]);
    float t2 = t * t, t3 = t2 * t;
    // Hermite basis. For (0,0),(10,10),(20,0) at x 5: t 0.5, m1 about 10, m2 0, giving 0.125*10 +
    // 0.5*10 = 6.25.
    return (2 * t3 - 3 * t2 + 1) * p1[1] + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2[1] +
           (t3 - t2) * m2;
}

// For e0 0 and e1 10: x 2.5 gives t 0.25, so 0.0625*2.5 = 0.156. x 5 gives 0.5.
float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Canvas paintTerrain(const TerrainShape& shape) {
    // Cached once, because the neighbour and stone checks below query each pixel many times.
    std::vector<uint8_t> solid(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x)
            solid[static_cast<size_t>(y) * kW + x] = shape.solid(x, y) ? 1 : 0;
    }
    auto isSolid = [&](int x, int y) {
        // The sides and bottom read as ground, so no outline runs along them. Above the top is
        // air, so row 0 gets outlined and starts depth runs at 1.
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
        // Starting at 1000 makes columns solid to the bottom edge count as far above air, so they
        // get no underside shadow.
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
            // Noise wobbles the band edges around the true depth d.
            float dn = d + (fbm(fx / 5.0f, fy / 5.0f, 61, 2) - 0.5f) * 5.0f;
            Rgba c;
            if (dn < 4) {
                c = mix(grassLight, grass, dn / 4);
            } else if (dn < 8) {
                c = mix(grass, grassDark, (dn - 4) / 4);
            } else if (dn < 11) {
                c = roots;
            } else if (dn < (fy - shape.surface(fx) > d + 4
                                 ? 14.0f
                                 : 34 + fbm(fx / 30.0f, 0, 62, 2) * 14)) {
                // Topsoil; thinner on cave floors and under ledges than on the open ground.
                c = mix(soil, tools::shade(soil, 0.85f), fbm(fx / 9.0f, fy / 9.0f, 63, 2));
            } else {
                c = stratum(fx, fy, shape.surface(fx));
            }
            // Texture: soft blotches and a fine grain.
            float tex =
                0.9f + 0.2f * fbm(fx / 7.0f, fy / 7.0f, 71, 3) + (hash2(x, y, 72) - 0.5f) * 0.06f;
            c = tools::shade(c, tex);
            // Deeper ground is darker; undersides of ledges and islands are in shadow.
            if (dn >= 8) {
                float below = std::max(d, fy - shape.surface(fx));
                // The factor falls linearly to 0.72 at 260 rows and stays there: 130 rows below
                // gives 0.86.
                c = tools::shade(c, 1.0f - std::min(below, 260.0f) / 260.0f * 0.28f);
            }
            float l = static_cast<float>(lift[i]);
            // Lift is at least 1 on solid pixels. l 1 mixes 67.5% toward the underside colour, l 5
            // mixes 37.5%.
            if (l < 10) c = mix(c, underside, (1 - l / 10) * 0.75f);
            // Outline: pixels touching air get the edge colour, green on the grass.
            bool nearAir = false;
            for (int oy = -1; oy <= 1 && !nearAir; ++oy) {
                for (int ox = -1; ox <= 1 && !nearAir; ++ox) nearAir = !isSolid(x + ox, y + oy);
            }
            // Green outline only on grass thick enough (l > 3) not to be a thin sliver.
            if (nearAir) c = dn < 8 && l > 3 ? edgeGrass : edge;
            c.a = 255;
            out.at(x, y) = c;
        }
    }

    // Stones in the soil and the strata, with a highlight and an outline of their own.
    Rng rng(0x57041E5u);
    for (int n = 0; n < 170; ++n) {
        // Stones start no higher than row 220. A rejected attempt is dropped, not retried, so
        // fewer than 170 may appear.
        float sx = rng.range(0, kW), sy = rng.range(220, kH);
        float rx = rng.range(2.5f, 7.0f), ry = rx * rng.range(0.55f, 0.8f);
        int cx = static_cast<int>(sx), cy = static_cast<int>(sy);
        bool fits = true;
        for (int oy = -static_cast<int>(ry) - 3; oy <= static_cast<int>(ry) + 3 && fits; ++oy) {
            for (int ox = -static_cast<int>(rx) - 3; ox <= static_cast<int>(rx) + 3 && fits; ++ox) {
                int px = cx + ox, py = cy + oy;
                // The checked box reaches 3 pixels past the radii, and the drawing below only 2,
                // so out.at never leaves the canvas.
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
                // Outline ring out to 1.2 pixels past the ellipse along its short axis. For rx 5
                // and ry 3 it reaches r 1.4.
                if (r > 1.0f + 1.2f / std::min(rx, ry)) continue;
                Rgba& p = out.at(cx + ox, cy + oy);
                if (r > 1.0f) {
                    // The ring darkens the terrain already there instead of using a flat colour.
                    p = tools::withAlpha(tools::shade(p, 0.55f), 255);
                } else {
                    // Top-left brightens to 1.2, bottom-right darkens to 0.8.
                    float light = (ex + ey) < -0.6f ? 1.2f : (ex + ey) > 0.7f ? 0.8f : 1.0f;
                    p = tools::shade(stone, light * (0.95f + 0.1f * hash2(cx + ox, cy + oy, 81)));
                }
            }
        }
    }
    return out;
}

}  // namespace makeassets
