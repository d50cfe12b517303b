#pragma once
// Shapes as signed distance functions (negative inside, in pixels) and their painting into a
// Canvas with antialiased edges, an outline stroke and simple directional shading.

#include <functional>
#include <initializer_list>
#include <vector>

#include "tools/common/canvas.h"

namespace tools {

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
float length(Vec2 v);
// The point at `angle` radians (counter-clockwise on the screen, 0 = right) and `radius`
// from `centre`, in picture coordinates (y down).
Vec2 polar(Vec2 centre, float angle, float radius);

using Sdf = std::function<float(Vec2)>;

Sdf circle(Vec2 centre, float radius);
Sdf ellipse(Vec2 centre, Vec2 radii);
// Axis-aligned box from its corners, with rounded corners of `radius`.
Sdf box(Vec2 topLeft, Vec2 bottomRight, float radius = 0);
// A segment with round ends, `radius` thick on each side.
Sdf capsule(Vec2 a, Vec2 b, float radius);
// A polygon (either winding), corners rounded by `radius` (it grows by that much).
Sdf polygon(std::vector<Vec2> points, float radius = 0);
// A ring sector: between radii r0 and r1, between angles a0 and a1 (radians,
// counter-clockwise on the screen from the right, a0 < a1).
Sdf sector(Vec2 centre, float r0, float r1, float a0, float a1);

Sdf unite(std::initializer_list<Sdf> parts);
Sdf subtract(Sdf base, Sdf cut);
Sdf intersect(Sdf a, Sdf b);
// Turned by `angle` radians (counter-clockwise on the screen) about `pivot`.
Sdf rotate(Sdf s, Vec2 pivot, float angle);

using ColourFn = std::function<Rgba(Vec2)>;
ColourFn solid(Rgba c);
// Vertical gradient from `top` at y0 to `bottom` at y1.
ColourFn vertical(Rgba top, Rgba bottom, float y0, float y1);

struct Style {
    ColourFn fill;
    Rgba stroke{};
    float strokeWidth = 0;  // 0: no stroke
    // Directional cel shading: a lighter band along the edges facing the light (up-left) and
    // a darker band along the opposite edges. 0 switches it off.
    float light = 0.25f;
    float shadow = 0.22f;
    float band = 0;  // width of the bands in pixels; 0 picks one from the shape's size
};

// Paints `shape` with `style` into `canvas` (source-over, antialiased).
void paint(Canvas& canvas, const Sdf& shape, const Style& style);
// Shorthand: a flat fill with a one-pixel dark stroke and default shading.
void paint(Canvas& canvas, const Sdf& shape, Rgba fill, Rgba stroke, float strokeWidth = 1.0f);
// A flat fill without stroke or shading.
void fillShape(Canvas& canvas, const Sdf& shape, Rgba fill);

}  // namespace tools
