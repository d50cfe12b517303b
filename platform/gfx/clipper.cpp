// Sutherland-Hodgman clipping of one triangle against the planes it crosses.

#include "platform/gfx/clipper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gfx::clip {

namespace {

// The order here gives each plane its bit in an outcode and sets the order in which clipTriangle
// visits the planes.
enum Plane { kNear, kFar, kRight, kLeft, kTop, kBottom, kFront };

// Signed distance to a plane; >= 0 inside.
double planeDistance(const ClipVertex& v, int plane, const GuardBand& band) {
    switch (plane) {
        case kNear:
            return v.z;
        case kFar:
            return v.w - v.z;
        case kRight:
            return band.x * v.w - v.x;
        case kLeft:
            return band.x * v.w + v.x;
        case kTop:
            return band.y * v.w - v.y;
        case kBottom:
            return band.y * v.w + v.y;
        // Reached only by kFront; the margin keeps the w of every kept or cut vertex strictly
        // positive for the later division by w.
        default:
            return v.w - 1e-9;  // stays in front of the eye
    }
}

// Every attribute is interpolated linearly in clip space, before any division by w.
ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, double t) {
    ClipVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    r.w = a.w + (b.w - a.w) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    for (int k = 0; k < 4; ++k) r.c[k] = a.c[k] + (b.c[k] - a.c[k]) * t;
    return r;
}

// The part of polygon `in` (n vertices) inside one plane, into `out`; returns its count.
int clipByPlane(const ClipVertex* in, int n, int plane, const GuardBand& band, ClipVertex* out) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& cur = in[i];
        const ClipVertex& next = in[(i + 1) % n];
        const double dc = planeDistance(cur, plane, band);
        const double dn = planeDistance(next, plane, band);
        if (dc >= 0.0) out[count++] = cur;
        // An edge that crosses the plane adds its crossing point at t = dc / (dc - dn); for
        // example dc = 2 and dn = -1 give t = 2/3 along the edge, where the distance is 0. Each
        // plane adds at most one vertex to a convex polygon, which is where kMaxClipped comes
        // from.
        if ((dc >= 0.0) != (dn >= 0.0)) out[count++] = lerp(cur, next, dc / (dc - dn));
    }
    return count;
}

}  // namespace

uint32_t outcode(const ClipVertex& v, const GuardBand& band) {
    uint32_t code = 0;
    for (int p = 0; p < kPlaneCount; ++p) {
        // Written as !(d >= 0) so that a NaN distance also counts as outside.
        if (!(planeDistance(v, p, band) >= 0.0)) code |= 1u << p;
    }
    return code;
}

int clipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, uint32_t crossed,
                 const GuardBand& band, ClipVertex out[kMaxClipped]) {
    // The polygon alternates between `out` and `spare`, one pass per crossed plane, and the loop
    // stops as soon as fewer than 3 vertices remain.
    ClipVertex spare[kMaxClipped];
    ClipVertex* in = out;
    ClipVertex* next = spare;
    in[0] = a, in[1] = b, in[2] = c;
    int n = 3;
    for (int p = 0; p < kPlaneCount && n >= 3; ++p) {
        if (!(crossed & (1u << p))) continue;
        n = clipByPlane(in, n, p, band, next);
        std::swap(in, next);
    }
    // After an odd number of passes the result sits in `spare`, so it is copied back.
    if (in != out) std::copy(in, in + n, out);
    return n;
}

uint32_t packChannels(const double c[4]) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        // Channel k fills bits 8k to 8k+7, so b, g, r, a become the ARGB word.
        const long v = std::lround(std::clamp(c[k], 0.0, 255.0));
        out |= static_cast<uint32_t>(v) << (8 * k);
    }
    return out;
}

}  // namespace gfx::clip
