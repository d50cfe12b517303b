/*
 * Holds the particle list. spawn appends a new particle at age zero and angle zero. age advances
 * every particle by one step, turning and fading it, and drops it once its lifetime has passed.
 */
#include "game/particle_system.h"

#include <cstddef>

namespace shellcast {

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

void ParticleSystem::age(float dt) {
    // Backwards, so that removing a particle leaves the ones still to visit where they are.
    for (std::size_t i = particles_.size(); i-- > 0;) {
        Particle& particle = particles_[i];
        particle.age += dt;
        particle.angle += particle.spin * dt;
        // Fades linearly from 255 at spawning to 0 at the lifetime, and this replaces the alpha
        // given to spawn. With lifetime 2 and age 0.5 it gives 255 - 127.5 * 0.5 = 191.25.
        particle.alpha = 255.0f - 255.0f / particle.lifetime * particle.age;
        if (particle.lifetime <= particle.age) {
            particles_.erase(particles_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

}  // namespace shellcast
