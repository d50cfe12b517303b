/*
 * Every noise value here follows from hash2 and the seed. valueNoise blends four hash2 values on
 * an integer grid, fbm sums octaves of valueNoise, and ridge1d rescales one row of fbm.
 */
#include "tools/makeassets/noise.h"

#include <cmath>

namespace makeassets {

uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::unit() {
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24, so the result never
    // rounds up to 1.
    return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24);
}

int Rng::between(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
}

float hash2(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / static_cast<float>(1 << 24);
}

float valueNoise(float x, float y, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Smoothstep weights (3t² − 2t³) make the slope zero at each grid point, so there are no
    // creases between cells.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = hash2(ix, iy, seed), b = hash2(ix + 1, iy, seed);
    float c = hash2(ix, iy + 1, seed), d = hash2(ix + 1, iy + 1, seed);
    float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u) * amplitude;
        norm += amplitude;
        x *= 2.0f;
        y *= 2.0f;
        amplitude *= 0.5f;
    }
    // Dividing by the summed amplitudes keeps the range [0, 1): with 3 octaves, norm is 0.5 + 0.25
    // + 0.125 = 0.875.
    return sum / norm;
}

float ridge1d(float x, uint32_t seed, int octaves) {
    return fbm(x, 0.5f, seed, octaves) * 2.0f - 1.0f;
}

}  // namespace makeassets
