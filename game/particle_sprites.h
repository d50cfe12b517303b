#pragma once
// The picture of the explosion particles: one sprite slot holding "explosao.tga".

#include <cstdint>
#include <vector>

#include "engine/sprite_batch.h"
#include "engine/texture_list.h"
#include "game/particle_system.h"

namespace shellcast {

class ParticleSprites {
  public:
    // Makes the one sprite slot and loads "explosao.tga" from "Data\gfx.kpf" into it.
    bool init(int32_t screenWidth, int32_t screenHeight, gfx::Device* device, gfx::Format format,
              uint32_t filter);
    // Draws `particles` from the newest to the oldest with the map's top-left pixel at screen
    // (ox, oy). Returns the number drawn on screen.
    int32_t draw(const std::vector<Particle>& particles, int32_t ox, int32_t oy);

  private:
    kzt::SpriteBatch sprites_;
    kzt::TextureList textures_;
};

}  // namespace shellcast
