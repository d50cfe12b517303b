// The SDL2 window on a real display (CTest runs this under xvfb-run): presenting frames scaled
// to the window with their aspect ratio kept, reading the shown picture back, full screen and
// its keys, the event pump and the SDL input source. Skipped when no display can be opened.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/gdi_font.h"
#include "engine/graphics_device.h"
#include "engine/input_devices.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/input/input_source.h"
#include "platform/window/sdl_window.h"
#include "platform/window/window.h"
#include "tests/engine/x11_outside_close.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

class SdlWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        window = platform::Window::createSdl(platform::WindowOptions{}, &error);
        if (!window) GTEST_SKIP() << "no display: " << error;
        window->show();
        window->keepLastFrame(true);
    }

    // The shown picture's pixel at (x, y), without its alpha byte.
    uint32_t shownAt(uint32_t x, uint32_t y) {
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        if (!window->lastFrame(&pixels, &w, &h) || x >= w || y >= h) return 0xDEADBEEF;
        return pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
    }

    std::unique_ptr<platform::Window> window;
};

// A frame of w x h pixels, its left half `left` and its right half `right`.
std::vector<uint32_t> halves(uint32_t w, uint32_t h, uint32_t left, uint32_t right) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) pixels[y * w + x] = x < w / 2 ? left : right;
    return pixels;
}

TEST_F(SdlWindowTest, PresentsAFrameScaledToTheWindowAndReadsItBack) {
    EXPECT_FALSE(window->isHeadless());
    uint32_t cw = 0, ch = 0;
    window->clientSize(&cw, &ch);
    EXPECT_EQ(cw, 640u);
    EXPECT_EQ(ch, 480u);

    const auto frame = halves(64, 48, kRed, kBlue);
    ASSERT_TRUE(window->present(gfx::FrameView{frame.data(), 64, 48, 64}));
    std::vector<uint32_t> shown;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(window->lastFrame(&shown, &w, &h));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(shownAt(5, 5), kRed & 0xFFFFFF);
    EXPECT_EQ(shownAt(300, 240), kRed & 0xFFFFFF);
    EXPECT_EQ(shownAt(340, 240), kBlue & 0xFFFFFF);
    EXPECT_EQ(shownAt(635, 475), kBlue & 0xFFFFFF);
}

TEST_F(SdlWindowTest, KeepsTheAspectRatioWithBlackBars) {
    // A square frame in a 640x480 window fills a 480x480 square in the middle.
    const std::vector<uint32_t> frame(32 * 32, kGreen);
    ASSERT_TRUE(window->present(gfx::FrameView{frame.data(), 32, 32, 32}));
    EXPECT_EQ(shownAt(40, 240), 0u);
    EXPECT_EQ(shownAt(600, 240), 0u);
    EXPECT_EQ(shownAt(90, 240), kGreen & 0xFFFFFF);
    EXPECT_EQ(shownAt(320, 5), kGreen & 0xFFFFFF);
    EXPECT_EQ(shownAt(550, 475), kGreen & 0xFFFFFF);
}

TEST_F(SdlWindowTest, ClientSizeFollowsTheRequestAndRefusesNothingSilently) {
    window->setClientSize(320, 200);
    const auto frame = halves(320, 200, kRed, kBlue);
    ASSERT_TRUE(window->present(gfx::FrameView{frame.data(), 320, 200, 320}));
    std::vector<uint32_t> shown;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(window->lastFrame(&shown, &w, &h));
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 200u);
    // An absurd size is what the device sees (so it refuses it); the screen keeps its window.
    window->setClientSize(0, -5);
    uint32_t cw = 1, ch = 1;
    window->clientSize(&cw, &ch);
    EXPECT_EQ(cw, 0u);
    EXPECT_EQ(ch, 0u);
    ASSERT_TRUE(window->present(gfx::FrameView{frame.data(), 320, 200, 320}));
    ASSERT_TRUE(window->lastFrame(&shown, &w, &h));
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 200u);
}

// Where the picture lands in full screen depends on the display server resizing the window
// (which needs a window manager; xvfb-run has none), so this checks the mode and the size the
// renderer reads back, not the pixels.
TEST_F(SdlWindowTest, FullScreenCoversTheDesktop) {
    window->setFullscreen(true);
    EXPECT_TRUE(window->isFullscreen());
    const auto frame = halves(640, 480, kRed, kBlue);
    std::vector<uint32_t> shown;
    uint32_t w = 0, h = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(window->present(gfx::FrameView{frame.data(), 640, 480, 640}));
        platform::WindowEvent event;
        while (window->pollEvent(&event)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(window->lastFrame(&shown, &w, &h));
    EXPECT_GT(static_cast<uint64_t>(w) * h, 640u * 480u);
    window->setFullscreen(false);
    EXPECT_FALSE(window->isFullscreen());
}

TEST_F(SdlWindowTest, EventPumpAndInputSource) {
    platform::WindowEvent event;
    int quits = 0;
    window->postQuit();
    while (window->pollEvent(&event))
        if (event.type == platform::EventType::Quit) ++quits;
    EXPECT_EQ(quits, 1);
    int32_t x = 0, y = 0;
    EXPECT_TRUE(window->cursorPosition(&x, &y));

    kzt::InputDevices input;
    ASSERT_TRUE(input.Init(window.get(), nullptr));
    input.SetScreenSize(640, 480);
    input.Update();
    input.Reacquire();
    input.Update();
    for (int k = 0; k < 256; ++k) EXPECT_EQ(input.IsKeyDown(k), 0) << k;
    EXPECT_NE(platform::createSdlInputSource(window.get()), nullptr);
}

// Pumps events until the cursor reads (x, y) or a generous bound of rounds has passed; the
// position last read.
std::pair<int32_t, int32_t> cursorOnceItReads(platform::Window& window, int32_t x, int32_t y) {
    constexpr int kRounds = 200;
    int32_t cx = 0, cy = 0;
    for (int round = 0; round < kRounds; ++round) {
        platform::WindowEvent event;
        while (window.pollEvent(&event)) {
        }
        EXPECT_TRUE(window.cursorPosition(&cx, &cy));
        if (cx == x && cy == y) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {cx, cy};
}

// Moves the display's pointer to (x, y) of the screen from another X client, as tablets, remote
// desktops and scripted pointers place it: no relative motion. False when xdotool is missing.
bool placePointerFromOutside(int x, int y) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) return false;
    const std::string command =
        "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A pointer placed absolutely is seen at its place in the client area; outside the window it
// reads outside.
TEST_F(SdlWindowTest, CursorFollowsAbsolutePointerPositionsAndReadsOutsideTheWindow) {
    SDL_Window* sdl = platform::sdlWindowOf(window.get());
    ASSERT_NE(sdl, nullptr);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(sdl, &wx, &wy);
    if (!placePointerFromOutside(wx + 100, wy + 200)) GTEST_SKIP() << "xdotool is not installed";
    EXPECT_EQ(cursorOnceItReads(*window, 100, 200), std::make_pair(100, 200));
    ASSERT_TRUE(placePointerFromOutside(wx + 500, wy + 60));
    EXPECT_EQ(cursorOnceItReads(*window, 500, 60), std::make_pair(500, 60));

    ASSERT_TRUE(placePointerFromOutside(wx + 640 + 100, wy + 480 + 100));
    const auto [ox, oy] = cursorOnceItReads(*window, -1, -1);
    EXPECT_TRUE(ox < 0 || oy < 0 || ox >= 640 || oy >= 480) << ox << "," << oy;
}

// While the game is inactive it sleeps in the event wait: with nothing arriving the wait ends
// empty at its timeout; an event arriving during the wait ends it with that event; a posted
// event is returned without waiting.
TEST_F(SdlWindowTest, WaitEventSleepsUntilAnEventArrivesOrTheTimeoutEnds) {
    platform::WindowEvent event;
    while (window->pollEvent(&event)) {
    }
    EXPECT_FALSE(window->waitEvent(&event, 50));

    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    constexpr int32_t kLongWaitMs = 60000;
    const bool arrived = window->waitEvent(&event, kLongWaitMs);
    closer.join();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(event.type, platform::EventType::Quit);

    platform::WindowEvent activate;
    activate.type = platform::EventType::Activate;
    activate.activation = 1;
    window->postEvent(activate);
    ASSERT_TRUE(window->waitEvent(&event, kLongWaitMs));
    EXPECT_EQ(event.type, platform::EventType::Activate);
}

// The whole presentation path: the engine's device renders a frame and the window shows it.
TEST_F(SdlWindowTest, TheGraphicsDeviceShowsItsFramesInTheWindow) {
    kzt::GraphicsDevice graphics;
    ASSERT_TRUE(graphics.Init(window.get(), false, 640, 480, 0, 10.0f, false));
    kzt::GdiFont font;
    ASSERT_TRUE(font.create(graphics.GetDevice(), 16, 1, 0, 0, 1, "Verdana"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(graphics.BeginFrame());
        ASSERT_TRUE(graphics.Clear(0xFF2050A0));
        ASSERT_TRUE(font.drawText(300, 200, 0xFFFFFFFF, "FPS: %d", graphics.GetFps()));
        ASSERT_TRUE(graphics.EndFrame());
        ASSERT_TRUE(graphics.Flip());
        platform::WindowEvent event;
        while (window->pollEvent(&event)) {
        }
    }
    EXPECT_EQ(shownAt(10, 10), 0x2050A0u);
    EXPECT_EQ(shownAt(630, 470), 0x2050A0u);
    int white = 0;
    for (uint32_t y = 200; y < 216; ++y)
        for (uint32_t x = 300; x < 380; ++x) white += shownAt(x, y) == 0xFFFFFF;
    EXPECT_GT(white, 20);
}

// A key event as the keyboard would queue it.
void pushKey(SDL_Scancode scancode, Uint16 modifiers, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    e.key.keysym.mod = modifiers;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The key events the pump passes on, after draining it.
std::vector<platform::WindowEvent> pumpedKeys(platform::Window& window) {
    std::vector<platform::WindowEvent> keys;
    platform::WindowEvent event;
    while (window.pollEvent(&event)) {
        if (event.type == platform::EventType::Key) keys.push_back(event);
    }
    return keys;
}

TEST_F(SdlWindowTest, F11AndAltEnterToggleFullScreenAndAreNotPassedOn) {
    struct Case {
        const char* what;
        SDL_Scancode key;
        Uint16 modifiers;
    };
    const Case cases[] = {
        {"F11", SDL_SCANCODE_F11, KMOD_NONE},
        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT},
        {"AltGr+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_RALT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(window->isFullscreen());
        pushKey(c.key, c.modifiers, true);
        pushKey(c.key, c.modifiers, false);
        EXPECT_TRUE(pumpedKeys(*window).empty());
        EXPECT_TRUE(window->isFullscreen());
        pushKey(c.key, c.modifiers, true);
        pushKey(c.key, c.modifiers, false);
        EXPECT_TRUE(pumpedKeys(*window).empty());
        EXPECT_FALSE(window->isFullscreen());
    }
    // Enter alone is the game's key: passed on, no change of mode.
    pushKey(SDL_SCANCODE_RETURN, KMOD_NONE, true);
    const std::vector<platform::WindowEvent> keys = pumpedKeys(*window);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, 28);
    EXPECT_TRUE(keys[0].down);
    EXPECT_FALSE(window->isFullscreen());
}

// A window opened larger than the game's picture, as after a resize: the device still renders
// 640x480, the picture is scaled into the window with bars, and the pointer maps back through
// them. The shown window is saved as sdl_window_scaled_<mode>.png for looking at.
TEST(SdlWindowScaled, ThePictureIsLetterboxedAndThePointerMapsThroughTheBars) {
    struct Case {
        const char* name;
        platform::ScaleMode mode;
        int32_t width, height;
        platform::PictureRect picture;
    };
    const Case cases[] = {
        {"integer", platform::ScaleMode::Integer, 1280, 720, {320, 120, 640, 480}},
        {"linear", platform::ScaleMode::Linear, 1280, 720, {160, 0, 960, 720}},
        {"nearest", platform::ScaleMode::Nearest, 1000, 1000, {0, 125, 1000, 750}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::WindowOptions options;
        options.windowWidth = c.width;
        options.windowHeight = c.height;
        options.scaling = c.mode;
        std::string error;
        auto window = platform::Window::createSdl(options, &error);
        if (!window) GTEST_SKIP() << "no display: " << error;
        window->show();
        window->keepLastFrame(true);

        kzt::GraphicsDevice graphics;
        ASSERT_TRUE(graphics.Init(window.get(), false, 640, 480, 0, 10.0f, false));
        kzt::GdiFont font;
        ASSERT_TRUE(font.create(graphics.GetDevice(), 16, 1, 0, 0, 1, "Verdana"));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(graphics.BeginFrame());
            ASSERT_TRUE(graphics.Clear(0xFF2050A0));
            ASSERT_TRUE(font.drawText(260, 230, 0xFFFFFFFF, "Shellcast %s", c.name));
            ASSERT_TRUE(graphics.EndFrame());
            ASSERT_TRUE(graphics.Flip());
            platform::WindowEvent event;
            while (window->pollEvent(&event)) {
            }
        }

        // The window kept its size: the device's client size did not shrink it.
        std::vector<uint32_t> shown;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(window->lastFrame(&shown, &w, &h));
        ASSERT_EQ(w, static_cast<uint32_t>(c.width));
        ASSERT_EQ(h, static_cast<uint32_t>(c.height));
        EXPECT_EQ(window->pictureInWindow(), c.picture);
        const auto at = [&](int32_t x, int32_t y) {
            return shown[static_cast<size_t>(y) * w + static_cast<size_t>(x)] & 0xFFFFFF;
        };
        const platform::PictureRect& r = c.picture;
        // Inside the picture near its corners: the clear colour; just outside: black bars.
        EXPECT_EQ(at(r.x + 2, r.y + 2), 0x2050A0u);
        EXPECT_EQ(at(r.x + r.width - 3, r.y + r.height - 3), 0x2050A0u);
        if (r.x > 0) {
            EXPECT_EQ(at(r.x - 2, r.y + 10), 0u);
            EXPECT_EQ(at(r.x + r.width + 1, r.y + 10), 0u);
        }
        if (r.y > 0) {
            EXPECT_EQ(at(r.x + 10, r.y - 2), 0u);
            EXPECT_EQ(at(r.x + 10, r.y + r.height + 1), 0u);
        }
        // The pointer: the picture's corners are the client's corners, the bars lie outside.
        int32_t x = 0, y = 0;
        window->windowToClient(r.x, r.y, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        window->windowToClient(r.x + r.width - 1, r.y + r.height - 1, &x, &y);
        EXPECT_EQ(x, 639);
        EXPECT_EQ(y, 479);
        window->windowToClient(r.x - 1, r.y - 1, &x, &y);
        EXPECT_LT(x, r.x > 0 ? 0 : 1);
        EXPECT_LT(y, r.y > 0 ? 0 : 1);

        const std::string file = std::string("sdl_window_scaled_") + c.name + ".png";
        EXPECT_TRUE(gfx::writePngFile(file, shown.data(), w, h, w)) << file;
    }
}

TEST(SdlInputSource, IsRefusedForAHeadlessWindow) {
    auto headless = platform::Window::createHeadless(platform::WindowOptions{});
    EXPECT_EQ(platform::createSdlInputSource(headless.get()), nullptr);
    EXPECT_EQ(platform::createSdlInputSource(nullptr), nullptr);
}

// Another client destroys the window (as a window manager's forced close or
// `xdotool windowclose` does: the requests still made on it fail), or cuts the connection of
// the client that owns it (as `xdotool windowkill` does). The process must live on and see one
// quit request instead of being ended by Xlib.
void expectOneQuitRequestAfter(std::unique_ptr<platform::Window>& window,
                               testing_support::OutsideClose (*close)(SDL_Window*)) {
    const testing_support::OutsideClose closed = close(platform::sdlWindowOf(window.get()));
    if (closed == testing_support::OutsideClose::NotX11) GTEST_SKIP() << "not an X11 window";
    ASSERT_EQ(closed, testing_support::OutsideClose::Done);

    const auto frame = halves(64, 48, kRed, kBlue);
    int quits = 0;
    for (int i = 0; i < 200 && quits == 0; ++i) {
        window->present(gfx::FrameView{frame.data(), 64, 48, 64});
        platform::WindowEvent event;
        while (window->pollEvent(&event)) {
            if (event.type == platform::EventType::Quit) ++quits;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(quits, 1);
    // Told once; showing more frames does nothing, and the window is destroyed quietly.
    platform::WindowEvent event;
    EXPECT_TRUE(window->present(gfx::FrameView{frame.data(), 64, 48, 64}));
    while (window->pollEvent(&event)) EXPECT_NE(event.type, platform::EventType::Quit);
    window.reset();
}

TEST_F(SdlWindowTest, WindowDestroyedFromOutsideIsAQuitRequest) {
    expectOneQuitRequestAfter(window, testing_support::destroyFromAnotherClient);
}

TEST_F(SdlWindowTest, ClientKilledFromOutsideIsAQuitRequest) {
    expectOneQuitRequestAfter(window, testing_support::killOwningClient);
}

}  // namespace
