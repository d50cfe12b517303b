// A small program on the engine core, run headless: a message loop over the window's events,
// frames timed by a fixed-step clock, input from a script, text at the pointer. Two runs give
// the same pictures bit for bit, and the script's keys, pointer and quit take effect on their
// frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gdi_font.h"
#include "engine/graphics_device.h"
#include "engine/input_devices.h"
#include "platform/clock/clock.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/input/key_codes.h"
#include "platform/input/scripted_input.h"
#include "platform/window/window.h"

namespace {

struct RunResult {
    std::vector<uint64_t> frameHashes;
    int framesRun = 0;
    int32_t lastFps = 0;
    double lastFrameTime = 0;
};

uint64_t hashPixels(const std::vector<uint32_t>& pixels) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (uint32_t p : pixels) {
        for (int i = 0; i < 4; ++i) {
            h ^= (p >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

RunResult runProgram(const std::string& script) {
    RunResult result;
    std::vector<platform::ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(platform::parseInputScript(script, "loop.input", &events, &error)) << error;

    gfx::HeadlessPresenter screen(640, 480);
    auto window = platform::Window::createHeadless(platform::WindowOptions{}, &screen);
    window->show();
    platform::FixedStepClock clock(1.0 / 60.0);
    platform::ScriptedInputSource source(events, window.get());
    kzt::GraphicsDevice graphics;
    kzt::InputDevices input;
    kzt::GdiFont font;
    graphics.UseClock(&clock);
    input.UseSource(&source);
    EXPECT_TRUE(graphics.Init(window.get(), false, 640, 480, 0, 10.0f, true));
    EXPECT_TRUE(input.Init(window.get(), nullptr));
    input.SetScreenSize(640, 480);
    EXPECT_TRUE(font.create(graphics.GetDevice(), 16, 1, 0, 0, 1, "Verdana"));

    int32_t appActive = 1;
    bool quit = false;
    uint32_t background = 0xFF000000;
    while (!quit && result.framesRun < 1000) {
        platform::WindowEvent event;
        if (window->pollEvent(&event)) {
            if (event.type == platform::EventType::Quit) quit = true;
            if (event.type == platform::EventType::Activate) {
                appActive = event.activation;
                input.Reacquire();
            }
            continue;
        }
        if (!appActive) continue;
        if (!graphics.BeginFrame()) {
            font.onDeviceReset();
            continue;
        }
        graphics.Clear(background);
        input.Update();
        if (input.IsKeyPressed(platform::key::kReturn)) background ^= 0x00FFFFFF;
        if (input.IsKeyDown(platform::key::kSpace)) graphics.Clear(0xFF800000);
        font.drawText(1, 1, 0xFF808080, "FPS: %d", graphics.GetFps());
        font.drawText(input.mouseX, input.mouseY, 0xFF00FF00, "%d,%d", input.mouseX, input.mouseY);
        if (input.IsMouseButtonDown(0)) font.drawText(1, 40, 0xFFFFFFFF, "button");
        graphics.EndFrame();
        graphics.Flip();
        result.frameHashes.push_back(hashPixels(screen.pixels()));
        ++result.framesRun;
    }
    result.lastFps = graphics.GetFps();
    result.lastFrameTime = graphics.GetFrameTime();
    return result;
}

const char* const kScript =
    "0 mouse 100 100\n"
    "10 key down SPACE\n"
    "12 key up SPACE\n"
    "20 mouse 300 200\n"
    "30 button down 0\n"
    "31 button up 0\n"
    "40 key down RETURN\n"
    "41 key up RETURN\n"
    "75 quit\n";

TEST(HeadlessLoop, TwoRunsGiveTheSameFramesBitForBit) {
    const RunResult a = runProgram(kScript);
    const RunResult b = runProgram(kScript);
    EXPECT_EQ(a.frameHashes, b.frameHashes);
    // The script's quit comes before the sample of frame 75: that frame still runs, then the
    // loop sees the window's quit.
    EXPECT_EQ(a.framesRun, 76);
    EXPECT_EQ(a.lastFps, 60);
    EXPECT_NEAR(a.lastFrameTime, 1.0 / 60.0, 1e-9);
}

TEST(HeadlessLoop, TheScriptChangesThePictureOnItsFrames) {
    const RunResult r = runProgram(kScript);
    ASSERT_EQ(r.frameHashes.size(), 76u);
    const auto& h = r.frameHashes;
    EXPECT_EQ(h[2], h[3]);   // nothing changes between frames 1 and 9
    EXPECT_NE(h[9], h[10]);  // Space held at 10 and 11
    EXPECT_EQ(h[10], h[11]);
    EXPECT_NE(h[11], h[12]);  // released at 12
    EXPECT_EQ(h[12], h[9]);
    EXPECT_NE(h[19], h[20]);  // the pointer's text moves at 20
    EXPECT_NE(h[29], h[30]);  // the button's line at 30
    EXPECT_NE(h[30], h[31]);
    // Enter, pressed at 40, inverts the background from the next frame's clear on (the
    // frame clears before it samples the input).
    EXPECT_EQ(h[39], h[40]);
    EXPECT_NE(h[40], h[41]);
    EXPECT_EQ(h[41], h[50]);
    // The first second of frame time is summed by the flip of frame 59; frame 60 shows 60.
    EXPECT_EQ(h[58], h[59]);
    EXPECT_NE(h[59], h[60]);
}

}  // namespace
