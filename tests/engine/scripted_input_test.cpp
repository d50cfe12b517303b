// The input script's text format, the key names, and the SDL scancode table.

#include "platform/input/scripted_input.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/input/key_codes.h"
#include "platform/window/window.h"
#include "tests/support/test_support.h"

namespace {

using platform::ScriptEvent;
using Kind = platform::ScriptEvent::Kind;

// Errors name 'demo.input'; a failed parse fails the test, yet the events vector is still
// returned.
std::vector<ScriptEvent> parse(const std::string& text) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(platform::parseInputScript(text, "demo.input", &events, &error)) << error;
    return events;
}

TEST(InputScript, ParsesEveryKindOfLine) {
    const auto events = parse(
        "# comment line\n"
        "\n"
        "0    mouse 320 240\n"
        "120  key down RIGHT   # trailing comment\n"
        "180  key up right\r\n"
        "190\tkey down 57\n"
        "200 key down 1\n"
        "201 key down 01\n"
        "202 key down f12\n"
        "540  button down 0\n"
        "560  button up 3\n"
        "600 mouse -5 1000000\n"
        "700 quit");
    struct Want {
        int64_t frame;
        Kind kind;
        int32_t a, b;
        int line;
    };
    const Want want[] = {
        {0, Kind::Mouse, 320, 240, 3},
        {120, Kind::KeyDown, platform::key::kRight, 0, 4},
        {180, Kind::KeyUp, platform::key::kRight, 0, 5},
        {190, Kind::KeyDown, 57, 0, 6},
        {200, Kind::KeyDown, 0x02, 0, 7},  // a single digit names the digit's key
        {201, Kind::KeyDown, 1, 0, 8},     // more digits are a key code
        {202, Kind::KeyDown, platform::key::kF12, 0, 9},
        {540, Kind::ButtonDown, 0, 0, 10},
        {560, Kind::ButtonUp, 3, 0, 11},
        {600, Kind::Mouse, -5, 1000000, 12},
        {700, Kind::Quit, 0, 0, 13},
    };
    ASSERT_EQ(events.size(), std::size(want));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].frame, want[i].frame);
        EXPECT_EQ(events[i].kind, want[i].kind);
        EXPECT_EQ(events[i].a, want[i].a);
        EXPECT_EQ(events[i].b, want[i].b);
        EXPECT_EQ(events[i].line, want[i].line);
    }
}

TEST(InputScript, SortsByFrameKeepingTheFileOrderWithinAFrame) {
    // Frame 2 comes before frame 5; within each frame the file's order holds, so quit precedes
    // mouse and key down precedes key up.
    const auto events = parse("5 key down A\n2 quit\n5 key up A\n2 mouse 1 2\n");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, Kind::Quit);
    EXPECT_EQ(events[1].kind, Kind::Mouse);
    EXPECT_EQ(events[2].kind, Kind::KeyDown);
    EXPECT_EQ(events[3].kind, Kind::KeyUp);
}

TEST(InputScript, BadLinesNameTheFileAndTheLine) {
    struct BadCase {
        std::string text;
        std::string error;
    };
    const BadCase cases[] = {
        {"x key down SPACE", "demo.input:1: 'x' is not a frame number (0 or more)"},
        {"-1 quit", "demo.input:1: '-1' is not a frame number (0 or more)"},
        {"# ok\n\n0 quit\n7 key down SPAC", "demo.input:4: unknown key 'SPAC'"},
        {"5 key down 256", "demo.input:1: unknown key '256'"},
        {"5 key down F13", "demo.input:1: unknown key 'F13'"},
        {"5 key sideways A", "demo.input:1: 'sideways' is neither 'down' nor 'up'"},
        {"5 key down", "demo.input:1: 'key' takes 'down' or 'up' and a key"},
        {"5 button down 4", "demo.input:1: mouse button '4' is not 0, 1, 2 or 3"},
        {"5 button down left", "demo.input:1: mouse button 'left' is not 0, 1, 2 or 3"},
        {"5 mouse 1", "demo.input:1: 'mouse' takes two numbers: <x> <y>"},
        {"5 mouse 1 2.5",
         "demo.input:1: 'mouse' takes two whole numbers from -1000000 to 1000000: <x> <y>"},
        {"5 mouse 1 99999999999",
         "demo.input:1: 'mouse' takes two whole numbers from -1000000 to 1000000: <x> <y>"},
        {"5 jump", "demo.input:1: unknown event 'jump' (key, mouse, button, quit, dt or seed)"},
        {"5 dt", "demo.input:1: 'dt' takes the frame's duration in seconds, from 0 to 3600"},
        {"5 dt -0.5", "demo.input:1: 'dt' takes the frame's duration in seconds, from 0 to 3600"},
        {"5 dt 3601", "demo.input:1: 'dt' takes the frame's duration in seconds, from 0 to 3600"},
        {"5 dt nan", "demo.input:1: 'dt' takes the frame's duration in seconds, from 0 to 3600"},
        {"5 dt inf", "demo.input:1: 'dt' takes the frame's duration in seconds, from 0 to 3600"},
        {"5 dt 1e-60", "demo.input:1: 'dt' takes the frame's duration in seconds, from 0 to 3600"},
        {"5 dt 0.1s", "demo.input:1: 'dt' takes the frame's duration in seconds, from 0 to 3600"},
        {"5 dt 0.1 0.2",
         "demo.input:1: 'dt' takes the frame's duration in seconds, from 0 to 3600"},
        {"0 seed -1", "demo.input:1: 'seed' takes a whole number of 0 or more"},
        {"0 seed 1.5", "demo.input:1: 'seed' takes a whole number of 0 or more"},
        {"0 seed", "demo.input:1: 'seed' takes a whole number of 0 or more"},
        {"0 mouse 1 2\n3 seed 7", "demo.input:2: 'seed' belongs to frame 0"},
        {"5 quit now", "demo.input:1: 'quit' takes nothing after it"},
        {"5", "demo.input:1: an event is missing after the frame number"},
        {"99999999999999999999999 quit",
         "demo.input:1: '99999999999999999999999' is not a frame number (0 or more)"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(platform::parseInputScript(c.text, "demo.input", &events, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(InputScript, LoadNamesTheFileWhenItCannotBeReadOrParsed) {
    testing_support::TempDir dir;
    std::string error;
    const std::string missing = (dir / "missing.input").string();
    // A missing file gives null and an error naming the path.
    EXPECT_EQ(platform::ScriptedInputSource::load(missing, nullptr, &error), nullptr);
    EXPECT_EQ(error, missing + ": cannot read the input script");

    const std::string bad = (dir / "bad.input").string();
    testing_support::writeFile(bad, "0 key down SPACE\n10 key dwn SPACE\n");
    EXPECT_EQ(platform::ScriptedInputSource::load(bad, nullptr, &error), nullptr);
    // Parse errors come back with the file's path in place of the name.
    EXPECT_EQ(error, bad + ":2: 'dwn' is neither 'down' nor 'up'");

    const std::string good = (dir / "good.input").string();
    testing_support::writeFile(good, "0 key down SPACE\n");
    auto source = platform::ScriptedInputSource::load(good, nullptr, &error);
    ASSERT_NE(source, nullptr);
    // The first sample applies frame 0's events, so Space reads as held.
    source->beginSample();
    uint8_t keys[256] = {};
    source->readKeyboard(keys);
    EXPECT_EQ(keys[platform::key::kSpace], platform::kHeld);
}

TEST(InputScript, MouseMotionIsTheDifferenceBetweenSamples) {
    platform::ScriptedInputSource source(parse("0 mouse 10 20\n2 mouse 4 25\n"), nullptr);
    platform::MouseSample sample;
    // Motion is measured from (0, 0) before the first sample: (10, 20), then (0, 0) on frame 1
    // with no event, then 4 - 10 = -6 and 25 - 20 = 5.
    const int want[][2] = {{10, 20}, {0, 0}, {-6, 5}};
    for (const auto& w : want) {
        source.beginSample();
        source.readMouse(&sample);
        EXPECT_EQ(sample.dx, w[0]);
        EXPECT_EQ(sample.dy, w[1]);
    }
}

TEST(InputScript, TheCursorIsGivenInWindowPixelsAndMappedThroughTheWindowsBars) {
    // A simulated 1000x1000 window: the 640x480 picture is 1000x750 at (0, 125).
    platform::WindowOptions options;
    options.windowWidth = 1000;
    options.windowHeight = 1000;
    // The picture scales by 1000 / 640 = 1.5625, so window x maps to x / 1.5625 and window y to (y
    // - 125) / 1.5625.
    auto window = platform::Window::createHeadless(options);
    platform::ScriptedInputSource source(parse("0 mouse 500 500\n1 mouse 999 50\n"), window.get());
    int32_t x = 0, y = 0;
    source.beginSample();
    ASSERT_TRUE(source.cursorPosition(&x, &y));
    // (500, 500) maps to 500 / 1.5625 = 320 and (500 - 125) / 1.5625 = 240.
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    source.beginSample();
    ASSERT_TRUE(source.cursorPosition(&x, &y));
    // 999 / 1.5625 = 639.36 gives 639; y = (50 - 125) / 1.5625 = -48.
    EXPECT_EQ(x, 639);
    EXPECT_LT(y, 0);  // above the picture, on the bar

    // Without a window the script's numbers are the client pixels themselves.
    platform::ScriptedInputSource plain(parse("0 mouse 500 500\n"), nullptr);
    plain.beginSample();
    ASSERT_TRUE(plain.cursorPosition(&x, &y));
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 500);
}

TEST(InputScript, FrameTimesReadBackExactlyAndSeedsAreFound) {
    const float times[] = {0.0f,
                           1.0f / 60.0f,
                           1e-6f,
                           0.00107278896f,
                           0.1f,
                           3600.0f,
                           std::nextafter(1.0f / 30.0f, 1.0f)};
    // 4294967296 is 2 to the 32nd power, so the seed must be read wider than 32 bits.
    std::string text = "0 seed 4294967296\n";
    for (size_t i = 0; i < std::size(times); ++i) {
        char line[64];
        // Nine significant digits are enough to write any float so that it reads back to the same
        // value.
        std::snprintf(line, sizeof line, "%zu dt %.9g\n", i, static_cast<double>(times[i]));
        text += line;
    }
    const auto events = parse(text);
    ASSERT_EQ(events.size(), std::size(times) + 1);
    EXPECT_EQ(events[0].kind, Kind::Seed);
    EXPECT_EQ(platform::scriptSeed(events), 4294967296);
    for (size_t i = 0; i < std::size(times); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i + 1].kind, Kind::FrameTime);
        // Comparing bit patterns makes the check exact.
        EXPECT_EQ(std::bit_cast<uint32_t>(events[i + 1].seconds),
                  std::bit_cast<uint32_t>(times[i]));
    }
    // With no seed line, scriptSeed gives -1.
    EXPECT_EQ(platform::scriptSeed(parse("0 quit\n")), -1);
}

TEST(InputScript, AFrameTimeHoldsForItsFrameOnly) {
    platform::ScriptedInputSource source(parse("1 dt 0.25\n1 dt 0.5\n3 dt 0\n"), nullptr);
    const struct {
        bool set;
        float seconds;
    } want[] = {{false, 0.0f}, {true, 0.5f}, {false, 0.0f}, {true, 0.0f}, {false, 0.0f}};
    for (size_t frame = 0; frame < std::size(want); ++frame) {
        SCOPED_TRACE(frame);
        source.beginSample();
        float seconds = -1.0f;
        EXPECT_EQ(source.frameTime(&seconds), want[frame].set);
        EXPECT_EQ(seconds, want[frame].set ? want[frame].seconds : -1.0f);
    }
}

TEST(KeyNames, NamesOfTheScriptFormat) {
    struct NameCase {
        const char* name;
        int code;
    };
    // Names ignore case; one digit names that digit's key ('1' is 0x02, '0' is 0x0B); F1 to F10
    // run 0x3B to 0x44, but F11 and F12 are 0x57 and 0x58; longer digit strings are decimal codes
    // up to 255, with leading zeros allowed; -1 marks anything else, hex and 'ESC' included.
    const NameCase cases[] = {
        {"ESCAPE", 1}, {"RETURN", 28}, {"SPACE", 57}, {"LEFT", 203}, {"RIGHT", 205}, {"UP", 200},
        {"DOWN", 208}, {"A", 0x1E},    {"z", 0x2C},   {"Q", 0x10},   {"M", 0x32},    {"0", 0x0B},
        {"1", 0x02},   {"9", 0x0A},    {"F1", 0x3B},  {"F10", 0x44}, {"F11", 0x57},  {"f12", 0x58},
        {"255", 255},  {"000", 0},     {"F0", -1},    {"F01", -1},   {"F13", -1},    {"AB", -1},
        {"", -1},      {"-1", -1},     {"256", -1},   {"0x1C", -1},  {"ESC", -1},
    };
    for (const NameCase& c : cases) EXPECT_EQ(platform::keyCodeFromName(c.name), c.code) << c.name;
}

// Scancodes are USB usage ids (A = 4, ..., Return = 40, Escape = 41, Space = 44, F1 = 58,
// Right = 79, Left = 80, Down = 81, Up = 82, keypad Enter = 88, left Control = 224, ...).
TEST(KeyCodeTable, TranslatesTheWholeKeyboard) {
    struct ScanCase {
        int scancode;
        int code;
    };
    const ScanCase cases[] = {
        {4, 0x1E},    // A
        {29, 0x2C},   // Z
        {30, 0x02},   // 1
        {39, 0x0B},   // 0
        {40, 28},     // Return
        {41, 1},      // Escape
        {42, 0x0E},   // Backspace
        {43, 0x0F},   // Tab
        {44, 57},     // Space
        {58, 0x3B},   // F1
        {67, 0x44},   // F10
        {68, 0x57},   // F11
        {69, 0x58},   // F12
        {79, 205},    // Right
        {80, 203},    // Left
        {81, 208},    // Down
        {82, 200},    // Up
        {74, 0xC7},   // Home
        {77, 0xCF},   // End
        {73, 0xD2},   // Insert
        {76, 0xD3},   // Delete
        {75, 0xC9},   // Page Up
        {78, 0xD1},   // Page Down
        {83, 0x45},   // Num Lock
        {84, 0xB5},   // keypad /
        {85, 0x37},   // keypad *
        {86, 0x4A},   // keypad -
        {87, 0x4E},   // keypad +
        {88, 0x9C},   // keypad Enter
        {89, 0x4F},   // keypad 1
        {98, 0x52},   // keypad 0
        {99, 0x53},   // keypad .
        {224, 0x1D},  // left Control
        {225, 0x2A},  // left Shift
        {226, 0x38},  // left Alt
        {227, 0xDB},  // left GUI
        {228, 0x9D},  // right Control
        {229, 0x36},  // right Shift
        {230, 0xB8},  // right Alt
        {57, 0x3A},   // Caps Lock
        {0, 0},       // unknown
        {-1, 0},      // out of range
        {100000, 0},  // out of range
    };
    // Unknown and out-of-range scancodes translate to 0.
    for (const ScanCase& c : cases)
        EXPECT_EQ(platform::keyCodeFromScancode(c.scancode), c.code) << "scancode " << c.scancode;

    // Every letter and digit key has its own code, and the table covers a full keyboard.
    std::set<int> codes;
    // 0 means no key, so it is left out of the set of codes.
    for (int sc = 0; sc < 512; ++sc)
        if (int code = platform::keyCodeFromScancode(sc)) codes.insert(code);
    EXPECT_GE(codes.size(), 100u);
    std::set<int> letters;
    // Scancodes 4 to 39 are the 26 letters and the 10 digits, which must give 36 different codes.
    for (int sc = 4; sc <= 39; ++sc) letters.insert(platform::keyCodeFromScancode(sc));
    EXPECT_EQ(letters.size(), 36u);
}

}  // namespace
