#pragma once
// Explosion particles: copies of one small picture that sit where they were thrown, spin, fade
// out and vanish after their lifetime. The motion only; ParticleSprites draws them.

#include <cstdint>
#include <vector>

namespace shellcast {

struct Particle {
    float x = 0.0f;  // map pixels, fixed for the particle's life
    float y = 0.0f;
    float spin = 0.0f;   // radians per second
    float alpha = 0.0f;  // opacity 0 to 255
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    float angle = 0.0f;  // radians
    float age = 0.0f;    // seconds since spawning
    float lifetime = 0.0f;
};

class ParticleSystem {
  public:
    void spawn(float x, float y, float spin, float alpha, uint8_t r, uint8_t g, uint8_t b,
               float lifetime);
    // Ages every particle by `dt` seconds (turning and fading it) and removes it once its
    // lifetime is over.
    void age(float dt);

    // Newest last; drawn from the newest to the oldest.
    const std::vector<Particle>& particles() const { return particles_; }

  private:
    std::vector<Particle> particles_;
};

}  // namespace shellcast
