// Input devices over controlled sources: press detection, the cursor mapping and its bound,
// the controller's axes and buttons, opening failures, and a scripted source end to end.

#include "engine/input_devices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/input_source.h"
#include "platform/input/key_codes.h"
#include "platform/input/scripted_input.h"
#include "platform/window/window.h"
#include "tests/support/test_support.h"

namespace {

using kzt::InputDevices;
using platform::kHeld;

// A source whose next samples the test sets by hand.
class FakeSource : public platform::InputSource {
  public:
    // Each readKeyboard copies this whole array into the device state, so a test changes one entry
    // between updates and the next Update sees it; tests store kHeld in an entry to mark that key
    // held.
    uint8_t keys[256] = {};
    // Handed out whole by readMouse: its buttons feed the press rule, and its dx and dy come back
    // through GetMouseDX and GetMouseDY.
    platform::MouseSample mouse;
    // Client-area pixels returned by cursorPosition; InputDevices scales them to the logical
    // screen given to SetScreenSize.
    int32_t cursorX = 0, cursorY = 0;
    // The open flags are what the matching open calls return, so a test picks which device fails
    // at Init; controller must be set before an Init for HasJoystick to be true, and
    // controllerReadOk false makes readController fail.
    bool keyboardOk = true, mouseOk = true, controller = false, controllerReadOk = true;
    platform::ControllerSample pad;
    // Counts reacquire calls, so a test can see each Reacquire reach the source.
    int reacquired = 0;

    bool openKeyboard() override { return keyboardOk; }
    bool openMouse() override { return mouseOk; }
    bool openController() override { return controller; }
    void reacquire() override { ++reacquired; }
    bool readKeyboard(uint8_t state[256]) override {
        std::copy(std::begin(keys), std::end(keys), state);
        return true;
    }
    bool readMouse(platform::MouseSample* sample) override {
        *sample = mouse;
        return true;
    }
    bool cursorPosition(int32_t* x, int32_t* y) override {
        *x = cursorX;
        *y = cursorY;
        return true;
    }
    // A failed read returns before the copy, leaving the caller's sample as it was; InputDevices
    // then reports the controller as centred and released.
    bool readController(platform::ControllerSample* sample) override {
        if (!controllerReadOk) return false;
        *sample = pad;
        return true;
    }
};

// Members are built in declaration order, so the window exists before the constructor body uses
// it, and destroyed in reverse, so input goes before the source and window it points to.
struct Rig {
    std::unique_ptr<platform::Window> window =
        platform::Window::createHeadless(platform::WindowOptions{});
    FakeSource source;
    InputDevices input;

    // With the default 640x480 client the cursor maps one to one onto the 640x480 logical screen;
    // other sizes scale it. UseSource comes before Init, the order every test here keeps, so Init
    // opens the fake source's devices.
    explicit Rig(int32_t clientWidth = 640, int32_t clientHeight = 480) {
        window->setClientSize(clientWidth, clientHeight);
        input.UseSource(&source);
        EXPECT_TRUE(input.Init(window.get(), nullptr));
        input.SetScreenSize(640, 480);
    }
};

// One press-detection case: whether the key is held at each update, and whether a press is
// reported after that update.
struct PressCase {
    const char* name;
    std::vector<int> held;
    std::vector<int> pressed;
};

// Each pressed entry is 1 on the first update that finds the key held after one that recorded it
// released. Trace for the taps: update 0 reports, update 1 only clears, update 2 still counts as
// held, update 3 records the release, update 4 reports again.
const PressCase kPressCases[] = {
    {"held for many updates is pressed once", {1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0}},
    // The update after a report only clears the flag, so the release is not sampled.
    {"down, up, down again: only the first", {1, 0, 1}, {1, 0, 0}},
    {"released for two updates is pressed again", {1, 0, 0, 1}, {1, 0, 0, 1}},
    {"released and re-pressed later", {0, 1, 1, 0, 1, 1}, {0, 1, 0, 0, 1, 0}},
    {"tapping every update: every second tap", {1, 0, 1, 0, 1, 0}, {1, 0, 0, 0, 1, 0}},
    {"never held", {0, 0, 0}, {0, 0, 0}},
};

// Each case gets a fresh Rig so no state carries over; IsKeyDown answers 0x80 or 0 from the
// current sample alone, while IsKeyPressed follows the table.
TEST(InputDevicesPress, KeysFollowTheOneUpdateLateClearing) {
    for (const PressCase& c : kPressCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (size_t i = 0; i < c.held.size(); ++i) {
            rig.source.keys[platform::key::kSpace] = c.held[i] ? kHeld : 0;
            rig.input.Update();
            EXPECT_EQ(rig.input.IsKeyPressed(platform::key::kSpace), c.pressed[i])
                << "update " << i;
            EXPECT_EQ(rig.input.IsKeyDown(platform::key::kSpace), c.held[i] ? 0x80 : 0)
                << "update " << i;
        }
    }
}

TEST(InputDevicesPress, MouseButtonsFollowTheSameRule) {
    for (const PressCase& c : kPressCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (size_t i = 0; i < c.held.size(); ++i) {
            rig.source.mouse.buttons[2] = c.held[i] ? kHeld : 0;
            rig.input.Update();
            EXPECT_EQ(rig.input.IsMouseButtonPressed(2), c.pressed[i]) << "update " << i;
            EXPECT_EQ(rig.input.IsMouseButtonDown(2), c.held[i] ? 0x80 : 0) << "update " << i;
            // Button 0 is never held, so it must never report a press while button 2 does; each
            // button keeps its own state.
            EXPECT_EQ(rig.input.IsMouseButtonPressed(0), 0);
        }
    }
}

// Left is held from the first update and reported there; the second update only clears its flag
// while it stays held, and Right, held from that update, reports its own press.
TEST(InputDevicesPress, KeysAreIndependentAndOutOfRangeCodesAreNeverHeld) {
    Rig rig;
    rig.source.keys[platform::key::kLeft] = kHeld;
    rig.input.Update();
    rig.source.keys[platform::key::kRight] = kHeld;
    rig.input.Update();
    EXPECT_EQ(rig.input.IsKeyPressed(platform::key::kLeft), 0);
    EXPECT_EQ(rig.input.IsKeyPressed(platform::key::kRight), 1);
    EXPECT_EQ(rig.input.IsKeyDown(platform::key::kLeft), 0x80);
    // Codes outside 0-255 and buttons outside 0-3 read nothing (and nothing past the arrays).
    for (int code : {-1, 256, 100000}) {
        EXPECT_EQ(rig.input.IsKeyDown(code), 0);
        EXPECT_EQ(rig.input.IsKeyPressed(code), 0);
    }
    for (int button : {-1, 4}) {
        EXPECT_EQ(rig.input.IsMouseButtonDown(button), 0);
        EXPECT_EQ(rig.input.IsMouseButtonPressed(button), 0);
    }
}

struct CursorCase {
    int32_t clientWidth, clientHeight;
    int32_t cursorX, cursorY;
    int32_t mouseX, mouseY;
};

TEST(InputDevicesCursor, MapsClientPixelsToTheLogicalScreen) {
    // Each row is client size, cursor, expected logical position. The cursor is scaled by screen
    // size over client size: 1280x960 at 1279,959 gives 639.5,479.5 and so 639,479; 2000,1500
    // would give 1000,750 but stops at 640,480.
    const CursorCase cases[] = {
        {640, 480, 0, 0, 0, 0},
        {640, 480, 100, 200, 100, 200},
        {640, 480, 639, 479, 639, 479},
        {1280, 960, 1279, 959, 639, 479},
        {1280, 960, 2, 3, 1, 1},
        // Right of and below the client area the bound is the screen size itself.
        {640, 480, 700, 500, 640, 480},
        {1280, 960, 2000, 1500, 640, 480},
        {640, 480, 640, 480, 640, 480},
        // No lower bound: left of and above the client area the values are negative.
        {640, 480, -5, -7, -5, -7},
        {320, 240, -3, 5, -6, 10},
        // Truncation toward zero: 1.5 * 3 = 4.5 and 1.5 * -3 = -4.5.
        {426, 320, 3, -3, 4, -4},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clientWidth << "x" << c.clientHeight << " at "
                                        << c.cursorX << "," << c.cursorY);
        Rig rig(c.clientWidth, c.clientHeight);
        rig.source.cursorX = c.cursorX;
        rig.source.cursorY = c.cursorY;
        rig.input.Update();
        EXPECT_EQ(rig.input.mouseX, c.mouseX);
        EXPECT_EQ(rig.input.mouseY, c.mouseY);
    }
}

// A client size of 0 leaves the cursor unscaled: 30,40 comes out as 30,40.
TEST(InputDevicesCursor, ZeroClientSizeDoesNotDivideByZero) {
    Rig rig(0, 0);
    rig.source.cursorX = 30;
    rig.source.cursorY = 40;
    rig.input.Update();
    EXPECT_EQ(rig.input.mouseX, 30);
    EXPECT_EQ(rig.input.mouseY, 40);
}

// The source's deltas arrive as given, sign included.
TEST(InputDevicesCursor, RelativeMotionIsPassedOn) {
    Rig rig;
    rig.source.mouse.dx = -4;
    rig.source.mouse.dy = 9;
    rig.input.Update();
    EXPECT_EQ(rig.input.GetMouseDX(), -4);
    EXPECT_EQ(rig.input.GetMouseDY(), 9);
}

// Only the ends of the range, 1000 and -1000, give a direction; 999, 500 and -999 read as centred.
TEST(InputDevicesController, OnlyTheEndsOfAnAxisCount) {
    struct AxisCase {
        int32_t value;
        int32_t direction;
    };
    const AxisCase cases[] = {{1000, 1}, {999, 0}, {-1000, -1}, {-999, 0}, {0, 0}, {500, 0}};
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.value);
        Rig rig;
        rig.source.controller = true;
        // The Rig's own Init ran with no controller, so Init is called again after controller is
        // set.
        ASSERT_TRUE(rig.input.Init(rig.window.get(), nullptr));
        ASSERT_TRUE(rig.input.HasJoystick());
        rig.source.pad.x = c.value;
        // Y gets the negated value, so its direction is the opposite of X's in every row.
        rig.source.pad.y = -c.value;
        rig.input.Update();
        EXPECT_EQ(rig.input.GetJoystickX(), c.direction);
        EXPECT_EQ(rig.input.GetJoystickY(), -c.direction);
    }
}

TEST(InputDevicesController, ButtonsAndALostController) {
    Rig rig;
    rig.source.controller = true;
    ASSERT_TRUE(rig.input.Init(rig.window.get(), nullptr));
    rig.source.pad.buttons[0] = kHeld;
    rig.source.pad.buttons[127] = kHeld;
    rig.source.pad.x = 1000;
    rig.input.Update();
    EXPECT_EQ(rig.input.GetJoystickButton(0), 1);
    EXPECT_EQ(rig.input.GetJoystickButton(1), 0);
    EXPECT_EQ(rig.input.GetJoystickButton(127), 1);
    // Index 128 reads 0, like any released button, while 127 reads as held.
    EXPECT_EQ(rig.input.GetJoystickButton(128), 0);
    EXPECT_EQ(rig.input.GetJoystickX(), 1);
    // A controller that cannot be read any more counts as centred and released, rather than
    // keeping its last buttons held forever.
    rig.source.controllerReadOk = false;
    // After the failed read, button 0 and X both read 0 though pad still holds them.
    rig.input.Update();
    EXPECT_EQ(rig.input.GetJoystickButton(0), 0);
    EXPECT_EQ(rig.input.GetJoystickX(), 0);
}

// The raw range is uneven, -32768 to 32767, yet 32767 and -32767 both reach exactly 1000 and
// -1000, and -32768 does not pass -1000; 32700 falls short of 1000, so by the axis test above it
// gives no direction.
TEST(InputDevicesController, AxisScalingReachesBothEndsExactly) {
    EXPECT_EQ(platform::scaleControllerAxis(32767), 1000);
    EXPECT_EQ(platform::scaleControllerAxis(-32768), -1000);
    EXPECT_EQ(platform::scaleControllerAxis(-32767), -1000);
    EXPECT_EQ(platform::scaleControllerAxis(0), 0);
    EXPECT_LT(platform::scaleControllerAxis(32700), 1000);
}

// Each LogCapture sees the lines logged after it is made, so the second capture shows only the
// second Init: a found controller changes the first line, and the success line follows either way.
TEST(InputDevicesInit, LogsTheControllerSearchAndSuccess) {
    testing_support::LogCapture capture;
    Rig rig;
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"> Joystick não encontrado no sistema.",
                                                         "> DirectInput iniciado com sucesso."}));
    testing_support::LogCapture second;
    rig.source.controller = true;
    ASSERT_TRUE(rig.input.Init(rig.window.get(), nullptr));
    EXPECT_EQ(second.lines(),
              (std::vector<std::string>{"> Encontrado dispositivo de Joystick no sistema.",
                                        "> DirectInput iniciado com sucesso."}));
}

// Each row fails one step: no window and no source, or the keyboard or the mouse refusing to open;
// Init then returns false and logs exactly that one warning.
TEST(InputDevicesInit, FailuresAreLoggedAndUpdateStaysSafe) {
    struct FailCase {
        bool window, keyboardOk, mouseOk;
        const char* line;
    };
    const FailCase cases[] = {
        {false, true, true, ">WARNING: Erro ao criar dispositivo DirectInput."},
        {true, false, true, ">WARNING: Erro ao criar device de teclado para DirectInput."},
        {true, true, false, ">WARNING: Erro ao criar device do mouse para DirectInput."},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.line);
        auto window = platform::Window::createHeadless(platform::WindowOptions{});
        FakeSource source;
        source.keyboardOk = c.keyboardOk;
        source.mouseOk = c.mouseOk;
        source.keys[platform::key::kEscape] = kHeld;
        InputDevices input;
        if (c.window) input.UseSource(&source);  // without a window nor a source: no devices
        testing_support::LogCapture capture;
        EXPECT_FALSE(input.Init(c.window ? window.get() : nullptr, nullptr));
        EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line});
        // The game still runs its frames: nothing is held, nothing crashes.
        input.SetScreenSize(640, 480);
        input.Update();
        input.Reacquire();
        // Escape is held at the source yet reads 0 in every row, so after a failed Init no
        // keyboard state comes through.
        EXPECT_EQ(input.IsKeyDown(platform::key::kEscape), 0);
        EXPECT_EQ(input.IsKeyPressed(platform::key::kEscape), 0);
    }
}

// Each Reacquire call reaches the source once.
TEST(InputDevicesInit, ReacquireReachesTheSource) {
    Rig rig;
    rig.input.Reacquire();
    rig.input.Reacquire();
    EXPECT_EQ(rig.source.reacquired, 2);
}

// With a headless window and no UseSource, Init still succeeds, and updates give no keys and a
// cursor at 0,0.
TEST(InputDevicesInit, HeadlessWindowWithoutScriptGivesAnIdleSource) {
    auto window = platform::Window::createHeadless(platform::WindowOptions{});
    InputDevices input;
    ASSERT_TRUE(input.Init(window.get(), nullptr));
    input.SetScreenSize(640, 480);
    for (int i = 0; i < 3; ++i) input.Update();
    for (int k = 0; k < 256; ++k) EXPECT_EQ(input.IsKeyDown(k), 0);
    EXPECT_EQ(input.mouseX, 0);
    EXPECT_EQ(input.mouseY, 0);
}

// A script drives the devices frame by frame; its quit reaches the window's event pump.
TEST(InputDevicesScripted, EventsApplyBeforeTheSampleOfTheirFrame) {
    // The script has comments after #, a key name in lower case, a key given by number and events
    // out of frame order; each still applies on its own frame. The table checks "key down 200"
    // through key::kUp.
    const char* script =
        "# a short run\n"
        "0 key down SPACE\n"
        "3 key up space      # released at frame 3\n"
        "1 mouse 1279 959\n"
        "2 button down 0\n"
        "2 key down 200\n"
        "4 button up 0\n"
        "5 quit\n";
    std::vector<platform::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(platform::parseInputScript(script, "run.input", &events, &error)) << error;

    // The 1280x960 client halves the cursor onto the 640x480 screen: 1279,959 becomes 639,479 from
    // frame 1.
    auto window = platform::Window::createHeadless(platform::WindowOptions{});
    window->setClientSize(1280, 960);
    platform::ScriptedInputSource source(events, window.get());
    InputDevices input;
    input.UseSource(&source);
    ASSERT_TRUE(input.Init(window.get(), nullptr));
    input.SetScreenSize(640, 480);

    struct Expected {
        int spaceDown, spacePressed, upDown, buttonDown, buttonPressed, mouseX, mouseY;
        bool quit;
    };
    // Rows are frames 0 to 5: Space is pressed only at frame 0, down through frame 2 and up from
    // 3; the button is pressed at 2, held at 3 and released at 4; Up stays down once set at 2.
    const Expected frames[] = {
        {0x80, 1, 0, 0, 0, 0, 0, false},           {0x80, 0, 0, 0, 0, 639, 479, false},
        {0x80, 0, 0x80, 0x80, 1, 639, 479, false}, {0, 0, 0x80, 0x80, 0, 639, 479, false},
        {0, 0, 0x80, 0, 0, 639, 479, false},       {0, 0, 0x80, 0, 0, 639, 479, true},
    };
    for (size_t f = 0; f < std::size(frames); ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        // Each Update applies the events of the source's current frame before the sample and moves
        // the source on one frame.
        input.Update();
        const Expected& e = frames[f];
        EXPECT_EQ(input.IsKeyDown(platform::key::kSpace), e.spaceDown);
        EXPECT_EQ(input.IsKeyPressed(platform::key::kSpace), e.spacePressed);
        EXPECT_EQ(input.IsKeyDown(platform::key::kUp), e.upDown);
        EXPECT_EQ(input.IsMouseButtonDown(0), e.buttonDown);
        EXPECT_EQ(input.IsMouseButtonPressed(0), e.buttonPressed);
        EXPECT_EQ(input.mouseX, e.mouseX);
        EXPECT_EQ(input.mouseY, e.mouseY);
        bool quit = false;
        // Every pending event is drained, so the quit shows on exactly the frame it is scheduled
        // for, frame 5.
        platform::WindowEvent event;
        while (window->pollEvent(&event)) quit = quit || event.type == platform::EventType::Quit;
        EXPECT_EQ(quit, e.quit);
    }
    // Six updates leave the source at frame 6.
    EXPECT_EQ(source.frame(), 6);
}

}  // namespace
