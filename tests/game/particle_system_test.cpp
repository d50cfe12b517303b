// Particles ageing, fading, turning and retiring (without a device nothing is drawn, so the
// particles' own records show what each draw would use).

#include <gtest/gtest.h>

#include <vector>

#include "game/game_objects.h"
#include "game/particle_system.h"
#include "tests/game/game_fixtures.h"

using shellcast::Particle;
using shellcast::ParticleSystem;

namespace {

// The opacity each call of updateAndDraw draws a lone particle with, until it is removed.
std::vector<int> drawnOpacities(ParticleSystem& system) {
    std::vector<int> opacities;
    while (!system.particles().empty() && opacities.size() < 100) {
        opacities.push_back(static_cast<int>(system.particles()[0].alpha));
        system.updateAndDraw(0, 0);
    }
    return opacities;
}

}  // namespace

TEST(Particles, FadeOverTheirLifetimeAndGoInTheCallTheyReachIt) {
    game_fixtures::calmEnvironment(0.125f);
    ParticleSystem system;
    system.spawn(10.0f, 20.0f, 0.0f, 255.0f, 255, 255, 255, 0.5f);
    EXPECT_EQ(drawnOpacities(system), (std::vector<int>{255, 191, 127, 63}));

    // The fade ignores the spawning opacity after the first draw.
    system.spawn(10.0f, 20.0f, 0.0f, 100.0f, 255, 255, 255, 0.5f);
    EXPECT_EQ(drawnOpacities(system), (std::vector<int>{100, 191, 127, 63}));

    // A frame longer than the lifetime: drawn once, removed in the same call.
    game_fixtures::calmEnvironment(0.75f);
    system.spawn(10.0f, 20.0f, 0.0f, 255.0f, 255, 255, 255, 0.5f);
    EXPECT_EQ(drawnOpacities(system), (std::vector<int>{255}));
}

TEST(Particles, TurnBySpinTimesFrameTime) {
    game_fixtures::calmEnvironment(0.02f);
    ParticleSystem system;
    system.spawn(0.0f, 0.0f, 30.0f, 255.0f, 255, 255, 255, 0.5f);
    system.updateAndDraw(0, 0);
    EXPECT_FLOAT_EQ(system.particles()[0].angle, 0.6f);
    system.updateAndDraw(0, 0);
    EXPECT_FLOAT_EQ(system.particles()[0].angle, 1.2f);
    EXPECT_FLOAT_EQ(system.particles()[0].age, 0.04f);
}

TEST(Particles, RemovingOneInTheMiddleSkipsAndRepeatsNone) {
    game_fixtures::calmEnvironment(0.2f);
    ParticleSystem system;
    const float lifetimes[] = {1.0f, 0.1f, 1.0f, 0.2f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        system.spawn(static_cast<float>(i), 0.0f, 1.0f, 255.0f, 255, 255, 255, lifetimes[i]);
    }
    system.updateAndDraw(0, 0);
    ASSERT_EQ(system.particles().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Particle& p = system.particles()[static_cast<size_t>(i)];
        EXPECT_EQ(p.x, static_cast<float>(2 * i));  // order kept: 0, 2, 4
        EXPECT_FLOAT_EQ(p.age, 0.2f);               // each aged exactly once
        EXPECT_FLOAT_EQ(p.angle, 0.2f);
    }
}

TEST(Particles, NothingToDoWithoutParticles) {
    game_fixtures::calmEnvironment(0.1f);
    ParticleSystem system;
    EXPECT_EQ(system.updateAndDraw(0, 0), 0);
    EXPECT_TRUE(system.particles().empty());
}
