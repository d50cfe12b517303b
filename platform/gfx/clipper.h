#pragma once
// Clipping of triangles in clip space (internal to platform/gfx): against the near and far
// planes, a guard band around the viewport, and w > 0. Triangles that reach past the guard band
// are cut; those inside it are left whole for the rasterizer's scissor.

#include <cstdint>

namespace gfx::clip {

// A vertex in clip space, with its colour as four channels (b, g, r, a in 0..255) so the
// clipper can interpolate it.
struct ClipVertex {
    double x, y, z, w;
    double u, v;
    double c[4];
};

// Planes: near, far, right, left, top and bottom of the guard band, and w > 0.
inline constexpr int kPlaneCount = 7;
// Most vertices a clipped triangle can have: one more per plane.
inline constexpr int kMaxClipped = 3 + kPlaneCount;

// The guard band as multiples of the viewport's half size in clip space (1: the viewport).
struct GuardBand {
    double x, y;
};

// One bit per plane the vertex lies outside of.
uint32_t outcode(const ClipVertex& v, const GuardBand& band);

// Cuts triangle (a, b, c) by the planes whose bits are in `crossed`, keeping the part inside;
// writes the polygon's vertices in order to `out` and returns their count (below 3: nothing).
int clipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, uint32_t crossed,
                 const GuardBand& band, ClipVertex out[kMaxClipped]);

// The colour channels packed as ARGB, rounded and clamped to 0..255.
uint32_t packChannels(const double c[4]);

}  // namespace gfx::clip
