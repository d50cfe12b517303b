#pragma once
// Deterministic randomness for the generated art: a small seeded generator and value noise,
// both defined here bit for bit so that every run and every build draws the same pictures.

#include <cstdint>

namespace makeassets {

// SplitMix64: a fixed sequence for a given seed.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // Uniform in [0, 1).
    float unit();
    // Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    // Uniform whole number in [lo, hi].
    int between(int lo, int hi);

  private:
    uint64_t state_;
};

// A hash of integer coordinates and a seed to [0, 1).
float hash2(int x, int y, uint32_t seed);
// Smoothly interpolated value noise in [0, 1), features about one unit apart.
float valueNoise(float x, float y, uint32_t seed);
// Sum of `octaves` noise layers, each twice as fine and half as strong; in [0, 1).
float fbm(float x, float y, uint32_t seed, int octaves);
// One-dimensional smooth noise in [-1, 1], for outlines of hills and mountain ridges.
float ridge1d(float x, uint32_t seed, int octaves);

}  // namespace makeassets
