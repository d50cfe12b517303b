// The specialised span loops: one per sampler (none, point, linear), colour source (white,
// constant, Gouraud) and blend (opaque, source alpha), chosen once per triangle. Groups of four
// pixels go through SSE2, and bilinear spans through AVX2 where the processor has it; unrotated
// spans read texture rows directly.

#include <algorithm>
#include <cstddef>

#include "platform/gfx/pixel_math.h"
#include "platform/gfx/spans.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The AVX2 loops are compiled beside the SSE2 ones and chosen at run time. Everything an AVX2
// loop calls is inlined into it (and so compiled for AVX2): SSE2 code run between its 256-bit
// steps would pay for the switch each time.
#define SHELLCAST_WIDE_SPANS 1
#define SHELLCAST_WIDE __attribute__((target("avx2"), flatten))
#endif
// Inlined into its caller whatever the caller's instruction set, so that the AVX2 loops share
// the steps they have in common with the SSE2 ones.
#define SHELLCAST_INLINE inline __attribute__((always_inline))

namespace gfx::raster {

namespace {

constexpr uint64_t kOneTexel = uint64_t{1} << 32;  // texture positions are 32.32 fixed point

template <Blend B>
inline void put(uint32_t* dst, uint32_t src) {
    if constexpr (B == Blend::Opaque) {
        *dst = src | 0xFF000000u;
    } else {
        const uint32_t a = src >> 24;
        if (a == 0) return;  // fully transparent: the target keeps its pixel
        *dst = a == 255 ? (src | 0xFF000000u) : blendAlpha(src, *dst, a);
    }
}

#if defined(__SSE2__)
// Four source pixels blended over the target pixels d by their alpha, into `out`.
inline void blendFour(__m128i* out, __m128i src, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = blendAlphaX2(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = blendAlphaX2(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(
        out, _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u))));
}

// put<B>(shade(texel)) for four texels; `diffuse` holds the constant colour in 16-bit lanes.
template <Diff D, Blend B>
inline void put4(uint32_t* dst, __m128i texels, __m128i texOr, __m128i diffuse) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i src = _mm_or_si128(texels, texOr);
    if constexpr (B == Blend::Alpha) {
        // Clear texels stay clear whatever the colour: leave them out before shading.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(src, 24), zero)) == 0xFFFF) return;
    }
    if constexpr (D == Diff::Constant) {
        src = _mm_packus_epi16(mul255x2(_mm_unpacklo_epi8(src, zero), diffuse),
                               mul255x2(_mm_unpackhi_epi8(src, zero), diffuse));
    }
    auto* out = reinterpret_cast<__m128i*>(dst);
    if constexpr (B == Blend::Opaque) {
        _mm_storeu_si128(out, _mm_or_si128(src, opaque));
    } else {
        const __m128i alpha = _mm_srli_epi32(src, 24);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        // Only a constant colour can clear what was not clear before shading.
        if (D == Diff::Constant && _mm_movemask_epi8(clear) == 0xFFFF) return;
        const __m128i full = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
        if (_mm_movemask_epi8(full) == 0xFFFF) {
            _mm_storeu_si128(out, _mm_or_si128(src, opaque));
            return;
        }
        const __m128i d = _mm_loadu_si128(out);
        if (_mm_movemask_epi8(_mm_or_si128(clear, full)) == 0xFFFF) {
            // Each pixel either kept or replaced: the blend's result for alpha 0 and 255.
            _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(full, _mm_or_si128(src, opaque)),
                                               _mm_andnot_si128(full, d)));
            return;
        }
        blendFour(out, src, d);
    }
}
#endif

// Whether a texel's alpha reaches the blend: then a fully transparent texel leaves the target
// as it is, whatever the colour.
bool clearTexelsSkip(const SpanJob& j) {
    return (j.texOr >> 24) == 0;
}

// The steps of ux (> 0) it takes to go `distance` or further; screen-aligned drawing, one texel
// a pixel, needs no division.
uint64_t stepsToReach(uint64_t distance, uint64_t ux) {
    if (ux == kOneTexel) return (distance + kOneTexel - 1) >> 32;
    return (distance + ux - 1) / ux;
}

// The pixels of an unrotated span x0..x1 that read only texels outside `run` (each pixel reads
// texels tx..tx + reach, tx from u, the position at x0, stepping ux a pixel) leave the target as
// it is, so the span shrinks to the others. Spans that run backwards, wrap around the texture or
// skip more than a texture width per pixel are kept whole. False when no pixel is left.
bool trimToRun(uint64_t u, uint64_t ux, uint32_t wMask, CoveredRun run, uint32_t reach, int32_t& x0,
               int32_t& x1) {
    if (run.first >= run.end) return false;
    const uint64_t period = uint64_t{wMask + 1} << 32;
    if (static_cast<int64_t>(ux) <= 0 || ux > period) return true;
    const auto n = static_cast<uint64_t>(x1 - x0);
    // u from the start of the texture period the span begins in.
    const uint64_t off = uint64_t{static_cast<uint32_t>(u >> 32) & wMask} << 32 | (u & 0xFFFFFFFFu);
    if (off + (n - 1) * ux + (uint64_t{reach} << 32) >= period) return true;
    // A pixel reads the run from reach texels before its first one.
    const uint64_t firstAt = run.first > reach ? uint64_t{run.first - reach} << 32 : 0;
    const uint64_t endAt = uint64_t{run.end} << 32;
    const uint64_t skip = firstAt > off ? stepsToReach(firstAt - off, ux) : 0;
    const uint64_t keep = std::min(n, endAt > off ? stepsToReach(endAt - off, ux) : 0);
    if (skip >= keep) return false;
    x1 = x0 + static_cast<int32_t>(keep);
    x0 += static_cast<int32_t>(skip);
    return true;
}

// Where a texture's clear texels reach the blend, unrotated spans shrink to the pixels whose
// texels meet the covered runs: point sampling reads one row, bilinear filtering two rows and
// two columns from half a texel before the sample point. False when no pixel is left.
template <Tex T>
bool trimToCoveredRuns(const SpanJob& j, int32_t y, int32_t& x0, int32_t& x1) {
    const uint64_t xs = static_cast<uint64_t>(static_cast<int64_t>(x0));
    const uint64_t ys = static_cast<uint64_t>(static_cast<int64_t>(y));
    constexpr uint64_t kHalfTexel = T == Tex::Linear ? uint64_t{1} << 31 : 0;
    const uint64_t u = j.u0 + xs * j.ux + ys * j.uy - kHalfTexel;
    const uint64_t v = j.v0 + xs * j.vx + ys * j.vy - kHalfTexel;
    const uint32_t ty = static_cast<uint32_t>(v >> 32) & j.hMask;
    CoveredRun run = j.covered[ty];
    if constexpr (T == Tex::Linear) {
        const CoveredRun below = j.covered[(ty + 1) & j.hMask];
        if (run.first >= run.end) {
            run = below;
        } else if (below.first < below.end) {
            run = CoveredRun{std::min(run.first, below.first), std::max(run.end, below.end)};
        }
    }
    return trimToRun(u, j.ux, j.wMask, run, T == Tex::Linear ? 1 : 0, x0, x1);
}

#if defined(__SSE2__)
// Unrotated bilinear spans with up to two texels per pixel blend each texel column of the two
// rows (r0, r1) once, then each pixel only blends two neighbouring columns. The sum is the same
// as blending the rows first. Each column carries 64 extra: the two horizontal weights sum to
// 128, so a pixel gets the 8192 that rounds its >> 14 without an add of its own (a column stays
// below 255 * 128 + 64 < 32768). A column is four 16-bit channels.

// Two columns' four channels side by side (b, g, r, a as in the texel), vertically blended:
// the 16-bit lanes lo/hi of the two rows' texels, multiplied by the weight pair wy.
inline __m128i blendRows(__m128i row0, __m128i row1, __m128i wy) {
    return _mm_add_epi16(_mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(row0, row1), wy),
                                         _mm_madd_epi16(_mm_unpackhi_epi16(row0, row1), wy)),
                         _mm_set1_epi16(64));
}

// Columns tx and tx + 1 of the two rows (wrapping at the right edge) into out[0..7].
inline void twoColumns(const uint32_t* r0, const uint32_t* r1, uint32_t tx, uint32_t wMask,
                       __m128i wy, int16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_unpacklo_epi8(
        _mm_cvtsi64_si128(static_cast<long long>(texelPair(r0, tx, wMask))), zero);
    const __m128i b = _mm_unpacklo_epi8(
        _mm_cvtsi64_si128(static_cast<long long>(texelPair(r1, tx, wMask))), zero);
    _mm_store_si128(reinterpret_cast<__m128i*>(out), blendRows(a, b, wy));
}

// One pixel from column k and the next, with weight pair w, as four 32-bit channels (the
// rounding term is already in the columns).
inline __m128i fromColumns(const int16_t* columns, uint32_t k, uint32_t w) {
    const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + 4 * size_t{k}));
    const __m128i p = _mm_madd_epi16(_mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8)),
                                     _mm_set1_epi32(static_cast<int>(w)));
    return _mm_srli_epi32(p, 14);
}

// The column and weight pair of each pixel of a chunk, from the job's column steps or by
// stepping the position.
struct StepColumns {
    const ColumnStep* step;
    uint32_t first;
    SHELLCAST_INLINE void next(uint32_t& k, uint32_t& w) {
        k = step->texel - first;
        w = step->weights;
        ++step;
    }
};
struct SteppedColumns {
    uint64_t frac, ux;
    SHELLCAST_INLINE void next(uint32_t& k, uint32_t& w) {
        k = static_cast<uint32_t>(frac >> 32);
        w = weightPair(static_cast<uint32_t>(frac >> 25) & 127);
        frac += ux;
    }
};

// The steps of the bilinear loops that depend on the instruction set: a number of columns at
// once, and four pixels from columns.
// SSE2: four columns and one pixel at a time.
struct NarrowLanes {
    static constexpr uint32_t kColumns = 4;
    static inline void columns(const uint32_t* r0, const uint32_t* r1, __m128i wy, int16_t* out) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1));
        auto* o = reinterpret_cast<__m128i*>(out);
        _mm_store_si128(o, blendRows(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wy));
        _mm_store_si128(o + 1,
                        blendRows(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wy));
    }
    // The next four pixels of `source` from the columns.
    template <class Source>
    static inline __m128i fourPixels(const int16_t* columns, Source& source) {
        __m128i p[4];
        for (__m128i& pixel : p) {
            uint32_t k, w;
            source.next(k, w);
            pixel = fromColumns(columns, k, w);
        }
        return _mm_packus_epi16(_mm_packs_epi32(p[0], p[1]), _mm_packs_epi32(p[2], p[3]));
    }
};

#if defined(SHELLCAST_WIDE_SPANS)
// AVX2: eight columns and two pixels at a time, each 128-bit half doing the SSE2 arithmetic.
struct WideLanes {
    static constexpr uint32_t kColumns = 8;
    SHELLCAST_WIDE static inline void columns(const uint32_t* r0, const uint32_t* r1, __m128i wy,
                                              int16_t* out) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i w = _mm256_broadcastsi128_si256(wy);
        // Texels 0 1 4 5 | 2 3 6 7: the unpacks within each half then keep the columns in order.
        const __m256i a = _mm256_permute4x64_epi64(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0)), 0xD8);
        const __m256i b = _mm256_permute4x64_epi64(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1)), 0xD8);
        auto* o = reinterpret_cast<__m256i*>(out);
        _mm256_storeu_si256(
            o, blendRows(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), w));
        _mm256_storeu_si256(
            o + 1, blendRows(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), w));
    }
    // blendRows of the SSE2 lanes in each half.
    SHELLCAST_WIDE static inline __m256i blendRows(__m256i row0, __m256i row1, __m256i wy) {
        return _mm256_add_epi16(
            _mm256_packs_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(row0, row1), wy),
                               _mm256_madd_epi16(_mm256_unpackhi_epi16(row0, row1), wy)),
            _mm256_set1_epi16(64));
    }
    // Pixels a and b (columns ka and kb, weight pairs in the low and the high half of w) as
    // four 32-bit channels each, a in the low half.
    SHELLCAST_WIDE static inline __m256i twoPixels(const int16_t* columns, uint32_t ka, uint32_t kb,
                                                   __m256i w) {
        const __m256i pair = _mm256_inserti128_si256(
            _mm256_castsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + 4 * size_t{ka}))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + 4 * size_t{kb})), 1);
        const __m256i p =
            _mm256_madd_epi16(_mm256_unpacklo_epi16(pair, _mm256_srli_si256(pair, 8)), w);
        return _mm256_srli_epi32(p, 14);
    }
    // The next four pixels of `source` from the columns.
    template <class Source>
    SHELLCAST_WIDE static inline __m128i fourPixels(const int16_t* columns, Source& source) {
        uint32_t k[4], w[4];
        for (int i = 0; i < 4; ++i) source.next(k[i], w[i]);
        return packFour(twoPixels(columns, k[0], k[2], weightHalves(w[0], w[2])),
                        twoPixels(columns, k[1], k[3], weightHalves(w[1], w[3])));
    }
    // The same from the job's column steps: the four steps' weight pairs come with one load.
    SHELLCAST_WIDE static inline __m128i fourPixels(const int16_t* columns, StepColumns& source) {
        const ColumnStep* s = source.step;
        source.step += 4;
        static_assert(sizeof(ColumnStep) == 8 && offsetof(ColumnStep, weights) == 4);
        // Texel and weight pair of steps 0 to 3 in dwords 0 1 | 2 3 | 4 5 | 6 7.
        const __m256i steps = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i evenWeights =
            _mm256_permutevar8x32_epi32(steps, _mm256_setr_epi32(1, 1, 1, 1, 5, 5, 5, 5));
        const __m256i oddWeights =
            _mm256_permutevar8x32_epi32(steps, _mm256_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7));
        const uint32_t first = source.first;
        return packFour(twoPixels(columns, s[0].texel - first, s[2].texel - first, evenWeights),
                        twoPixels(columns, s[1].texel - first, s[3].texel - first, oddWeights));
    }
    // The weight pairs wa and wb in the low and the high half.
    SHELLCAST_WIDE static inline __m256i weightHalves(uint32_t wa, uint32_t wb) {
        return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(_mm_cvtsi64_si128(
                                               static_cast<long long>(wa | uint64_t{wb} << 32))),
                                           _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    }
    // bilerpChannels of one sample in each half: its texel pairs of the two rows and its weight
    // pairs, each in the low 64 bits (weights: the low 32 bits repeated) of the half.
    SHELLCAST_WIDE static inline __m256i bilerpHalves(__m256i top, __m256i bottom, __m256i wx,
                                                      __m256i wy) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i i0 = _mm256_unpacklo_epi8(top, _mm256_srli_epi64(top, 32));
        const __m256i i1 = _mm256_unpacklo_epi8(bottom, _mm256_srli_epi64(bottom, 32));
        const __m256i both = _mm256_unpacklo_epi64(i0, i1);
        const __m256i h =
            _mm256_packs_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(both, zero), wx),
                               _mm256_madd_epi16(_mm256_unpackhi_epi8(both, zero), wx));
        const __m256i rows = _mm256_unpacklo_epi16(h, _mm256_srli_si256(h, 8));
        const __m256i v = _mm256_madd_epi16(rows, wy);
        return _mm256_srli_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(8192)), 14);
    }
    // Four samples as texels from their channels: samples 0 and 2 in `even`, 1 and 3 in `odd`
    // (the packs within each half give samples 0 1 | 2 3).
    SHELLCAST_WIDE static inline __m128i packFour(__m256i even, __m256i odd) {
        const __m256i packed = _mm256_packs_epi32(even, odd);
        return _mm_packus_epi16(_mm256_castsi256_si128(packed),
                                _mm256_extracti128_si256(packed, 1));
    }
    // Four bilinear samples from their texel pairs and weight pairs in the 64-bit lanes of
    // `top`, `bottom`, `wx` and `wy` (bilerp4's arithmetic).
    SHELLCAST_WIDE static inline __m128i bilerpLanes(__m256i top, __m256i bottom, __m256i wx,
                                                     __m256i wy) {
        // Lanes 0 and 2 (1 and 3) to the low 64 bits of the halves, their weights repeated.
        const __m256i evenWeights = _mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4);
        const __m256i oddWeights = _mm256_setr_epi32(2, 2, 2, 2, 6, 6, 6, 6);
        const __m256i even = bilerpHalves(_mm256_permute4x64_epi64(top, 0x20),
                                          _mm256_permute4x64_epi64(bottom, 0x20),
                                          _mm256_permutevar8x32_epi32(wx, evenWeights),
                                          _mm256_permutevar8x32_epi32(wy, evenWeights));
        const __m256i odd = bilerpHalves(_mm256_permute4x64_epi64(top, 0x31),
                                         _mm256_permute4x64_epi64(bottom, 0x31),
                                         _mm256_permutevar8x32_epi32(wx, oddWeights),
                                         _mm256_permutevar8x32_epi32(wy, oddWeights));
        return packFour(even, odd);
    }
};
#endif

// The texel columns a chunk of pixels reads: from `first`, `count` of them; `frac` is the
// position of the chunk's first pixel within its column.
struct ColumnChunk {
    uint32_t first;
    int32_t count;
    uint64_t frac;
};

// The columns of pixels x..x + n - 1; advances u past them.
SHELLCAST_INLINE ColumnChunk chunkColumns(const SpanJob& j, int32_t x, int32_t n, uint64_t& u) {
    ColumnChunk c{};
    c.frac = u & 0xFFFFFFFFu;
    if (j.steps != nullptr) {
        // The same columns as stepping u, looked up.
        c.first = j.steps[x - j.stepsX0].texel;
        c.count = static_cast<int32_t>(j.steps[x + n - 1 - j.stepsX0].texel - c.first) + 2;
    } else {
        c.first = static_cast<uint32_t>(u >> 32);
        c.count = static_cast<int32_t>((c.frac + static_cast<uint64_t>(n - 1) * j.ux) >> 32) + 2;
    }
    u += static_cast<uint64_t>(n) * j.ux;
    return c;
}

// The chunk's columns of rows r0 and r1 into `columns`, as many at a time as the lanes take
// where the row does not wrap within the chunk. r2, the next row down, is likely the next
// span's second row: it is fetched ahead.
template <class Lanes>
SHELLCAST_INLINE void fillColumns(const ColumnChunk& c, const uint32_t* r0, const uint32_t* r1,
                                  const uint32_t* r2, uint32_t wMask, __m128i wy,
                                  int16_t* columns) {
    const uint32_t start = c.first & wMask;
    const auto count = static_cast<uint32_t>(c.count);
    if (start + count + Lanes::kColumns - 2 <= wMask) {
        for (uint32_t k = 0; k < count; k += Lanes::kColumns) {
            _mm_prefetch(reinterpret_cast<const char*>(r2 + start + k), _MM_HINT_T0);
            Lanes::columns(r0 + start + k, r1 + start + k, wy, columns + 4 * k);
        }
        return;
    }
    // Near the right edge: four at a time where the row does not wrap, else two.
    uint32_t k = 0;
    while (k < count) {
        const uint32_t tx = (c.first + k) & wMask;
        if (tx + 3 <= wMask) {
            NarrowLanes::columns(r0 + tx, r1 + tx, wy, columns + 4 * k);
            k += 4;
        } else {
            twoColumns(r0, r1, tx, wMask, wy, columns + 4 * k);
            k += 2;
        }
    }
}

// The chunk's pixels x..end from its columns: four at a time where the colour allows, `run`
// puts the rest.
template <class Lanes, Diff D, Blend B, class Source, class Run>
SHELLCAST_INLINE void columnPixels(Source source, const int16_t* columns, uint32_t* row, int32_t& x,
                                   int32_t end, __m128i texOr4, __m128i diffuse16, Run& run) {
    if constexpr (D != Diff::Gouraud) {
        for (; x + 4 <= end; x += 4) {
            put4<D, B>(row + x, Lanes::fourPixels(columns, source), texOr4, diffuse16);
        }
    }
    run(end, [&] {
        uint32_t k, w;
        source.next(k, w);
        __m128i p = fromColumns(columns, k, w);
        p = _mm_packs_epi32(p, p);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p, p)));
    });
}

// An unrotated bilinear span by columns, a chunk of pixels at a time. Puts pixels x..x1 and
// advances x and u; `run` puts the pixels left over after groups of four.
template <class Lanes, Diff D, Blend B, typename Run>
SHELLCAST_INLINE void bilinearByColumns(const SpanJob& j, uint32_t* row, int32_t& x, int32_t x1,
                                        uint64_t& u, const uint32_t* r0, const uint32_t* r1,
                                        const uint32_t* r2, __m128i wy, __m128i texOr4,
                                        __m128i diffuse16, Run& run) {
    constexpr int32_t kChunk = 256;
    alignas(32) int16_t columns[(2 * kChunk + 8) * 4];
    while (x < x1) {
        const int32_t n = std::min(kChunk, x1 - x);
        const ColumnChunk chunk = chunkColumns(j, x, n, u);
        fillColumns<Lanes>(chunk, r0, r1, r2, j.wMask, wy, columns);
        // The loops are chosen here, not per pixel.
        if (j.steps != nullptr) {
            columnPixels<Lanes, D, B>(StepColumns{j.steps + (x - j.stepsX0), chunk.first}, columns,
                                      row, x, x + n, texOr4, diffuse16, run);
        } else {
            columnPixels<Lanes, D, B>(SteppedColumns{chunk.frac, j.ux}, columns, row, x, x + n,
                                      texOr4, diffuse16, run);
        }
    }
}

template <Diff D, Blend B, typename Run>
void bilinearByColumnsNarrow(const SpanJob& j, uint32_t* row, int32_t& x, int32_t x1, uint64_t& u,
                             const uint32_t* r0, const uint32_t* r1, const uint32_t* r2, __m128i wy,
                             __m128i texOr4, __m128i diffuse16, Run& run) {
    bilinearByColumns<NarrowLanes, D, B>(j, row, x, x1, u, r0, r1, r2, wy, texOr4, diffuse16, run);
}

#if defined(SHELLCAST_WIDE_SPANS)
template <Diff D, Blend B, typename Run>
SHELLCAST_WIDE void bilinearByColumnsWide(const SpanJob& j, uint32_t* row, int32_t& x, int32_t x1,
                                          uint64_t& u, const uint32_t* r0, const uint32_t* r1,
                                          const uint32_t* r2, __m128i wy, __m128i texOr4,
                                          __m128i diffuse16, Run& run) {
    bilinearByColumns<WideLanes, D, B>(j, row, x, x1, u, r0, r1, r2, wy, texOr4, diffuse16, run);
}
#endif
#endif

#if defined(__SSE2__)
constexpr uint64_t kPairAlphas = 0xFF000000FF000000u;

// The texel pairs of the two rows and the weight pairs of four bilinear samples from (u, v),
// stepping (ux, vx); advances u and v past them. Returns the pairs' alpha bits, OR-ed.
SHELLCAST_INLINE uint64_t sampleFour(const SpanJob& j, uint64_t& u, uint64_t& v, uint64_t top[4],
                                     uint64_t bottom[4], uint32_t wx[4], uint32_t wy[4]) {
    uint64_t alphas = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t tx = static_cast<uint32_t>(u >> 32) & j.wMask;
        const uint32_t ty = static_cast<uint32_t>(v >> 32) & j.hMask;
        wx[k] = weightPair(static_cast<uint32_t>(u >> 25) & 127);
        wy[k] = weightPair(static_cast<uint32_t>(v >> 25) & 127);
        top[k] = texelPair(j.texels + static_cast<size_t>(ty) * j.texW, tx, j.wMask);
        bottom[k] =
            texelPair(j.texels + static_cast<size_t>((ty + 1) & j.hMask) * j.texW, tx, j.wMask);
        alphas |= (top[k] | bottom[k]) & kPairAlphas;
        u += j.ux;
        v += j.vx;
    }
    return alphas;
}

// A bilinear span four pixels at a time, whatever its direction: each pixel's two texel pairs
// are read, the four pixels filtered together and put as one group; a group whose texels are all
// clear is left out when `skipClear`. Puts pixels x.. while four remain and advances x, u and v.
template <Diff D, Blend B>
void bilinearFoursNarrow(const SpanJob& j, uint32_t* row, int32_t& x, int32_t x1, uint64_t& u,
                         uint64_t& v, bool skipClear, __m128i texOr4, __m128i diffuse16) {
    for (; x + 4 <= x1; x += 4) {
        uint64_t top[4], bottom[4];
        uint32_t wx[4], wy[4];
        if (sampleFour(j, u, v, top, bottom, wx, wy) == 0 && skipClear) continue;
        put4<D, B>(row + x, bilerp4(top, bottom, wx, wy), texOr4, diffuse16);
    }
}

#if defined(SHELLCAST_WIDE_SPANS)
// The weight pairs of the positions in the 64-bit lanes of `p` (weightPair of bits 25..31).
SHELLCAST_WIDE inline __m256i weightPairLanes(__m256i p) {
    const __m256i f = _mm256_and_si256(_mm256_srli_epi64(p, 25), _mm256_set1_epi64x(127));
    return _mm256_or_si256(_mm256_slli_epi64(f, 16), _mm256_sub_epi64(_mm256_set1_epi64x(128), f));
}

// Four positions from p, stepping `step`, in 64-bit lanes.
SHELLCAST_WIDE inline __m256i positionLanes(uint64_t p, uint64_t step) {
    return _mm256_setr_epi64x(static_cast<long long>(p), static_cast<long long>(p + step),
                              static_cast<long long>(p + 2 * step),
                              static_cast<long long>(p + 3 * step));
}

// The same with AVX2: the four samples' positions, texel addresses and weights side by side, and
// their texel pairs gathered. A group with a pair across the texture's right edge (which wraps
// to the row's start) is read sample by sample.
template <Diff D, Blend B>
SHELLCAST_WIDE void bilinearFoursWide(const SpanJob& j, uint32_t* row, int32_t& x, int32_t x1,
                                      uint64_t& u, uint64_t& v, bool skipClear, __m128i texOr4,
                                      __m128i diffuse16) {
    const auto* texels = reinterpret_cast<const long long*>(j.texels);
    const __m256i wMask = _mm256_set1_epi64x(j.wMask), hMask = _mm256_set1_epi64x(j.hMask);
    const __m256i width = _mm256_set1_epi64x(j.texW), one = _mm256_set1_epi64x(1);
    const __m256i alphas = _mm256_set1_epi64x(static_cast<long long>(kPairAlphas));
    __m256i us = positionLanes(u, j.ux), vs = positionLanes(v, j.vx);
    const __m256i ux4 = _mm256_set1_epi64x(static_cast<long long>(4 * j.ux));
    const __m256i vx4 = _mm256_set1_epi64x(static_cast<long long>(4 * j.vx));
    for (; x + 4 <= x1; x += 4, us = _mm256_add_epi64(us, ux4), vs = _mm256_add_epi64(vs, vx4)) {
        const __m256i tx = _mm256_and_si256(_mm256_srli_epi64(us, 32), wMask);
        const __m256i ty = _mm256_and_si256(_mm256_srli_epi64(vs, 32), hMask);
        const __m256i atEdge = _mm256_cmpeq_epi64(tx, wMask);
        __m256i top, bottom, wx, wy;
        if (_mm256_testz_si256(atEdge, atEdge)) {
            const __m256i below = _mm256_and_si256(_mm256_add_epi64(ty, one), hMask);
            top = _mm256_i64gather_epi64(texels, _mm256_add_epi64(_mm256_mul_epu32(ty, width), tx),
                                         4);
            bottom = _mm256_i64gather_epi64(
                texels, _mm256_add_epi64(_mm256_mul_epu32(below, width), tx), 4);
            u += 4 * j.ux;
            v += 4 * j.vx;
            if (skipClear && _mm256_testz_si256(_mm256_or_si256(top, bottom), alphas)) continue;
            wx = weightPairLanes(us);
            wy = weightPairLanes(vs);
        } else {
            alignas(32) uint64_t t[4], b[4];
            alignas(16) uint32_t fx[4], fy[4];
            if (sampleFour(j, u, v, t, b, fx, fy) == 0 && skipClear) continue;
            top = _mm256_load_si256(reinterpret_cast<const __m256i*>(t));
            bottom = _mm256_load_si256(reinterpret_cast<const __m256i*>(b));
            wx = _mm256_cvtepu32_epi64(_mm_load_si128(reinterpret_cast<const __m128i*>(fx)));
            wy = _mm256_cvtepu32_epi64(_mm_load_si128(reinterpret_cast<const __m128i*>(fy)));
        }
        put4<D, B>(row + x, WideLanes::bilerpLanes(top, bottom, wx, wy), texOr4, diffuse16);
    }
}
#endif
#endif

#if defined(__SSE2__)
// The pixels, up to `limit`, from position u on, stepping ux, that read one texel after the
// other of a texture row without reaching its end.
int32_t inOrderPixels(uint64_t u, uint64_t ux, uint32_t wMask, int32_t limit) {
    const uint32_t tx = static_cast<uint32_t>(u >> 32) & wMask;
    const uint64_t frac = u & (kOneTexel - 1);
    uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(limit), uint64_t{wMask - tx} + 1);
    // A step of more than a texel skips one where the fractions' sum reaches the next texel, a
    // step of less repeats one where it falls below the texel's start.
    if (ux > kOneTexel) n = std::min(n, (kOneTexel - 1 - frac) / (ux - kOneTexel) + 1);
    if (ux < kOneTexel) n = std::min(n, frac / (kOneTexel - ux) + 1);
    return static_cast<int32_t>(n);
}

// Four point samples of a texture row from u, stepping ux; advances u past them.
SHELLCAST_INLINE __m128i pointFour(const uint32_t* trow, uint32_t wMask, uint64_t& u, uint64_t ux) {
    const auto i0 = static_cast<uint32_t>(u >> 32);
    const auto i3 = static_cast<uint32_t>((u + 3 * ux) >> 32);
    __m128i four;
    if (i3 - i0 == 3 && (i0 & wMask) + 3 <= wMask) {
        // Four neighbouring texels (each step exactly one): one load.
        four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(trow + (i0 & wMask)));
    } else {
        const uint32_t a = trow[(u >> 32) & wMask];
        const uint32_t b = trow[((u + ux) >> 32) & wMask];
        const uint32_t c = trow[((u + 2 * ux) >> 32) & wMask];
        const uint32_t d = trow[i3 & wMask];
        four = _mm_set_epi32(static_cast<int>(d), static_cast<int>(c), static_cast<int>(b),
                             static_cast<int>(a));
    }
    u += 4 * ux;
    return four;
}

// An unrotated point-sampled span four pixels at a time: puts the groups of four of the `count`
// pixels from `out`, stepping u; returns how many it put. Near one texel a pixel, most pixels
// read the row in order: those runs take four texels a load without stepping positions.
// Everything it calls is inlined: a call per group would cost about as much as the group.
template <Diff D, Blend B>
__attribute__((flatten)) int32_t pointRowFours(const uint32_t* trow, uint32_t wMask, uint32_t* out,
                                               int32_t count, uint64_t& u, uint64_t ux,
                                               __m128i texOr4, __m128i diffuse16) {
    constexpr uint64_t kNear = kOneTexel / 16;  // runs of 16 pixels or more
    uint32_t* const end = out + (count & ~3);
    uint32_t* p = out;
    uint64_t pos = u;
    if (ux - (kOneTexel - kNear) > 2 * kNear) {
        for (; p < end; p += 4) put4<D, B>(p, pointFour(trow, wMask, pos, ux), texOr4, diffuse16);
    } else {
        while (p < end) {
            const int32_t n = inOrderPixels(pos, ux, wMask, static_cast<int32_t>(end - p)) & ~3;
            if (n == 0) {
                put4<D, B>(p, pointFour(trow, wMask, pos, ux), texOr4, diffuse16);
                p += 4;
                continue;
            }
            const uint32_t* from = trow + (static_cast<uint32_t>(pos >> 32) & wMask);
            for (uint32_t* const runEnd = p + n; p < runEnd; p += 4, from += 4) {
                put4<D, B>(p, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), texOr4,
                           diffuse16);
            }
            pos += static_cast<uint64_t>(n) * ux;
        }
    }
    u = pos;
    return static_cast<int32_t>(p - out);
}
#endif

// Blends one colour over `count` pixels from `out`, as put<Blend::Alpha> does pixel by pixel:
// the colour's alpha decides once for the span whether to leave, fill or blend.
void blendColour(uint32_t* out, int32_t count, uint32_t src) {
    const uint32_t a = src >> 24;
    if (a == 0) return;
    if (a == 255) {
        std::fill(out, out + count, src);
        return;
    }
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(static_cast<int>(src));
    for (; count >= 4; count -= 4, out += 4) {
        auto* four = reinterpret_cast<__m128i*>(out);
        blendFour(four, colour, _mm_loadu_si128(four));
    }
#endif
    for (; count > 0; --count, ++out) *out = blendAlpha(src, *out, a);
}

template <Tex T, Diff D, Blend B>
void spanFast(const SpanJob& j, int32_t y, int32_t x0, int32_t x1) {
    if constexpr (T != Tex::None && B == Blend::Alpha) {
        if (j.vx == 0 && j.covered != nullptr && clearTexelsSkip(j) &&
            !trimToCoveredRuns<T>(j, y, x0, x1)) {
            return;
        }
    }
    const Target& t = *j.target;
    uint32_t* row = t.colour + static_cast<size_t>(y) * t.pitch;
    const uint64_t xs = static_cast<uint64_t>(static_cast<int64_t>(x0));
    const uint64_t ys = static_cast<uint64_t>(static_cast<int64_t>(y));
    uint64_t u = j.u0 + xs * j.ux + ys * j.uy;
    uint64_t v = j.v0 + xs * j.vx + ys * j.vy;
    const uint64_t ux = j.ux, vx = j.vx;
    const uint32_t texOr = j.texOr;
    const uint32_t diffConst = j.colour | j.diffOr;
    int64_t c[4] = {0, 0, 0, 0};
    if constexpr (D == Diff::Gouraud) {
        for (int k = 0; k < 4; ++k) c[k] = evalPlane(j.c0[k], j.cx[k], j.cy[k], x0, y);
    }
    const uint32_t* texels = j.texels;
    const uint32_t texW = j.texW, wMask = j.wMask, hMask = j.hMask;

    auto shade = [&](uint32_t texel) -> uint32_t {
        if constexpr (D == Diff::White) {
            return texel | texOr;
        } else if constexpr (D == Diff::Constant) {
            return mulArgb(texel | texOr, diffConst);
        } else {
            const uint32_t diffuse =
                (channel(c[0]) | channel(c[1]) << 8 | channel(c[2]) << 16 | channel(c[3]) << 24) |
                j.diffOr;
            return mulArgb(texel | texOr, diffuse);
        }
    };
    auto stepColour = [&]() {
        if constexpr (D == Diff::Gouraud) {
            for (int k = 0; k < 4; ++k) c[k] = addModular(c[k], j.cx[k]);
        }
    };
    // Runs `texel(x)` for each pixel of [x, end) and puts it; four at a time where it can.
    int32_t x = x0;
#if defined(__SSE2__)
    const __m128i texOr4 = _mm_set1_epi32(static_cast<int>(texOr));
    const __m128i diffuse16 =
        _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(diffConst)), _mm_setzero_si128());
#endif
    auto run = [&](int32_t end, auto&& texel) {
#if defined(__SSE2__)
        if constexpr (D != Diff::Gouraud) {
            for (; x + 4 <= end; x += 4) {
                const uint32_t a = texel(), b = texel(), cc = texel(), d = texel();
                put4<D, B>(row + x,
                           _mm_set_epi32(static_cast<int>(d), static_cast<int>(cc),
                                         static_cast<int>(b), static_cast<int>(a)),
                           texOr4, diffuse16);
            }
        }
#endif
        for (; x < end; ++x) {
            const uint32_t tx = texel();
            if constexpr (B == Blend::Alpha && D != Diff::Gouraud) {
                if ((tx | texOr) < 0x01000000u) continue;  // transparent texel
            }
            put<B>(row + x, shade(tx));
            stepColour();
        }
    };

    if constexpr (T == Tex::None) {
        if constexpr (D != Diff::Gouraud) {
            // One colour for the whole span.
            const uint32_t src = shade(0xFFFFFFFFu);
            if constexpr (B == Blend::Opaque) {
                std::fill(row + x0, row + x1, src | 0xFF000000u);
            } else {
                blendColour(row + x0, x1 - x0, src);
            }
        } else {
            run(x1, [] { return 0xFFFFFFFFu; });
        }
    } else if constexpr (T == Tex::Point) {
        if (vx == 0) {
            // Unrotated: the whole span reads one texture row.
            const uint32_t* trow = texels + static_cast<size_t>((v >> 32) & hMask) * texW;
#if defined(__SSE2__)
            if constexpr (D != Diff::Gouraud) {
                x += pointRowFours<D, B>(trow, wMask, row + x, x1 - x, u, ux, texOr4, diffuse16);
            }
#endif
            run(x1, [&] {
                const uint32_t texel = trow[(u >> 32) & wMask];
                u += ux;
                return texel;
            });
        } else {
            run(x1, [&] {
                const uint32_t texel =
                    texels[static_cast<size_t>((v >> 32) & hMask) * texW + ((u >> 32) & wMask)];
                u += ux;
                v += vx;
                return texel;
            });
        }
    } else {
        constexpr uint64_t kHalfTexel = uint64_t{1} << 31;
        u -= kHalfTexel;
        v -= kHalfTexel;
#if defined(__SSE2__)
        if (vx == 0 && ux <= (uint64_t{2} << 32)) {
            // Unrotated, up to two texels per pixel: two fixed texture rows and one vertical
            // weight for the span, filtered by columns.
            const uint32_t ty0 = static_cast<uint32_t>(v >> 32) & hMask;
            const uint32_t* r0 = texels + static_cast<size_t>(ty0) * texW;
            const uint32_t* r1 = texels + static_cast<size_t>((ty0 + 1) & hMask) * texW;
            const uint32_t* r2 = texels + static_cast<size_t>((ty0 + 2) & hMask) * texW;
            const __m128i wy = weights(static_cast<uint32_t>(v >> 25) & 127);
#if defined(SHELLCAST_WIDE_SPANS)
            if (j.wide) {
                bilinearByColumnsWide<D, B>(j, row, x, x1, u, r0, r1, r2, wy, texOr4, diffuse16,
                                            run);
            } else {
                bilinearByColumnsNarrow<D, B>(j, row, x, x1, u, r0, r1, r2, wy, texOr4, diffuse16,
                                              run);
            }
#else
            bilinearByColumnsNarrow<D, B>(j, row, x, x1, u, r0, r1, r2, wy, texOr4, diffuse16, run);
#endif
            return;
        }
#endif
        // Turned or minified more than twice: sample by sample.
        const bool skipClear = B == Blend::Alpha && clearTexelsSkip(j);
#if defined(__SSE2__)
        if constexpr (D != Diff::Gouraud) {
#if defined(SHELLCAST_WIDE_SPANS)
            if (j.wide) {
                bilinearFoursWide<D, B>(j, row, x, x1, u, v, skipClear, texOr4, diffuse16);
            } else {
                bilinearFoursNarrow<D, B>(j, row, x, x1, u, v, skipClear, texOr4, diffuse16);
            }
#else
            bilinearFoursNarrow<D, B>(j, row, x, x1, u, v, skipClear, texOr4, diffuse16);
#endif
        }
#endif
        run(x1, [&] {
            const uint32_t tx0 = static_cast<uint32_t>(u >> 32) & wMask;
            const uint32_t tx1 = (tx0 + 1) & wMask;
            const uint32_t ty0 = static_cast<uint32_t>(v >> 32) & hMask;
            const uint32_t ty1 = (ty0 + 1) & hMask;
            const uint32_t fx = static_cast<uint32_t>(u >> 25) & 127;
            const uint32_t fy = static_cast<uint32_t>(v >> 25) & 127;
            const uint32_t* r0 = texels + static_cast<size_t>(ty0) * texW;
            const uint32_t* r1 = texels + static_cast<size_t>(ty1) * texW;
            u += ux;
            v += vx;
            const uint32_t t00 = r0[tx0], t10 = r0[tx1], t01 = r1[tx0], t11 = r1[tx1];
            // Four clear texels filter to a clear pixel, which the blend leaves out.
            if (skipClear && (t00 | t10 | t01 | t11) < 0x01000000u) return 0u;
            return bilerp(t00, t10, t01, t11, fx, fy);
        });
    }
}

template <Tex T, Diff D>
SpanFn pickBlend(Blend b) {
    return b == Blend::Opaque ? &spanFast<T, D, Blend::Opaque> : &spanFast<T, D, Blend::Alpha>;
}

template <Tex T>
SpanFn pickDiff(Diff d, Blend b) {
    switch (d) {
        case Diff::White:
            return pickBlend<T, Diff::White>(b);
        case Diff::Constant:
            return pickBlend<T, Diff::Constant>(b);
        default:
            return pickBlend<T, Diff::Gouraud>(b);
    }
}

}  // namespace

bool wideSpansSupported() {
#if defined(SHELLCAST_WIDE_SPANS)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

SpanFn pickFastSpan(Tex t, Diff d, Blend b) {
    switch (t) {
        case Tex::None:
            return pickDiff<Tex::None>(d, b);
        case Tex::Point:
            return pickDiff<Tex::Point>(d, b);
        default:
            return pickDiff<Tex::Linear>(d, b);
    }
}

}  // namespace gfx::raster
