// "Ilhas": rock islands floating over the open sea. Between them the view drops to the
// water: a vehicle that drives or is blasted off an edge is lost.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/makeassets/map_set.h"
#include "tools/makeassets/noise.h"
#include "tools/makeassets/terrain_painter.h"

namespace makeassets {

namespace {

struct FloatingIsland {
    float cx, halfWidth, top, depth;  // top: the flat crown's height; depth: its rock root
    uint32_t seed;
};

// West to east: the human's island, two stepping stones over the gap, the two islands the
// computer players land on (a crack between them), a small rock high in the east.
constexpr FloatingIsland kIslands[] = {
    {108, 96, 330, 170, 101}, {296, 44, 236, 70, 103},   {418, 40, 430, 64, 105},
    {602, 97, 362, 180, 107}, {886, 163, 330, 230, 109}, {1088, 34, 172, 52, 111},
};

// A sea stack standing in the water at the east edge, as high as the islands.
constexpr float kStackCentre = 1198, kStackHalfWidth = 62, kStackTop = 236;

float crownAt(const FloatingIsland& is, float x) {
    float u = (x - is.cx) / is.halfWidth;
    return is.top - 6 * (1 - u * u) + ridge1d(x / 12.0f, is.seed, 2) * 1.5f;
}

bool inIsland(const FloatingIsland& is, float x, float y) {
    float u = (x - is.cx) / is.halfWidth;
    if (u <= -1 || u >= 1) return false;
    if (y < crownAt(is, x)) return false;
    // The root narrows to a point; hanging spurs make its underside ragged.
    float body = std::pow(1 - u * u, 1.3f) * (0.7f + 0.6f * fbm(x / 13.0f, 0, is.seed + 1, 3));
    float spurs = std::max(0.0f, ridge1d(x / 9.0f, is.seed + 2, 2)) * 0.35f * (1 - u * u);
    return y <= is.top + 5 + is.depth * (body + spurs);
}

float stackTop(float x) {
    float inset = kStackHalfWidth - std::fabs(x - kStackCentre);
    return kStackTop + std::max(0.0f, 14 - inset) * 1.2f + ridge1d(x / 10.0f, 121, 2) * 2.0f;
}

bool inStack(float x, float y) {
    if (y < stackTop(x)) return false;
    // Worn by the weather into a waist, then flaring out into the water.
    float halfWidth = kStackHalfWidth -
                      12 * std::sin((y - kStackTop) / 530.0f * std::numbers::pi_v<float>) +
                      std::max(0.0f, y - 600) * 0.35f + (fbm(y / 16.0f, 0, 122, 3) - 0.5f) * 12;
    return std::fabs(x - kStackCentre) < halfWidth;
}

bool solidAt(int x, int y) {
    float fx = x + 0.5f, fy = y + 0.5f;
    for (const FloatingIsland& is : kIslands) {
        if (inIsland(is, fx, fy)) return true;
    }
    return inStack(fx, fy);
}

// The highest crown over a column; the open sea (the map's bottom) where there is none.
float surfaceAt(float x) {
    float top = 768;
    for (const FloatingIsland& is : kIslands) {
        if (std::fabs(x - is.cx) < is.halfWidth) top = std::min(top, crownAt(is, x));
    }
    if (std::fabs(x - kStackCentre) < kStackHalfWidth) top = std::min(top, stackTop(x));
    return top;
}

}  // namespace

tools::Canvas makeIslandTerrain() {
    return paintTerrain(TerrainShape{solidAt, surfaceAt});
}

SkyStyle islandSky() {
    SkyStyle sky;
    sky.sunU = 480;
    sky.sunV = 325;
    sky.sea = true;
    return sky;
}

}  // namespace makeassets
