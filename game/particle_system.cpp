#include "game/particle_system.h"

#include "engine/debug_log.h"
#include "engine/package_file.h"
#include "game/game_objects.h"
#include "game/whole.h"

namespace shellcast {

namespace {

kzt::DebugLog log;

}  // namespace

bool ParticleSystem::init(int32_t screenWidth, int32_t screenHeight, gfx::Device* device,
                          gfx::Format format, uint32_t filter) {
    kzt::setTextureDevice(device);
    kzt::setSpriteDevice(device);
    kzt::setSpriteScreenSize(screenWidth, screenHeight);
    sprites_.createVertexBuffer();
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
    textures_.load("explosao.tga", "", 0, format, filter, 1, kzt::TextureSource::Package, &package);
    sprites_.setSprite(0, textures_.find("explosao.tga", false), 1, 1, 0, 0);
    package.close();
    return true;
}

void ParticleSystem::spawn(float x, float y, float spin, float alpha, uint8_t r, uint8_t g,
                           uint8_t b, float lifetime) {
    Particle particle;
    particle.x = x;
    particle.y = y;
    particle.spin = spin;
    particle.alpha = alpha;
    particle.r = r;
    particle.g = g;
    particle.b = b;
    particle.lifetime = lifetime;
    particles_.push_back(particle);
}

int32_t ParticleSystem::updateAndDraw(int32_t ox, int32_t oy) {
    if (particles_.empty()) return 0;
    const float dt = environment().frameTime;
    int32_t drawn = 0;
    // Backwards, so that removing a particle leaves the ones still to visit where they are.
    for (size_t i = particles_.size(); i-- > 0;) {
        Particle& particle = particles_[i];
        const uint32_t colour = 0xFF000000u + particle.r * 65536u + particle.g * 256u + particle.b;
        if (sprites_.draw(0, wholePixel(static_cast<float>(ox) + particle.x),
                          wholePixel(static_cast<float>(oy) + particle.y), 0, 0, colour,
                          particle.angle, wholePixel(particle.alpha), 0.5f, 0.5f, true)) {
            ++drawn;
        }
        particle.age += dt;
        particle.angle += particle.spin * dt;
        particle.alpha = 255.0f - 255.0f / particle.lifetime * particle.age;
        if (particle.lifetime <= particle.age) {
            particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(i));
            if (particles_.empty()) break;
        }
    }
    return drawn;
}

}  // namespace shellcast
