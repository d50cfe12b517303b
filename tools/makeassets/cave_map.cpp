// "Caverna": a plateau whose thin roof spans a great cavern. The computer players land on the
// roof; shots break it and drop them into the cave. West of it a valley under an overhanging
// cliff leads into the cave's mouth; in the east a mountain leans out over the plateau.

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/makeassets/map_set.h"
#include "tools/makeassets/noise.h"
#include "tools/makeassets/terrain_painter.h"

namespace makeassets {

namespace {

float groundTop(float x) {
    static const std::array<std::array<float, 2>, 20> points = {{
        {0, 236},   {40, 290},   {80, 308},   {150, 310},  {215, 316},  {262, 322},  {292, 420},
        {318, 560}, {360, 584},  {420, 590},  {470, 566},  {500, 470},  {526, 352},  {560, 338},
        {800, 340}, {1030, 336}, {1075, 300}, {1130, 188}, {1200, 132}, {1280, 150},
    }};
    float y = curveThrough(points, x);
    // Calm ground where the players land: the western plateau and the cavern's roof.
    float calm = std::max(smoothstep(40, 70, x) * (1 - smoothstep(160, 200, x)),
                          smoothstep(510, 540, x) * (1 - smoothstep(1030, 1060, x)));
    float rough = 1.0f - 0.85f * calm;
    return y + rough * (ridge1d(x / 60.0f, 211, 3) * 7.0f + ridge1d(x / 17.0f, 212, 2) * 1.5f);
}

// The cavern under the plateau: a roof about seventy pixels thick with stalactites, a floor
// with rubble mounds and stalagmites; its mouth opens west onto the valley floor.
constexpr float kCaveLeft = 455, kCaveRight = 1040;

float caveRoof(float x) {
    float arch = 412 + std::pow(std::fabs(x - 780) / 300.0f, 4.0f) * 90;
    float drips = std::pow(std::max(0.0f, ridge1d(x / 11.0f, 221, 2)), 2.0f) * 70;
    return arch + drips + ridge1d(x / 30.0f, 222, 2) * 6;
}

float caveFloor(float x) {
    float basin = 640 - std::max(0.0f, 1 - std::pow((x - 790) / 250.0f, 2.0f)) * 40;
    float mounds = std::pow(std::max(0.0f, ridge1d(x / 13.0f, 223, 2)), 2.0f) * 55;
    return basin - mounds + ridge1d(x / 40.0f, 224, 2) * 8;
}

bool inCavern(float x, float y) {
    if (x < kCaveLeft || x > kCaveRight) return false;
    // The ends pinch shut: the east wall fully, the west one down to the mouth's height.
    float east = smoothstep(kCaveRight - 70, kCaveRight, x);
    float west = 1 - smoothstep(kCaveLeft, kCaveLeft + 50, x);
    float roof = caveRoof(x) + east * 160 + west * 150;
    float floor = caveFloor(x) - east * 160 - west * 30;
    return y > roof && y < floor;
}

// A hollow under the western cliff's lip: the lip overhangs the valley.
bool inUndercut(float x, float y) {
    float dx = (x - 262) / 62.0f, dy = (y - 470) / 120.0f;
    return y > 356 && dx * dx + dy * dy < 1.0f - fbm(x / 12.0f, y / 12.0f, 231, 2) * 0.3f;
}

// The mountain's brow: hollowed under its western face so it leans over the plateau.
bool inBrow(float x, float y) {
    float dx = (x - 1098) / 46.0f, dy = (y - 300) / 52.0f;
    return y > 250 && dx * dx + dy * dy < 1.0f - fbm(x / 10.0f, y / 10.0f, 232, 2) * 0.3f;
}

// A grotto under the western plateau, closed: reached only by digging.
bool inGrotto(float x, float y) {
    float dx = (x - 120) / 64.0f, dy = (y - 480) / 26.0f;
    return dx * dx + dy * dy < 1.0f - fbm(x / 9.0f, y / 9.0f, 233, 2) * 0.35f;
}

bool solidAt(int x, int y) {
    float fx = x + 0.5f, fy = y + 0.5f;
    if (fy < groundTop(fx)) return false;
    return !inCavern(fx, fy) && !inUndercut(fx, fy) && !inBrow(fx, fy) && !inGrotto(fx, fy);
}

}  // namespace

tools::Canvas makeCaveTerrain() {
    return paintTerrain(TerrainShape{solidAt, groundTop});
}

SkyStyle caveSky() {
    SkyStyle sky;
    sky.skyTop = tools::rgb(0x4B5FA8);
    sky.skyHorizon = tools::rgb(0xF6C99A);
    sky.haze = tools::rgb(0xE2C2B4);
    sky.sunU = 560;
    sky.sunV = 360;
    return sky;
}

}  // namespace makeassets
