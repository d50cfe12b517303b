// The explosion particles as the game draws them: 1,000 of them at once, spread over a 640x480
// headless screen at every age of their life (turned and faded as in the game), drawn with the
// game's particle sprites, render states and texture format on the software device. Reports the
// CPU time of the drawing thread per particle; the last line is
// "particles: N on screen, M us each" with M from the median frame.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/graphics_device.h"
#include "game/game.h"
#include "game/particle_sprites.h"
#include "game/particle_system.h"
#include "platform/clock/clock.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/window/window.h"

namespace {

constexpr int32_t kWidth = shellcast::Game::kScreenWidth;
constexpr int32_t kHeight = shellcast::Game::kScreenHeight;
// The game's particles: half a second of life, a texture format with one bit of alpha and its
// texture filter.
constexpr float kLifetime = 0.5f;
constexpr gfx::Format kTextureFormat = gfx::Format::A1R5G5B5;
constexpr uint32_t kTextureFilter = 2;
constexpr int kBatches = 10;  // spawned a batch at a time so that every age is on screen

double threadCpuMicroseconds() {
    return static_cast<double>(platform::threadCpuNanoseconds()) / 1e3;
}

// `count` particles over the whole screen, their ages spread over their life.
shellcast::ParticleSystem scatteredParticles(int count) {
    shellcast::ParticleSystem particles;
    std::mt19937 random(1);
    std::uniform_real_distribution<float> x(0.0f, static_cast<float>(kWidth));
    std::uniform_real_distribution<float> y(0.0f, static_cast<float>(kHeight));
    std::uniform_real_distribution<float> spin(-2.0f, 30.0f);
    for (int batch = 0; batch < kBatches; ++batch) {
        for (int i = 0; i < count / kBatches; ++i) {
            particles.spawn(x(random), y(random), spin(random), 255.0f, 255, 255, 255, kLifetime);
        }
        particles.age(0.9f * kLifetime / kBatches);
    }
    return particles;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 1000;
    int frames = 300;
    std::string screenshot;
    CLI::App app{
        "Particle benchmark: the game's explosion particles, many at once, on the "
        "software device; CPU time of the drawing thread per particle.",
        "particle_bench"};
    app.add_option("--particles", count, "Particles on screen")->check(CLI::Range(10, 100000));
    app.add_option("--frames", frames, "Frames to draw")->check(CLI::Range(1, 100000));
    app.add_option("--screenshot", screenshot, "Save the last frame as a PNG (to look at it)");
    CLI11_PARSE(app, argc, argv);

    // The particle picture comes from Data/gfx.kpf of the build tree.
    if (::chdir(SHELLCAST_BENCH_RUN_DIR) != 0) {
        std::fprintf(stderr, "particle_bench: cannot enter %s: %s\n", SHELLCAST_BENCH_RUN_DIR,
                     std::strerror(errno));
        return 1;
    }
    platform::WindowOptions size;
    size.clientWidth = kWidth;
    size.clientHeight = kHeight;
    const std::unique_ptr<platform::Window> window = platform::Window::createHeadless(size);
    window->show();
    window->keepLastFrame(!screenshot.empty());
    kzt::GraphicsDevice graphics;
    if (!graphics.Init(window.get(), false, kWidth, kHeight, 0, 10.0f, true)) {
        std::fprintf(stderr, "particle_bench: no graphics device (see debug.log)\n");
        return 1;
    }
    gfx::Device* device = graphics.GetDevice();
    kzt::Camera camera;
    camera.SetDevice(device);
    camera.SetScreen(kWidth, kHeight, 500.0f);
    graphics.SetTextureFilter(kTextureFilter, 0);
    graphics.SetRenderState(gfx::rs::kLighting, 0);
    graphics.SetTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopModulate);
    shellcast::ParticleSprites sprites;
    if (!sprites.init(kWidth, kHeight, device, kTextureFormat, kTextureFilter)) {
        std::fprintf(stderr, "particle_bench: no particle picture (see debug.log)\n");
        return 1;
    }
    const shellcast::ParticleSystem particles = scatteredParticles(count);

    std::vector<double> perParticle;
    int32_t drawn = 0;
    for (int frame = 0; frame < frames; ++frame) {
        if (!graphics.BeginFrame()) continue;
        graphics.Clear(0xFF000000);
        camera.CamFollowY(10.0f, 10.0f, 0.0f, 0.0f, -50.0f, 0.0f, 0.0f);
        camera.SetOrtho(1.0f);
        const double started = threadCpuMicroseconds();
        drawn = sprites.draw(particles.particles(), 0, 0);
        const double spent = threadCpuMicroseconds() - started;
        if (drawn > 0) perParticle.push_back(spent / drawn);
        graphics.EndFrame();
        graphics.Flip();
    }
    if (perParticle.empty()) {
        std::fprintf(stderr, "particle_bench: no particle was drawn\n");
        return 1;
    }
    if (!screenshot.empty()) {
        std::vector<uint32_t> pixels;
        uint32_t width = 0, height = 0;
        if (!window->lastFrame(&pixels, &width, &height) ||
            !gfx::writePngFile(screenshot, pixels.data(), width, height, width)) {
            std::fprintf(stderr, "particle_bench: cannot write %s\n", screenshot.c_str());
            return 1;
        }
    }
    std::sort(perParticle.begin(), perParticle.end());
    std::printf(
        "particle bench: %zu frames of %d particles, 64x64, turned, faded and blended; "
        "CPU time of the drawing thread\n",
        perParticle.size(), count);
    std::printf("particles: %d on screen, %.2f us each\n", drawn,
                perParticle[perParticle.size() / 2]);
    return 0;
}
