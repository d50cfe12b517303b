/*
 * Implements the colour helpers and the Canvas operations on straight-alpha RGBA pixels. Every
 * computed channel goes through toByte, which clamps it to 0..255 and rounds. Writes check bounds
 * with contains before using at, so blend, blit, copyRect and crop clip silently. blend does
 * source-over composition, and resized weights colours by alpha so that transparent pixels lend no
 * colour.
 */
#include "tools/common/canvas.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

uint8_t toByte(float v) {
    // Clamp, then add 0.5 so the cast rounds: 127.5 becomes 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

}  // namespace

Rgba mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto lerp = [t](uint8_t x, uint8_t y) { return toByte(x + (y - x) * t); };
    return Rgba{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

Rgba shade(Rgba c, float factor) {
    if (factor <= 1.0f) {
        return Rgba{toByte(c.r * factor), toByte(c.g * factor), toByte(c.b * factor), c.a};
    }
    // Above 1 the colour moves towards white, reaching it fully at factor 2. For example, 200 with
    // factor 1.5 gives t = 0.5 and 200 + 55 * 0.5 = 227.5, rounded to 228. Alpha is kept.
    float t = std::min(factor - 1.0f, 1.0f);
    return Rgba{toByte(c.r + (255 - c.r) * t), toByte(c.g + (255 - c.g) * t),
                toByte(c.b + (255 - c.b) * t), c.a};
}

Rgba withAlpha(Rgba c, uint8_t alpha) {
    c.a = alpha;
    return c;
}

// Negative sizes become 0, giving an empty picture.
Canvas::Canvas(int width, int height, Rgba fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

void Canvas::fill(Rgba c) {
    std::fill(pixels_.begin(), pixels_.end(), c);
}

void Canvas::blend(int x, int y, Rgba c, float coverage) {
    if (!contains(x, y)) return;
    float sa = c.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    if (sa <= 0.0f) return;
    Rgba& d = at(x, y);
    float da = d.a / 255.0f;
    // oa is at least sa, which is above 0 here, so the divisions are defined. Half coverage on a
    // transparent pixel (da = 0) gives ws = 1 and wd = 0, so the colour is copied with alpha sa.
    // On an opaque pixel it gives ws = wd = 0.5.
    float oa = sa + da * (1.0f - sa);
    // Straight alpha: weight each colour by its share of the result's coverage.
    float ws = sa / oa, wd = da * (1.0f - sa) / oa;
    d = Rgba{toByte(c.r * ws + d.r * wd), toByte(c.g * ws + d.g * wd), toByte(c.b * ws + d.b * wd),
             toByte(oa * 255.0f)};
}

void Canvas::blit(const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const Rgba& s = src.at(x, y);
            // Fully transparent pixels would add nothing, so blend is skipped for them.
            if (s.a != 0) blend(dx + x, dy + y, s);
        }
    }
}

void Canvas::copyRect(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (src.contains(sx + x, sy + y) && contains(dx + x, dy + y)) {
                at(dx + x, dy + y) = src.at(sx + x, sy + y);
            }
        }
    }
}

Canvas Canvas::crop(int x, int y, int w, int h) const {
    // Canvas(w, h) starts with Rgba{}, all channels 0, so parts outside the source stay
    // transparent.
    Canvas out(w, h);
    out.copyRect(*this, x, y, w, h, 0, 0);
    return out;
}

Canvas Canvas::resized(int w, int h) const {
    Canvas out(w, h);
    if (empty() || out.empty()) return out;
    float fx = static_cast<float>(width_) / w, fy = static_cast<float>(height_) / h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The source footprint of the target pixel, at least one source pixel wide:
            // a box average when shrinking, a tent (bilinear) when growing.
            float cx = (x + 0.5f) * fx, cy = (y + 0.5f) * fy;
            // Shrinking 4 to 2 (fx = 2, rx = 1): target pixel 0 centres at 1, and source pixels 0
            // and 1 get weight 2/3 each while pixel 2 gets 0. Growing 2 to 4 (fx = 0.5): target
            // pixel 1 centres at 0.75 and takes pixels 0 and 1 with weights 0.75 and 0.25.
            float rx = std::max(fx, 1.0f) * 0.5f, ry = std::max(fy, 1.0f) * 0.5f;
            float sum[4] = {0, 0, 0, 0}, weight = 0;
            int x0 = std::max(0, static_cast<int>(std::floor(cx - rx - 0.5f)));
            int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(cx + rx - 0.5f)));
            int y0 = std::max(0, static_cast<int>(std::floor(cy - ry - 0.5f)));
            int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(cy + ry - 0.5f)));
            for (int sy = y0; sy <= y1; ++sy) {
                float wy = std::max(0.0f, 1.0f - std::fabs(sy + 0.5f - cy) / (ry + 0.5f));
                for (int sx = x0; sx <= x1; ++sx) {
                    float wx = std::max(0.0f, 1.0f - std::fabs(sx + 0.5f - cx) / (rx + 0.5f));
                    float wgt = wx * wy;
                    if (wgt <= 0) continue;
                    const Rgba& p = at(sx, sy);
                    float pa = p.a / 255.0f;
                    // Colours weighted by alpha, so transparent pixels add no colour.
                    sum[0] += p.r * pa * wgt;
                    sum[1] += p.g * pa * wgt;
                    sum[2] += p.b * pa * wgt;
                    sum[3] += pa * wgt;
                    weight += wgt;
                }
            }
            // If nothing visible lies in the footprint, the pixel stays transparent. Otherwise
            // colours are divided by the alpha sum and alpha by the plain weight sum.
            if (weight <= 0 || sum[3] <= 0) continue;
            out.at(x, y) = Rgba{toByte(sum[0] / sum[3]), toByte(sum[1] / sum[3]),
                                toByte(sum[2] / sum[3]), toByte(sum[3] / weight * 255.0f)};
        }
    }
    return out;
}

void Canvas::binarizeAlpha(uint8_t threshold) {
    for (Rgba& p : pixels_) p.a = p.a >= threshold ? 255 : 0;
}

void Canvas::outline(Rgba colour) {
    // Tested against a copy, so outline pixels painted in this pass do not count as opaque and the
    // outline stays one pixel wide.
    Canvas before = *this;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (before.at(x, y).a >= 128) continue;
            bool touches = false;
            for (int oy = -1; oy <= 1 && !touches; ++oy) {
                for (int ox = -1; ox <= 1 && !touches; ++ox) {
                    touches = before.contains(x + ox, y + oy) && before.at(x + ox, y + oy).a >= 128;
                }
            }
            if (touches) at(x, y) = colour;
        }
    }
}

}  // namespace tools
