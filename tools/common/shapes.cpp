/*
 * Shapes are closures over their parameters that return a signed distance in pixels, and min and
 * max combine them. paint samples the shape at each pixel centre to get coverage, samples it again
 * at points shifted towards and away from the light to place the shading bands, and then blends
 * the result into the Canvas.
 */
#include "tools/common/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace tools {

namespace {

float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// Projects p onto the segment, clamped to its ends. With a (0,0), b (10,0) and p (15,3), h clamps
// from 1.5 to 1, giving sqrt(25 + 9) ≈ 5.83.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float len2 = dot(ba, ba);
    float h = len2 > 0 ? std::clamp(dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return length(pa - ba * h);
}

}  // namespace

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vec2 polar(Vec2 centre, float angle, float radius) {
    // y is subtracted because picture y grows downwards: angle pi/2 at radius 10 from (0,0) gives
    // (0,-10), above the centre.
    return {centre.x + std::cos(angle) * radius, centre.y - std::sin(angle) * radius};
}

Sdf circle(Vec2 centre, float radius) {
    return [=](Vec2 p) { return length(p - centre) - radius; };
}

Sdf ellipse(Vec2 centre, Vec2 radii) {
    // Distance in the stretched space, scaled back by the gradient length: close enough to
    // a true distance near the edge, which is all the painting needs.
    return [=](Vec2 p) {
        Vec2 q{(p.x - centre.x) / radii.x, (p.y - centre.y) / radii.y};
        float k0 = length(q);
        if (k0 == 0) return -std::min(radii.x, radii.y);
        Vec2 g{q.x / radii.x, q.y / radii.y};
        float k1 = length(g);
        // This is exact on the axes: with radii (20,10) and p 30 to the right of the centre, k0 is
        // 1.5, k1 is 0.075, and 1.5*0.5/0.075 = 10.
        return k0 * (k0 - 1.0f) / k1;
    };
}

Sdf box(Vec2 topLeft, Vec2 bottomRight, float radius) {
    Vec2 centre = (topLeft + bottomRight) * 0.5f;
    Vec2 half = (bottomRight - topLeft) * 0.5f;
    return [=](Vec2 p) {
        Vec2 d{std::fabs(p.x - centre.x) - half.x + radius,
               std::fabs(p.y - centre.y) - half.y + radius};
        Vec2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
        return length(outside) + std::min(std::max(d.x, d.y), 0.0f) - radius;
    };
}

Sdf capsule(Vec2 a, Vec2 b, float radius) {
    return [=](Vec2 p) { return segmentDistance(p, a, b) - radius; };
}

Sdf polygon(std::vector<Vec2> points, float radius) {
    return [pts = std::move(points), radius](Vec2 p) {
        float best = std::numeric_limits<float>::max();
        bool inside = false;
        // j trails i and starts at the last point, so the closing edge from the last point to the
        // first is included.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            best = std::min(best, segmentDistance(p, pts[j], pts[i]));
            // Even-odd crossing test along +x.
            if ((pts[i].y > p.y) != (pts[j].y > p.y)) {
                float x =
                    pts[j].x + (p.y - pts[j].y) / (pts[i].y - pts[j].y) * (pts[i].x - pts[j].x);
                if (p.x < x) inside = !inside;
            }
        }
        return (inside ? -best : best) - radius;
    };
}

Sdf sector(Vec2 centre, float r0, float r1, float a0, float a1) {
    return [=](Vec2 p) {
        Vec2 d = p - centre;
        float r = length(d);
        float a = std::atan2(-d.y, d.x);
        float radial = std::max(r0 - r, r - r1);
        // Distance to the two straight edges, as chords at the point's radius.
        float mid = (a0 + a1) * 0.5f, half = (a1 - a0) * 0.5f;
        float off = std::remainder(a - mid, 2.0f * std::numbers::pi_v<float>);
        // The angle excess becomes arc length at the point's radius, with a floor of 1 so it does
        // not vanish at the centre. For r0 10, r1 20, a0 0, a1 pi/2 and a point at radius 15
        // straight left, off is 3pi/4, and (3pi/4 - pi/4) * 15 ≈ 23.6, which is outside.
        float angular = (std::fabs(off) - half) * std::max(r, 1.0f);
        return std::max(radial, angular);
    };
}

Sdf unite(std::initializer_list<Sdf> parts) {
    // The list's elements live only for the call, so they are copied for the closure; an empty
    // list leaves every point at float max, which is outside.
    std::vector<Sdf> all(parts);
    return [all](Vec2 p) {
        float d = std::numeric_limits<float>::max();
        for (const Sdf& s : all) d = std::min(d, s(p));
        return d;
    };
}

Sdf subtract(Sdf base, Sdf cut) {
    return [=](Vec2 p) { return std::max(base(p), -cut(p)); };
}

Sdf intersect(Sdf a, Sdf b) {
    return [=](Vec2 p) { return std::max(a(p), b(p)); };
}

Sdf rotate(Sdf s, Vec2 pivot, float angle) {
    // Sample the unturned shape at the point turned back; y down flips the sense.
    float c = std::cos(angle), sn = std::sin(angle);
    return [=](Vec2 p) {
        Vec2 d = p - pivot;
        // For angle pi/2 about (0,0), the screen point (0,-10) samples (10,0): what lay to the
        // right of the pivot now shows above it.
        return s(Vec2{pivot.x + d.x * c - d.y * sn, pivot.y + d.x * sn + d.y * c});
    };
}

ColourFn solid(Rgba c) {
    return [c](Vec2) { return c; };
}

ColourFn vertical(Rgba top, Rgba bottom, float y0, float y1) {
    return [=](Vec2 p) { return mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

void paint(Canvas& canvas, const Sdf& shape, const Style& style) {
    const Vec2 toLight{-0.7071f, -0.7071f};
    const float band = style.band > 0 ? style.band : 2.5f;
    const float w = style.strokeWidth;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            float d = shape(p);
            // Half a pixel of blur on each side: d of -0.5 or less covers the pixel fully, d 0
            // covers half, d 0.5 covers none.
            float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (coverage <= 0) continue;
            Rgba c = style.fill(p);
            if (style.light > 0 || style.shadow > 0) {
                // Near the edge that faces the light the shape shifted towards the light ends
                // early; near the far edge the shape shifted away does.
                float lit = std::clamp(0.5f + shape(p + toLight * band) + w, 0.0f, 1.0f);
                float dark = std::clamp(0.5f + shape(p - toLight * (band * 1.3f)) + w, 0.0f, 1.0f);
                Rgba base = c;
                c = mix(c, shade(base, 1.0f - style.shadow), dark);
                c = mix(c, shade(base, 1.0f + style.light), lit * (1.0f - dark * 0.5f));
            }
            // With w 1, d 0 gives a full stroke, d -1 half and d -1.5 none, so the stroke sits
            // just inside the edge.
            if (w > 0) c = mix(c, style.stroke, std::clamp(d + w + 0.5f, 0.0f, 1.0f));
            canvas.blend(x, y, c, coverage);
        }
    }
}

void paint(Canvas& canvas, const Sdf& shape, Rgba fill, Rgba stroke, float strokeWidth) {
    Style s;
    s.fill = solid(fill);
    s.stroke = stroke;
    s.strokeWidth = strokeWidth;
    paint(canvas, shape, s);
}

void fillShape(Canvas& canvas, const Sdf& shape, Rgba fill) {
    Style s;
    s.fill = solid(fill);
    s.light = 0;
    s.shadow = 0;
    paint(canvas, shape, s);
}

}  // namespace tools
