#pragma once
// The pictures of the combatants: a character riding a vehicle, each from its own sprite
// batch, and the aim sight and pointer on the vehicle's turret from the HUD sprites.

#include <cstdint>

#include "engine/sprite_batch.h"
#include "engine/texture_list.h"
#include "game/player.h"

namespace shellcast {

class PlayerSprites {
  public:
    static constexpr int32_t kCharacterCount = 8;
    static constexpr int32_t kVehicleCount = 10;

    // Makes the character and vehicle sprite batches and loads p1.tga..p8.tga and
    // mobile01.tga..mobile10.tga from "Data\gfx.kpf".
    bool init(int32_t width, int32_t height, gfx::Device* device, gfx::Format textureFormat,
              uint32_t textureFilter);

    // Draws one player with the map's top-left pixel at screen (viewX, viewY), its pictures
    // turned by `wobble`; the aim sight and pointer come from `hud`. True when its character
    // picture was on screen.
    bool draw(const Player& player, float wobble, int32_t viewX, int32_t viewY,
              kzt::SpriteBatch& hud);

  private:
    kzt::SpriteBatch characterSprites_;
    kzt::SpriteBatch vehicleSprites_;
    kzt::TextureList textures_;
};

}  // namespace shellcast
