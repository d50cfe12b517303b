// Particles ageing, fading, turning and retiring (without a device nothing is drawn, so the
// particles' own records show what each draw would use).

#include <gtest/gtest.h>

#include <vector>

#include "game/particle_system.h"

using shellcast::Particle;
using shellcast::ParticleSystem;

namespace {

// The opacity a lone particle is drawn with in each step of `dt` seconds (drawn, then aged),
// until it is removed.
std::vector<int> drawnOpacities(ParticleSystem& system, float dt) {
    std::vector<int> opacities;
    while (!system.particles().empty() && opacities.size() < 100) {
        opacities.push_back(static_cast<int>(system.particles()[0].alpha));
        system.age(dt);
    }
    return opacities;
}

}  // namespace

TEST(Particles, FadeOverTheirLifetimeAndGoInTheStepTheyReachIt) {
    ParticleSystem system;
    system.spawn(10.0f, 20.0f, 0.0f, 255.0f, 255, 255, 255, 0.5f);
    EXPECT_EQ(drawnOpacities(system, 0.125f), (std::vector<int>{255, 191, 127, 63}));

    // The fade ignores the spawning opacity after the first step.
    system.spawn(10.0f, 20.0f, 0.0f, 100.0f, 255, 255, 255, 0.5f);
    EXPECT_EQ(drawnOpacities(system, 0.125f), (std::vector<int>{100, 191, 127, 63}));

    // A step longer than the lifetime: drawn once, removed in the same step.
    system.spawn(10.0f, 20.0f, 0.0f, 255.0f, 255, 255, 255, 0.5f);
    EXPECT_EQ(drawnOpacities(system, 0.75f), (std::vector<int>{255}));
}

TEST(Particles, TurnBySpinTimesStepTime) {
    ParticleSystem system;
    system.spawn(0.0f, 0.0f, 30.0f, 255.0f, 255, 255, 255, 0.5f);
    system.age(0.02f);
    EXPECT_FLOAT_EQ(system.particles()[0].angle, 0.6f);
    system.age(0.02f);
    EXPECT_FLOAT_EQ(system.particles()[0].angle, 1.2f);
    EXPECT_FLOAT_EQ(system.particles()[0].age, 0.04f);
}

TEST(Particles, RemovingOneInTheMiddleSkipsAndRepeatsNone) {
    ParticleSystem system;
    const float lifetimes[] = {1.0f, 0.1f, 1.0f, 0.2f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        system.spawn(static_cast<float>(i), 0.0f, 1.0f, 255.0f, 255, 255, 255, lifetimes[i]);
    }
    system.age(0.2f);
    ASSERT_EQ(system.particles().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Particle& p = system.particles()[static_cast<size_t>(i)];
        EXPECT_EQ(p.x, static_cast<float>(2 * i));  // order kept: 0, 2, 4
        EXPECT_FLOAT_EQ(p.age, 0.2f);               // each aged exactly once
        EXPECT_FLOAT_EQ(p.angle, 0.2f);
    }
}

TEST(Particles, NothingToDoWithoutParticles) {
    ParticleSystem system;
    system.age(0.1f);
    EXPECT_TRUE(system.particles().empty());
}
