#pragma once
// The span loops of the rasterizer (internal to platform/gfx): the general pipeline, which
// evaluates every state per pixel, and the specialised loops picked per sampler, colour source
// and blend.

#include <cstdint>

#include "platform/gfx/rasterizer.h"

namespace gfx::raster {

enum class Tex { None, Point, Linear };
enum class Diff { White, Constant, Gouraud };
enum class Blend { Opaque, Alpha };

void spanGeneral(const SpanJob& job, int32_t y, int32_t x0, int32_t x1);
SpanFn pickFastSpan(Tex tex, Diff diffuse, Blend blend);
// Whether the processor runs the AVX2 span loops (SpanJob::wide).
bool wideSpansSupported();

}  // namespace gfx::raster
