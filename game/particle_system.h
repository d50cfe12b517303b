#pragma once
// Explosion particles: copies of one small picture that sit where they were thrown, spin, fade
// out and vanish after their lifetime.

#include <cstdint>
#include <vector>

#include "engine/sprite_batch.h"
#include "engine/texture_list.h"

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
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Makes the one sprite slot and loads "explosao.tga" from "Data\gfx.kpf" into it.
    bool init(int32_t screenWidth, int32_t screenHeight, gfx::Device* device, gfx::Format format,
              uint32_t filter);
    void spawn(float x, float y, float spin, float alpha, uint8_t r, uint8_t g, uint8_t b,
               float lifetime);
    // Draws every particle with the map's top-left pixel at screen (ox, oy), then ages it by
    // the frame time of the game objects and removes it once its lifetime is over. Returns the
    // number of particles drawn.
    int32_t updateAndDraw(int32_t ox, int32_t oy);

    const std::vector<Particle>& particles() const { return particles_; }

  private:
    kzt::SpriteBatch sprites_;
    kzt::TextureList textures_;
    std::vector<Particle> particles_;
};

}  // namespace shellcast
