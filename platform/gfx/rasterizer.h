#pragma once
// Triangle rasterizer of the software device (internal to platform/gfx).
//
// Conventions: pixel centres lie on integer screen coordinates; a pixel belongs to a triangle
// when its centre is inside, or on a top or left edge (so triangles sharing an edge never both
// draw a pixel of it). Screen positions are snapped to 1/256 pixel. Attributes of affine
// triangles are planes in fixed point, evaluated exactly at each pixel centre from the value at
// pixel (0, 0) and whole-pixel steps, which are computed from exact rationals: two triangles
// lying on the same plane get the same integers, so a quad drawn as one rectangle equals the
// same quad drawn as two triangles, pixel for pixel.
//
// Fixed-point precision: texture coordinates in texels x 2^32 (wrap addressing masks the
// integer part, so they are kept modulo 2^64); colour channels x 2^16; depth in D16 units
// x 2^16. Bilinear weights keep 7 bits of the texel fraction.

#include <cstdint>

#include "platform/gfx/texture.h"

namespace gfx::raster {

// Where the pixels go: a 32-bit target, an optional 16-bit depth buffer, and the scissor
// rectangle (viewport within the surface), half-open.
struct Target {
    uint32_t* colour = nullptr;
    int32_t pitch = 0;  // pixels
    uint16_t* depth = nullptr;
    int32_t depthPitch = 0;  // elements
    int32_t clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

// The pixel pipeline's state, resolved from the device's states once per draw call.
struct PixelState {
    const Texture* texture = nullptr;  // null: stage 0 samples opaque white
    bool magLinear = false, minLinear = false;
    uint32_t addressU = kAddressWrap, addressV = kAddressWrap, borderColour = 0;
    uint32_t colourOp = kTopModulate, colourArg1 = kTaTexture, colourArg2 = kTaCurrent;
    uint32_t alphaOp = kTopSelectArg1, alphaArg1 = kTaTexture, alphaArg2 = kTaCurrent;
    uint32_t textureFactor = 0xFFFFFFFFu;
    bool blend = false;
    uint32_t srcBlend = kBlendOne, destBlend = kBlendZero;
    bool depthTest = false, depthWrite = false;
    uint32_t depthFunc = kCmpLessEqual;
    bool alphaTest = false;
    uint32_t alphaRef = 0, alphaFunc = kCmpAlways;
    uint32_t cullMode = kCullCcw;
    bool fastPaths = true;   // off: every pixel goes through the general pipeline
    bool wideSpans = false;  // the specialised loops may use AVX2 (wideSpansSupported)
};

// A vertex in screen space: x, y in pixels, z in 0..1, rhw = 1/w of clip space.
struct Vertex {
    double x, y, z, rhw;
    double u, v;
    uint32_t colour;  // ARGB
};

// Per pixel column of an unrotated bilinear triangle: the texel left of the sample point
// (not wrapped) and the horizontal weight pair (fx << 16 | 128 - fx). The same for every row.
struct ColumnStep {
    uint32_t texel, weights;
};

struct SpanJob;
using SpanFn = void (*)(const SpanJob& job, int32_t y, int32_t x0, int32_t x1);

// Everything a span needs: planes of the triangle, texture, target and state.
struct SpanJob {
    // Affine planes: value at pixel (0, 0), and steps per pixel in x and in y.
    uint64_t u0, ux, uy, v0, vx, vy;
    int64_t c0[4], cx[4], cy[4];  // channels b, g, r, a
    int64_t z0, zx, zy;
    // Perspective planes (used when `perspective`): attribute/w and 1/w.
    bool perspective;
    double pq[3], pu[3], pv[3], pc[4][3];
    bool constantColour;
    uint32_t colour;          // the colour when constant
    bool linear;              // filter of this triangle
    const ColumnStep* steps;  // unrotated bilinear: steps[x - stepsX0], or null
    int32_t stepsX0;
    // Texture.
    const uint32_t* texels;
    uint32_t texW, texH, wMask, hMask;
    bool pow2;
    const CoveredRun* covered;  // the texture's covered run per row, or null
    // Stage-0 combine reduced to a product (fast paths): unused channels forced to 255.
    uint32_t texOr, diffOr;
    const PixelState* state;
    const Target* target;
    SpanFn fn;
    bool wide;        // fn may use AVX2
    bool overwrites;  // fn replaces every pixel of a span without reading the target
};

// A strip of two triangles found to be one rectangle, ready to draw: its span job and the
// pixels x0 <= x < x1, y0 <= y < y1 it covers (none when empty).
struct RectanglePlan {
    SpanJob job;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

class Rasterizer {
  public:
    // Prepares a draw call: resolves which span loops the state allows.
    void begin(const Target& target, const PixelState& state);
    // One triangle, culled by its winding in the given order; `provoking` gives the colour
    // of flat shading (null: Gouraud).
    void triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex* provoking);
    // Plans a strip of two triangles (0,1,2) and (2,1,3) as one rectangle when it is an
    // axis-aligned rectangle whose two triangles lie on the same planes; false when it is not,
    // and the caller draws the triangles. A culled or degenerate rectangle plans as empty.
    bool planRectangle(const Vertex v[4], bool flat, RectanglePlan* plan);
    // Whether drawing `plan` replaces every pixel of a width x height target.
    static bool replacesWholeTarget(const RectanglePlan& plan, int32_t width, int32_t height);
    void drawRectangle(const RectanglePlan& plan);

  private:
    // Sets up `job` for a triangle in positive orientation; false when it covers nothing.
    bool setup(SpanJob& job, const Vertex& a, const Vertex& b, const Vertex& c,
               const Vertex* provoking);
    // Picks the job's span loop; X holds the corners' x in 1/256 pixel.
    void chooseSpan(SpanJob& job, const int64_t X[3]);
    // Fills the column steps for pixels x0..x1 (inclusive) of the job's plane.
    void prepareSteps(SpanJob& job, int32_t x0, int32_t x1);

    Target target_;
    PixelState state_;
    bool fastOk_ = false;         // the state allows the fast span loops
    bool blendReplaces_ = false;  // no blending, or a blend that puts the source as it is
    uint32_t texOr_ = 0, diffOr_ = 0;
    bool usesTexture_ = true;
    // Column steps of the last unrotated bilinear plane, reused while the plane stays.
    static constexpr int32_t kMaxSteps = 8192;
    ColumnStep steps_[kMaxSteps];
    bool stepsValid_ = false;
    uint64_t stepsU0_ = 0, stepsUx_ = 0;
    int32_t stepsX0_ = 0, stepsX1_ = -1;
};

}  // namespace gfx::raster
