/*
 * Loads the single particle picture and draws particles with it. init must run first. It builds
 * the batch's vertex buffer and one sprite slot, then takes "explosao.tga" from the package into
 * slot 0. draw then places each Particle at its map position shifted by the view offset, tinted
 * with its colour, turned to its angle and faded by its alpha.
 */
#include "game/particle_sprites.h"

#include "engine/debug_log.h"
#include "engine/package_file.h"
#include "game/gfx_pictures.h"
#include "game/whole.h"

namespace shellcast {

namespace {

constexpr kzt::LogWriter log;

}  // namespace

bool ParticleSprites::init(int32_t screenWidth, int32_t screenHeight, gfx::Device* device,
                           gfx::Format format, uint32_t filter) {
    textures_.setDevice(device);
    sprites_.createVertexBuffer(device, screenWidth, screenHeight);
    if (!sprites_.createSprites(1)) {
        log.Error("Erro ao criar sprites para partículas.");
        return false;
    }
    kzt::PackageFile package;  // closed again on every return
    package.open("gfx.kpf", "Data\\");
    if (!package.isOpen() || package.findIndex("explosao.tga", false) < 0) {
        log.Warning("Textura explosao.tga não encontrada.");
        return false;
    }
    textures_.load("explosao.tga", "", 0, format, filter, 1, kzt::TextureSource::Package, &package,
                   kMaxGfxPictureSide);
    sprites_.setSprite(0, textures_.find("explosao.tga", false), 1, 1, 0, 0);
    package.close();
    return true;
}

int32_t ParticleSprites::draw(const std::vector<Particle>& particles, int32_t ox, int32_t oy) {
    int32_t drawn = 0;
    // Counting down visits the newest particle first.
    for (size_t i = particles.size(); i-- > 0;) {
        const Particle& particle = particles[i];
        // The top byte is fully opaque and r, g, b are packed below it, so r=255, g=128, b=0 gives
        // 0xFFFF8000. The fading reaches the draw call as a separate alpha argument.
        const uint32_t colour = 0xFF000000u + particle.r * 65536u + particle.g * 256u + particle.b;
        if (sprites_.draw(0, wholePixel(static_cast<float>(ox) + particle.x),
                          wholePixel(static_cast<float>(oy) + particle.y), 0, 0, colour,
                          particle.angle, wholePixel(particle.alpha), 0.5f, 0.5f, true)) {
            ++drawn;
        }
    }
    return drawn;
}

}  // namespace shellcast
