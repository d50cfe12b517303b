// The general pixel pipeline: sampling with every addressing mode, the stage operations and
// arguments, alpha test, depth test and every blend factor, evaluated per pixel. Slow, complete,
// and the reference the specialised loops are compared with.

#include <algorithm>
#include <cmath>

#include "platform/gfx/pixel_math.h"
#include "platform/gfx/spans.h"

namespace gfx::raster {

namespace {

// Maps a texel coordinate that may be negative or past the edge into [0, size) for one addressing
// mode. Border mode still returns a clamped coordinate, so the caller's index stays in range even
// when it then uses the border colour. Worked mirror case, size 4: t = 5 gives m = 5 and returns 8
// - 1 - 5 = 2; t = -1 gives m = 7 and returns 0.
int64_t addressCoord(int64_t t, uint32_t size, bool pow2, uint32_t mode, bool* border) {
    const int64_t s = size;
    switch (mode) {
        case kAddressMirror: {
            // C++ % keeps the sign of the dividend, so a negative t leaves a negative remainder
            // that the next line lifts into [0, 2s).
            int64_t m = t % (2 * s);
            if (m < 0) m += 2 * s;
            return m < s ? m : 2 * s - 1 - m;
        }
        case kAddressClamp:
            return std::clamp<int64_t>(t, 0, s - 1);
        case kAddressBorder:  // the border colour outside
            // The flag is only ever set, never cleared, so one out-of-range axis in fetch is
            // enough to return the border colour.
            if (t < 0 || t >= s) *border = true;
            return std::clamp<int64_t>(t, 0, s - 1);
        case kAddressMirrorOnce:
            // Reflects negative coordinates once about zero (t = -1 gives 0, t = -3 gives 2);
            // anything still outside is clamped.
            if (t < 0) t = -t - 1;
            return std::clamp<int64_t>(t, 0, s - 1);
        default: {  // wrap
            // For a power-of-two size the mask equals a positive modulo, negative t included (t =
            // -1, s = 8 gives 7). The same pow2 flag is used for both axes.
            if (pow2) return t & (s - 1);
            int64_t m = t % s;
            return m < 0 ? m + s : m;
        }
    }
}

// Both axes share one border flag. The texel index is row-major: y * texW + x.
uint32_t fetch(const SpanJob& j, int64_t tx, int64_t ty) {
    bool border = false;
    const int64_t x = addressCoord(tx, j.texW, j.pow2, j.state->addressU, &border);
    const int64_t y = addressCoord(ty, j.texH, j.pow2, j.state->addressV, &border);
    if (border) return j.state->borderColour;
    return j.texels[static_cast<size_t>(y) * j.texW + static_cast<size_t>(x)];
}

// u and v are 32.32 fixed point, with the texel index in the high 32 bits. Without texels the
// result is opaque white, so texture arguments in the stages read as white.
uint32_t sample(const SpanJob& j, uint64_t u, uint64_t v) {
    if (j.texels == nullptr) return 0xFFFFFFFFu;
    if (!j.linear) {
        return fetch(j, static_cast<int64_t>(u) >> 32, static_cast<int64_t>(v) >> 32);
    }
    // Subtracting 1 << 31 (half a texel) puts the sample between texel centres. For example, u =
    // 2.75 texels becomes 2.25, which gives x0 = 2 and fx = 32. For u = 0.25 the arithmetic shift
    // gives x0 = -1 and fx = 96, and the addressing mode then settles texel -1.
    const uint64_t ut = u - (uint64_t{1} << 31), vt = v - (uint64_t{1} << 31);
    const int64_t x0 = static_cast<int64_t>(ut) >> 32, y0 = static_cast<int64_t>(vt) >> 32;
    // Bits 31..25 of the fraction make a 7-bit weight from 0 to 127.
    const uint32_t fx = static_cast<uint32_t>(ut >> 25) & 127;
    const uint32_t fy = static_cast<uint32_t>(vt >> 25) & 127;
    // The scalar formula here, so comparing the two pipelines also checks the SSE2 one.
    return bilerpScalar(fetch(j, x0, y0), fetch(j, x0 + 1, y0), fetch(j, x0, y0 + 1),
                        fetch(j, x0 + 1, y0 + 1), fx, fy);
}

// Picks the source register, then optionally replicates its alpha and then complements it. The
// order matters: a complemented replicated alpha is 255 - a in every byte.
uint32_t argument(uint32_t arg, uint32_t texel, uint32_t diffuse, uint32_t factor) {
    uint32_t v;
    switch (arg & kTaSelectMask) {
        case kTaDiffuse:
        case kTaCurrent:  // the diffuse colour at stage 0
            v = diffuse;
            break;
        case kTaTexture:
            v = texel;
            break;
        case kTaTFactor:
            v = factor;
            break;
        default:  // specular and temporary registers: the vertex format has none
            v = 0;
            break;
    }
    if (arg & kTaAlphaReplicate) {
        const uint32_t a = v >> 24;
        // Copies alpha into all four bytes; for example, a = 0x80 gives 0x80808080.
        v = a * 0x01010101u;
    }
    if (arg & kTaComplement) v = ~v;
    return v;
}

// One stage operation on the channels selected by `mask` (0x00FFFFFF colour, 0xFF000000
// alpha).
uint32_t operate(uint32_t op, uint32_t a1, uint32_t a2, uint32_t texel, uint32_t diffuse,
                 uint32_t factor, uint32_t mask) {
    // Only the bytes set in mask are written, and the others stay zero, so combine can OR the
    // colour and alpha results together.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        if (((mask >> shift) & 255) == 0) continue;
        const uint32_t x = (a1 >> shift) & 255, y = (a2 >> shift) & 255;
        uint32_t r;
        switch (op) {
            case kTopDisable:  // the stage passes the diffuse colour on
                r = (diffuse >> shift) & 255;
                break;
            case kTopSelectArg2:
                r = y;
                break;
            case kTopModulate:
                r = mul255(x, y);
                break;
            case kTopModulate2x:
                // Saturates instead of carrying into the next channel. The same holds for Add, for
                // example 200 + 100 giving 255.
                r = std::min(255u, 2 * mul255(x, y));
                break;
            case kTopModulate4x:
                r = std::min(255u, 4 * mul255(x, y));
                break;
            case kTopAdd:
                r = std::min(255u, x + y);
                break;
            case kTopAddSigned:
                // A bias of -128 and then a clamp: 100 + 20 - 128 = -8 gives 0.
                r = static_cast<uint32_t>(std::clamp<int>(static_cast<int>(x + y) - 128, 0, 255));
                break;
            case kTopSubtract:
                r = x > y ? x - y : 0;
                break;
            case kTopAddSmooth:
                r = std::min(255u, x + y - mul255(x, y));
                break;
            case kTopBlendDiffuseAlpha:
            case kTopBlendTextureAlpha:
            case kTopBlendFactorAlpha:
            case kTopBlendCurrentAlpha: {
                // Current and Diffuse alpha both read the diffuse colour. The result weights
                // argument 1 by a and argument 2 by 255 - a.
                const uint32_t src = op == kTopBlendTextureAlpha  ? texel
                                     : op == kTopBlendFactorAlpha ? factor
                                                                  : diffuse;
                const uint32_t a = src >> 24;
                r = div255(x * a + y * (255 - a));
                break;
            }
            default:  // select argument 1, and operations this device does not offer
                r = x;
                break;
        }
        out |= r << shift;
    }
    return out;
}

// Evaluates each argument for the colour half and the alpha half separately, then merges the low
// 24 bits with the top byte. When colourOp is disabled, diffuse is returned whole, its alpha
// included, and alphaOp is ignored.
uint32_t combine(const PixelState& s, uint32_t texel, uint32_t diffuse) {
    const uint32_t f = s.textureFactor;
    if (s.colourOp == kTopDisable) return diffuse;  // the whole stage is off
    const uint32_t rgb =
        operate(s.colourOp, argument(s.colourArg1, texel, diffuse, f),
                argument(s.colourArg2, texel, diffuse, f), texel, diffuse, f, 0x00FFFFFFu);
    const uint32_t a =
        operate(s.alphaOp, argument(s.alphaArg1, texel, diffuse, f),
                argument(s.alphaArg2, texel, diffuse, f), texel, diffuse, f, 0xFF000000u);
    return rgb | a;
}

// Shared by the alpha test and the depth test. Any function value not listed passes every pixel.
bool compare(uint32_t func, uint32_t value, uint32_t reference) {
    switch (func) {
        case kCmpNever:
            return false;
        case kCmpLess:
            return value < reference;
        case kCmpEqual:
            return value == reference;
        case kCmpLessEqual:
            return value <= reference;
        case kCmpGreater:
            return value > reference;
        case kCmpNotEqual:
            return value != reference;
        case kCmpGreaterEqual:
            return value >= reference;
        default:
            return true;
    }
}

// Returns a factor from 0 to 255 for one colour channel. Because da is fixed at 255, DestAlpha
// gives 255, InvDestAlpha gives 0, and SrcAlphaSat gives min(sa, 0) = 0. An unknown mode acts as
// One.
uint32_t blendFactor(uint32_t mode, uint32_t src, uint32_t dst, int shift) {
    const uint32_t sa = src >> 24, da = 255;  // the target has no alpha: it reads as opaque
    const uint32_t sc = (src >> shift) & 255, dc = (dst >> shift) & 255;
    switch (mode) {
        case kBlendZero:
            return 0;
        case kBlendOne:
            return 255;
        case kBlendSrcColor:
            return sc;
        case kBlendInvSrcColor:
            return 255 - sc;
        case kBlendSrcAlpha:
            return sa;
        case kBlendInvSrcAlpha:
            return 255 - sa;
        case kBlendDestAlpha:
            return da;
        case kBlendInvDestAlpha:
            return 255 - da;
        case kBlendDestColor:
            return dc;
        case kBlendInvDestColor:
            return 255 - dc;
        case kBlendSrcAlphaSat:
            return std::min(sa, 255 - da);
        default:
            return 255;
    }
}

// The result alpha is always 255, since only the three colour bytes are computed. For example,
// with SrcAlpha/InvSrcAlpha, sa = 128, sc = 255 and dc = 0, the channel is div255(255 * 128),
// about 128.
uint32_t blendGeneric(const PixelState& s, uint32_t src, uint32_t dst) {
    uint32_t out = 0xFF000000u;
    // "Both" modes set the destination factor from the source alpha as well.
    uint32_t srcMode = s.srcBlend, dstMode = s.destBlend;
    // The Both modes replace destBlend entirely, whatever it was set to.
    if (srcMode == kBlendBothSrcAlpha) srcMode = kBlendSrcAlpha, dstMode = kBlendInvSrcAlpha;
    if (srcMode == kBlendBothInvSrcAlpha) srcMode = kBlendInvSrcAlpha, dstMode = kBlendSrcAlpha;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t fs = blendFactor(srcMode, src, dst, shift);
        const uint32_t fd = blendFactor(dstMode, src, dst, shift);
        const uint32_t sc = (src >> shift) & 255, dc = (dst >> shift) & 255;
        out |= div255(sc * fs + dc * fd) << shift;
    }
    return out;
}

}  // namespace

// Shades pixels x0 up to, but not including, x1 on row y. The order of steps is: coordinates,
// sample, combine, alpha test, depth test and write, then blend or opaque store.
void spanGeneral(const SpanJob& j, int32_t y, int32_t x0, int32_t x1) {
    const PixelState& s = *j.state;
    const Target& t = *j.target;
    uint32_t* row = t.colour + static_cast<size_t>(y) * t.pitch;
    // Stays null when the depth test is off or there is no depth buffer, and that skips depth
    // writes as well.
    uint16_t* drow =
        s.depthTest && t.depth ? t.depth + static_cast<size_t>(y) * t.depthPitch : nullptr;
    // Converting through int64_t sign-extends negative coordinates. The unsigned products then
    // wrap modulo 2^64, so steps stored in two's complement still add up correctly.
    const uint64_t yu = static_cast<uint64_t>(static_cast<int64_t>(y));
    for (int32_t x = x0; x < x1; ++x) {
        const uint64_t xu = static_cast<uint64_t>(static_cast<int64_t>(x));
        uint64_t u, v;
        uint32_t diffuse;
        if (!j.perspective) {
            u = j.u0 + xu * j.ux + yu * j.uy;
            v = j.v0 + xu * j.vx + yu * j.vy;
            if (j.constantColour) {
                diffuse = j.colour;
            } else {
                diffuse = 0;
                for (int c = 0; c < 4; ++c) {
                    // Channel c goes to byte c, so the fourth plane gives alpha.
                    diffuse |= channel(evalPlane(j.c0[c], j.cx[c], j.cy[c], x, y)) << (8 * c);
                }
            }
        } else {
            const double q = j.pq[0] + j.pq[1] * x + j.pq[2] * y;
            // When q is zero, w is set to zero, so the coordinates and colours collapse to zero
            // instead of becoming infinite.
            const double w = q != 0.0 ? 1.0 / q : 0.0;
            u = static_cast<uint64_t>(texFixed((j.pu[0] + j.pu[1] * x + j.pu[2] * y) * w, 1));
            v = static_cast<uint64_t>(texFixed((j.pv[0] + j.pv[1] * x + j.pv[2] * y) * w, 1));
            if (j.constantColour) {
                diffuse = j.colour;
            } else {
                diffuse = 0;
                for (int c = 0; c < 4; ++c) {
                    const double value = (j.pc[c][0] + j.pc[c][1] * x + j.pc[c][2] * y) * w;
                    // The clamp bounds the value before scaling, so the rounded integer stays
                    // within a small range.
                    diffuse |= channel(std::llround(std::clamp(value, -1.0, 256.0) * kColourScale))
                               << (8 * c);
                }
            }
        }
        const uint32_t texel = sample(j, u, v);
        const uint32_t out = combine(s, texel, diffuse);
        // The alpha test comes before the depth test, so a rejected pixel never writes depth.
        if (s.alphaTest && !compare(s.alphaFunc, out >> 24, s.alphaRef & 255)) continue;
        if (drow != nullptr) {
            const uint32_t z = depthValue(evalPlane(j.z0, j.zx, j.zy, x, y));
            if (!compare(s.depthFunc, z, drow[x])) continue;
            // Depth is written only after the test passes, and only when writes are enabled.
            if (s.depthWrite) drow[x] = static_cast<uint16_t>(z);
        }
        // Without blending the alpha byte is forced to 255, which matches what blendGeneric
        // writes.
        row[x] = s.blend ? blendGeneric(s, out, row[x]) : (out | 0xFF000000u);
    }
}

}  // namespace gfx::raster
