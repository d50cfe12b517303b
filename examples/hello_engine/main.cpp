// hello_engine: a small program on the Shellcast engine. It opens a window (or runs headless),
// loads the shell picture and the bitmap font from the package hello.kpf, and draws a ring of
// turning shells under a line of text until Escape is pressed, the window is closed, or
// --frames N frames have been drawn. --screenshot FILE saves the last frame as a PNG.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/camera.h"
#include "engine/graphics_device.h"
#include "engine/input_devices.h"
#include "engine/package_file.h"
#include "engine/sprite_batch.h"
#include "engine/texture_list.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/input/key_codes.h"
#include "platform/window/window.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kShells = 8;
constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;

struct Options {
    bool headless = false;
    long frames = 0;  // 0: until Escape
    std::string screenshot;
};

// Each argument is tested against every option, and an option with a value consumes the next
// argument, so "--frames --headless" sets frames to atol("--headless") = 0 and --headless is never
// seen; unknown arguments are ignored.
Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") options.headless = true;
        // A missing or non-numeric count gives 0, which means run until Escape or the window is
        // closed.
        if (arg == "--frames" && i + 1 < argc) options.frames = std::atol(argv[++i]);
        if (arg == "--screenshot" && i + 1 < argc) options.screenshot = argv[++i];
    }
    return options;
}

// Returns exit status 1, so main can write return fail(...).
int fail(const char* what) {
    std::fprintf(stderr, "hello_engine: %s (see debug.log)\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    platform::WindowOptions size;
    size.clientWidth = kWidth;
    size.clientHeight = kHeight;
    std::unique_ptr<platform::Window> window = options.headless
                                                   ? platform::Window::createHeadless(size)
                                                   : platform::Window::createSdl(size);
    if (window == nullptr) return fail("no display; try --headless");
    window->show();
    // The window keeps its last presented frame only when a screenshot was asked for, because
    // lastFrame is read after the loop.
    window->keepLastFrame(!options.screenshot.empty());

    kzt::GraphicsDevice graphics;
    if (!graphics.Init(window.get(), false, kWidth, kHeight, 0, 10.0f, false)) {
        return fail("no graphics device");
    }
    graphics.SetRenderState(gfx::rs::kLighting, 0);  // sprites show their own colours
    graphics.SetTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopModulate);
    gfx::Device* device = graphics.GetDevice();
    kzt::InputDevices input;
    input.Init(window.get(), nullptr);
    kzt::Camera camera;
    camera.SetDevice(device);
    camera.SetScreen(kWidth, kHeight, 500.0f);

    // Pictures and glyph sizes come out of the package; the list owns the textures.
    kzt::PackageFile package;
    kzt::TextureList textures;
    textures.setDevice(device);
    // Both pictures and the glyph sizes are read from the package, so it is closed only after
    // loadGlyphSizes.
    if (!package.open("hello.kpf", "") ||
        !textures.load("tiros.tga", "", 0, gfx::Format::A8R8G8B8, 0, 1, kzt::TextureSource::Package,
                       &package) ||
        !textures.load("fonte01.tga", "", 0, gfx::Format::A8R8G8B8, 0, 1,
                       kzt::TextureSource::Package, &package)) {
        return fail("cannot load hello.kpf");
    }
    kzt::SpriteBatch sprites;
    sprites.createVertexBuffer(device, kWidth, kHeight);
    sprites.createSprites(1);
    // frameWidth 0 takes the cell size from the texture, here a quarter of its width and height;
    // only cell 0 is ever drawn.
    sprites.setSprite(0, textures.find("tiros.tga", true), 4, 4, 0, 0);
    kzt::BitmapFont font;
    font.createVertexBuffer(device, kWidth, kHeight);
    font.setTexture(textures.find("fonte01.tga", true));
    font.loadGlyphSizes("fonte01.dat", "", kzt::TextureSource::Package, &package);
    package.close();

    bool quit = false;
    // frame counts loop passes, including passes skipped because BeginFrame failed, so --frames N
    // ends after N passes even if some drew nothing.
    for (long frame = 0; !quit && (options.frames == 0 || frame < options.frames); ++frame) {
        platform::WindowEvent event;
        while (window->pollEvent(&event)) quit |= event.type == platform::EventType::Quit;
        input.Update();
        quit |= input.IsKeyDown(platform::key::kEscape) != 0;
        if (!graphics.BeginFrame()) continue;  // the device is being restored
        graphics.Clear(0xFF2F5DA8);
        camera.CamFollowY(10.0f, 10.0f, 0.0f, 0.0f, -50.0f, 0.0f, 0.0f);
        camera.SetOrtho(1.0f);
        for (int i = 0; i < kShells; ++i) {
            // Shells sit 1/8 of a turn apart and the ring turns once every 240 frames; shell 2 at
            // frame 0 has angle pi/2, cos is near 0, and it sits at (320, 380), below the centre
            // since screen y grows downwards.
            const float angle = kTurn * (static_cast<float>(i) / kShells + frame / 240.0f);
            const int x = kWidth / 2 + static_cast<int>(140.0f * std::cos(angle));
            const int y = kHeight / 2 + static_cast<int>(140.0f * std::sin(angle));
            // With the pivot at the cell's centre and atPivot set, (x, y) is the shell's centre;
            // the ring moves clockwise on the screen as the angle grows, and rotating by -angle
            // turns each shell clockwise by the same amount, so the same side keeps facing the
            // centre.
            sprites.draw(0, x, y, 0, 0, 0xFFFFFFFF, -angle, 255, 0.5f, 0.5f, true);
        }
        font.setCentring(true, true);
        font.drawText(kWidth / 2, kHeight / 2, 0xFFFBE7A8, 0.0f, "Hello, engine! Frame %ld", frame);
        graphics.EndFrame();
        graphics.Flip();
    }

    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    // The screenshot is attempted only when asked for; a failed read of the last frame or a failed
    // write both end with exit status 1, and the row stride passed is the width.
    if (!options.screenshot.empty() &&
        !(window->lastFrame(&pixels, &width, &height) &&
          gfx::writePngFile(options.screenshot, pixels.data(), width, height, width))) {
        return fail("cannot write the screenshot");
    }
    return 0;
}
