#pragma once
// The one disc rasteriser of the engine. A crater is cut into the collision mask and painted
// into the terrain tiles with these functions, so the hole that is seen and the hole that the
// physics uses are the same pixels.
//
// The disc of radius R (taken as |R|) is built by walking one octant and mirroring it:
//   step = 1/R and t = 0 in single precision, i = 0, jmax = R - 1;
//   while i <= jmax: mark (+-j, +-i) and (+-i, +-j) for j = i..jmax;
//                    i += 1; t += step (single precision);
//                    jmax = trunc(R * sin(acos(t))), in double precision from the float t.
// Radius 0 gives no pixel, 1 the centre alone, 2 a 3x3 square, 3 a 5x5 square, 30 a disc of
// 2,809 pixels reaching 29 pixels from the centre along the axes.
//
// The marked pixels form one horizontal run per row, symmetric about the centre column, so
// the functions below hand out runs, not single pixels. For row offset d (|d| < n, where n is
// the number of octant steps) the run's half-width is the jmax of step |d|; for the rows
// beyond (n <= |d| <= R - 1) it is the largest step index i' whose jmax reaches |d|. Both are
// found in the same forward walk: step i closes the rows jmax(i) + 1 .. jmax(i - 1), whose
// half-width is i - 1.
//
// Cost: one acos and one sin per octant step (about 0.71 R steps; a clipped walk stops as soon
// as no later row can meet its window), plus the callback per run. Nothing is allocated.
//
// Use: fillDiscBytes for a byte grid such as the collision mask; forEachDiscSpanClipped for
// any other target, e.g.
//   forEachDiscSpanClipped(cx, cy, r, width, height, [&](int32_t y, int32_t x0, int32_t x1) {
//       std::fill(row(y) + x0, row(y) + x1 + 1, colour);  // x0..x1 inclusive, inside
//   });

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace kzt {

// Walks the octant of the disc of `radius`: calls step(i, jmax) once per step, i = 0, 1, ...,
// with the jmax used by that step (jmax >= i). Returns the number of steps.
template <class StepFn>
int64_t walkDiscOctant(int32_t radius, StepFn&& step) {
    const int64_t r = std::llabs(static_cast<int64_t>(radius));
    if (r == 0) return 0;
    const float stepT = 1.0f / static_cast<float>(r);
    float t = 0.0f;
    int64_t i = 0;
    int64_t jmax = r - 1;
    while (i <= jmax) {
        step(i, jmax);
        ++i;
        t += stepT;
        // t stays below about 0.71 while the loop runs, so acos never sees a value above 1.
        jmax = static_cast<int64_t>(static_cast<double>(r) *
                                    std::sin(std::acos(static_cast<double>(t))));
    }
    return i;
}

// Visits the rows y in [yFirst, yLast] of the disc of `radius` centred on (cx, cy) as
// horizontal runs: span(y, xFirst, xLast), both inclusive, once per row. Rows come in no
// particular order. The walk stops as soon as no later step can reach a row of the range,
// and once t stops growing (radii above about 2^25, where step is below half a unit in the
// last place of t) every later step has the same jmax, so the rest is emitted at once.
template <class SpanFn>
void forEachDiscSpanInRows(int64_t cx, int64_t cy, int32_t radius, int64_t yFirst, int64_t yLast,
                           SpanFn&& span) {
    const int64_t r = std::llabs(static_cast<int64_t>(radius));
    if (r == 0 || yFirst > yLast) return;
    // The row offsets |d| the range can hold: [nearLo, nearHi].
    const int64_t dyLo = yFirst - cy, dyHi = yLast - cy;
    const int64_t nearLo = dyLo > 0 ? dyLo : (dyHi < 0 ? -dyHi : 0);
    const int64_t nearHi = dyLo > 0 ? dyHi : (dyHi < 0 ? -dyLo : std::max(-dyLo, dyHi));
    auto rowPair = [&](int64_t d, int64_t half) {
        if (cy - d >= yFirst && cy - d <= yLast) span(cy - d, cx - half, cx + half);
        if (d != 0 && cy + d >= yFirst && cy + d <= yLast) span(cy + d, cx - half, cx + half);
    };
    // Rows first..last (offsets, clamped to the range) with one half-width.
    auto rows = [&](int64_t first, int64_t last, int64_t half) {
        for (int64_t d = std::max(first, nearLo); d <= std::min(last, nearHi); ++d)
            rowPair(d, half);
    };

    const float stepT = 1.0f / static_cast<float>(r);
    float t = 0.0f;
    int64_t i = 0;
    int64_t jmax = r - 1;
    int64_t previousJmax = jmax;
    while (i <= jmax) {
        // Row i takes the whole of this step: |x| from 0 to jmax.
        rows(i, i, jmax);
        // Rows jmax + 1 .. previousJmax are reached only by the columns 0 .. i - 1.
        if (i > 0) rows(jmax + 1, previousJmax, i - 1);
        previousJmax = jmax;
        // Every later row lies in i + 1 .. jmax.
        if (i + 1 > nearHi || jmax < nearLo) return;
        ++i;
        const float next = t + stepT;
        if (next == t) {
            // t no longer grows: steps i .. jmax all use this jmax.
            rows(i, jmax, jmax);
            return;
        }
        t = next;
        // t stays below about 0.71 while the loop runs, so acos never sees a value above 1.
        jmax = static_cast<int64_t>(static_cast<double>(r) *
                                    std::sin(std::acos(static_cast<double>(t))));
    }
    // Rows past the last step, down to the last step's jmax, have half-width i - 1.
    rows(i, previousJmax, i - 1);
}

// All rows of the disc: span(y, xFirst, xLast) in 64-bit coordinates, so that no centre near
// the 32-bit limits can overflow.
template <class SpanFn>
void forEachDiscSpan(int32_t cx, int32_t cy, int32_t radius, SpanFn&& span) {
    forEachDiscSpanInRows(cx, cy, radius, INT64_MIN / 4, INT64_MAX / 4, std::forward<SpanFn>(span));
}

// The same runs clipped to the rectangle 0 <= x < width, 0 <= y < height: span(y, xFirst,
// xLast) in 32-bit coordinates inside it; runs wholly outside are dropped. Nothing is visited
// when the disc's bounding box misses the rectangle.
template <class SpanFn>
void forEachDiscSpanClipped(int32_t cx, int32_t cy, int32_t radius, int32_t width, int32_t height,
                            SpanFn&& span) {
    const int64_t r = std::llabs(static_cast<int64_t>(radius));
    if (width <= 0 || height <= 0) return;
    if (int64_t{cx} + r < 0 || int64_t{cy} + r < 0 || int64_t{cx} - r >= width ||
        int64_t{cy} - r >= height)
        return;
    forEachDiscSpanInRows(cx, cy, radius, 0, height - 1, [&](int64_t y, int64_t x0, int64_t x1) {
        if (x0 < 0) x0 = 0;
        if (x1 >= width) x1 = width - 1;
        if (x0 > x1) return;
        span(static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1));
    });
}

// Visits the outline of the disc: for every octant step, the eight points (+-jmax, +-i) and
// (+-i, +-jmax) as point(x, y). Points on the axes and diagonals come more than once.
template <class PointFn>
void forEachCirclePoint(int32_t cx, int32_t cy, int32_t radius, PointFn&& point) {
    const int64_t x = cx, y = cy;
    walkDiscOctant(radius, [&](int64_t i, int64_t j) {
        point(x + j, y - i);
        point(x + i, y - j);
        point(x - i, y - j);
        point(x - j, y - i);
        point(x - j, y + i);
        point(x - i, y + j);
        point(x + i, y + j);
        point(x + j, y + i);
    });
}

// Writes `value` into every byte of the disc inside a byte grid of width x height bytes,
// `pitch` bytes per row (the collision mask: 1280 x 768, pitch 1280). Bytes outside the grid
// are left alone.
void fillDiscBytes(uint8_t* bytes, int32_t width, int32_t height, int32_t pitch, int32_t cx,
                   int32_t cy, int32_t radius, uint8_t value);

// Number of pixels of the disc of `radius` (no clipping).
int64_t discPixelCount(int32_t radius);

}  // namespace kzt
