#pragma once
// Fixed-point pixel arithmetic shared by the rasterizer's span loops (internal to platform/gfx).
// Every formula here is the definition the general pipeline and the specialised loops share;
// the SSE2 versions compute the same integers lane by lane.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace gfx::raster {

constexpr double kTexScale = 4294967296.0;  // texels x 2^32
constexpr double kMaxTexels = 268435456.0;  // |u| x width kept below 2^28 texels
constexpr double kColourScale = 65536.0;
constexpr double kDepthScale = 65535.0 * 65536.0;

// std::llround (halves away from zero) for finite |x| < 2^63, without the library call: the
// truncated value and the rest x - t are exact in double.
inline int64_t roundHalfAway(double x) {
    const auto t = static_cast<int64_t>(x);
    const double rest = x - static_cast<double>(t);
    return t + (rest >= 0.5) - (rest <= -0.5);
}

// Plane value at pixel (x, y), in arithmetic modulo 2^64: exact wherever the true value fits.
inline int64_t evalPlane(int64_t o, int64_t gx, int64_t gy, int64_t x, int64_t y) {
    return static_cast<int64_t>(static_cast<uint64_t>(o) +
                                static_cast<uint64_t>(x) * static_cast<uint64_t>(gx) +
                                static_cast<uint64_t>(y) * static_cast<uint64_t>(gy));
}

inline int64_t addModular(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline int64_t texFixed(double t, uint32_t size) {
    double v = t * size;
    if (!(v > -kMaxTexels)) v = -kMaxTexels;  // also catches NaN
    if (v > kMaxTexels) v = kMaxTexels;
    return roundHalfAway(v * kTexScale);
}

inline uint32_t channel(int64_t c) {
    const int64_t v = (c + 32768) >> 16;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
}

inline uint32_t depthValue(int64_t z) {
    const int64_t v = (z + 32768) >> 16;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 65535));
}

// a * b / 255, rounded to nearest, exact for 8-bit a and b.
inline uint32_t mul255(uint32_t a, uint32_t b) {
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// t / 255 rounded to nearest for t <= 255 * 255; larger sums saturate at 255.
inline uint32_t div255(uint32_t t) {
    if (t >= 255u * 255u) return 255;
    t += 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t mulArgb(uint32_t p, uint32_t q) {
    return mul255(p >> 24, q >> 24) << 24 | mul255((p >> 16) & 255, (q >> 16) & 255) << 16 |
           mul255((p >> 8) & 255, (q >> 8) & 255) << 8 | mul255(p & 255, q & 255);
}

// Bilinear blend of four texels with 7-bit weights, per channel:
// ((t00 (128-fx) + t10 fx) (128-fy) + (t01 (128-fx) + t11 fx) fy + 8192) >> 14.
// Every intermediate fits a signed 16-bit lane before the last product, which lets the SSE2
// version below do it with two multiply-adds; both give the same integers.
inline uint32_t bilerpScalar(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx,
                             uint32_t fy) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const uint32_t h0 = ((t00 >> s) & 255) * (128 - fx) + ((t10 >> s) & 255) * fx;
        const uint32_t h1 = ((t01 >> s) & 255) * (128 - fx) + ((t11 >> s) & 255) * fx;
        out |= ((h0 * (128 - fy) + h1 * fy + 8192) >> 14) << s;
    }
    return out;
}

#if defined(__SSE2__)
// The bilinear blend of one sample as four 32-bit channels (b, g, r, a). `row0` and `row1` hold
// the two texels of each row, left one in the low half; `wx` and `wy` are weight pairs.
inline __m128i bilerpChannels(uint64_t row0, uint64_t row1, __m128i wx, __m128i wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p0 = _mm_cvtsi64_si128(static_cast<long long>(row0));
    const __m128i p1 = _mm_cvtsi64_si128(static_cast<long long>(row1));
    // Bytes of the left and right texel side by side: b0 b1 g0 g1 r0 r1 a0 a1.
    const __m128i i0 = _mm_unpacklo_epi8(p0, _mm_srli_epi64(p0, 32));
    const __m128i i1 = _mm_unpacklo_epi8(p1, _mm_srli_epi64(p1, 32));
    const __m128i both = _mm_unpacklo_epi64(i0, i1);
    const __m128i h0 = _mm_madd_epi16(_mm_unpacklo_epi8(both, zero), wx);
    const __m128i h1 = _mm_madd_epi16(_mm_unpackhi_epi8(both, zero), wx);
    const __m128i h = _mm_packs_epi32(h0, h1);
    const __m128i rows = _mm_unpacklo_epi16(h, _mm_srli_si128(h, 8));
    const __m128i v = _mm_madd_epi16(rows, wy);
    return _mm_srli_epi32(_mm_add_epi32(v, _mm_set1_epi32(8192)), 14);
}

// The weight pair (128 - f, f) of a 7-bit fraction, as a multiply-add operand.
inline uint32_t weightPair(uint32_t f) {
    return f << 16 | (128 - f);
}

inline __m128i weights(uint32_t f) {
    return _mm_set1_epi32(static_cast<int>(weightPair(f)));
}

// One bilinear sample as a texel.
inline uint32_t bilerpPairs(uint64_t row0, uint64_t row1, __m128i wx, __m128i wy) {
    __m128i v = bilerpChannels(row0, row1, wx, wy);
    v = _mm_packs_epi32(v, v);
    v = _mm_packus_epi16(v, v);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

// Four bilinear samples at once: sample k blends the texel pairs top[k] and bottom[k] with the
// weight pairs wx[k] and wy[k] (weightPair); the four come back as the lanes of one register.
inline __m128i bilerp4(const uint64_t top[4], const uint64_t bottom[4], const uint32_t wx[4],
                       const uint32_t wy[4]) {
    __m128i channels[4];
    for (int k = 0; k < 4; ++k) {
        channels[k] = bilerpChannels(top[k], bottom[k], _mm_set1_epi32(static_cast<int>(wx[k])),
                                     _mm_set1_epi32(static_cast<int>(wy[k])));
    }
    return _mm_packus_epi16(_mm_packs_epi32(channels[0], channels[1]),
                            _mm_packs_epi32(channels[2], channels[3]));
}
#endif

inline uint32_t bilerp(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx,
                       uint32_t fy) {
#if defined(__SSE2__)
    return bilerpPairs(uint64_t{t10} << 32 | t00, uint64_t{t11} << 32 | t01, weights(fx),
                       weights(fy));
#else
    return bilerpScalar(t00, t10, t01, t11, fx, fy);
#endif
}

// The texel pair (x, x + 1) of a row, wrapping at the right edge.
inline uint64_t texelPair(const uint32_t* row, uint32_t x, uint32_t wMask) {
    if (x != wMask) {
        uint64_t pair;
        std::memcpy(&pair, row + x, 8);
        return pair;
    }
    return uint64_t{row[0]} << 32 | row[x];
}

// Source-alpha / inverse-source-alpha blend onto an X8R8G8B8 pixel; 0 < alpha < 255.
inline uint32_t blendAlpha(uint32_t src, uint32_t dst, uint32_t a) {
    const uint32_t na = 255 - a;
    uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * na + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t g = ((src >> 8) & 255) * a + ((dst >> 8) & 255) * na + 128;
    g = (g + (g >> 8)) >> 8;
    return 0xFF000000u | rb | g << 8;
}

#if defined(__SSE2__)
// Four pixels at a time, channels widened to 16-bit lanes (two pixels per register). The
// formulas are those of mul255 and blendAlpha, lane by lane, so the results are the same.
inline __m128i mul255x2(__m128i a, __m128i b) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

inline __m128i blendAlphaX2(__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i na = _mm_sub_epi16(_mm_set1_epi16(255), a);
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, na)),
                              _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
#endif

}  // namespace gfx::raster
