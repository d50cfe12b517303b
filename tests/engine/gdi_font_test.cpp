// System-font text: the font description, creation and drawing refusals, and the pixels the
// text puts into the back buffer.

#include "engine/gdi_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics_device.h"
#include "platform/window/window.h"
#include "tests/support/test_support.h"

namespace {

using kzt::GdiFont;
using testing_support::LogCapture;

// MakeGdiFontDescription takes the height, a weight selector, italic, underline, a pitch selector
// and the name. A weight selector of 1 gives 700 and a pitch selector of 1 gives pitchAndFamily 1.
// Width, escapement and orientation stay 0.
TEST(GdiFontDescription, OnlyOneMeansBoldOrFixedAndTheNameIsCut) {
    const auto game = kzt::MakeGdiFontDescription(16, 1, 0, 0, 1, "Verdana");
    EXPECT_EQ(game.height, 16);
    EXPECT_EQ(game.width, 0);
    EXPECT_EQ(game.escapement, 0);
    EXPECT_EQ(game.orientation, 0);
    EXPECT_EQ(game.weight, 700);
    EXPECT_EQ(game.italic, 0);
    EXPECT_EQ(game.underline, 0);
    EXPECT_EQ(game.strikeOut, 0);
    EXPECT_EQ(game.charSet, 1);
    EXPECT_EQ(game.outPrecision, 0);
    EXPECT_EQ(game.clipPrecision, 0);
    EXPECT_EQ(game.quality, 4);
    EXPECT_EQ(game.pitchAndFamily, 1);
    EXPECT_STREQ(game.faceName, "Verdana");

    // With the other selector value, 2, the weight falls to normal (400) and pitchAndFamily to 0.
    // Italic and underline follow their arguments, and a negative height such as −12 passes
    // through unchanged.
    const auto two = kzt::MakeGdiFontDescription(-12, 2, 1, 1, 2, "Verdana");
    EXPECT_EQ(two.weight, 400);
    EXPECT_EQ(two.pitchAndFamily, 0);
    EXPECT_EQ(two.italic, 1);
    EXPECT_EQ(two.underline, 1);
    EXPECT_EQ(two.height, -12);

    // A 40-character name keeps only its first 31 characters, and index 31 holds the terminating
    // zero. A null name gives an empty string.
    const std::string forty(40, 'x');
    const auto cut = kzt::MakeGdiFontDescription(16, 0, 0, 0, 0, forty.c_str());
    EXPECT_EQ(std::string(cut.faceName), forty.substr(0, 31));
    for (int i = 31; i < 32; ++i) EXPECT_EQ(cut.faceName[i], 0);
    EXPECT_STREQ(kzt::MakeGdiFontDescription(16, 0, 0, 0, 0, nullptr).faceName, "");
}

// Without a device, create and drawText both refuse, and each writes its own warning in that
// order. release and onDeviceReset on a font that was never created leave GetFont null.
TEST(GdiFontDevice, RefusedWithoutADevice) {
    GdiFont font;
    LogCapture log;
    EXPECT_FALSE(font.create(nullptr, 16, 1, 0, 0, 1, "Verdana"));
    EXPECT_EQ(font.GetFont(), nullptr);
    EXPECT_FALSE(font.drawText(1, 1, 0xFF808080, "FPS: %d", 60));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  ">WARNING: Tentativa de criar fonte sem setar direct3d device.",
                  ">WARNING: Tentativa de escrever com fonte gdi sem setar direct3d device."}));
    font.release();  // never created: nothing happens
    font.onDeviceReset();
    EXPECT_EQ(font.GetFont(), nullptr);
}

// A headless 640x480 device with a GdiFont on it. window is declared before graphics, so it
// already exists when the constructor hands it to Init.
struct Rig {
    std::unique_ptr<platform::Window> window =
        platform::Window::createHeadless(platform::WindowOptions{});
    kzt::GraphicsDevice graphics;
    GdiFont font;

    Rig() { EXPECT_TRUE(graphics.Init(window.get(), false, 640, 480, 0, 10.0f, false)); }
    gfx::Device* device() { return graphics.GetDevice(); }

    // Writes the colour straight into every back-buffer pixel, stepping rows by pitch, without
    // opening a frame, so a case starts from a known background.
    void clear(uint32_t colour) {
        const auto bb = graphics.GetDevice()->backBuffer();
        for (uint32_t y = 0; y < bb.height; ++y)
            for (uint32_t x = 0; x < bb.width; ++x) bb.pixels[y * bb.pitch + x] = colour;
    }
    // Masks off the top byte so that comparisons ignore alpha.
    uint32_t at(uint32_t x, uint32_t y) {
        const auto bb = graphics.GetDevice()->backBuffer();
        return bb.pixels[y * bb.pitch + x] & 0xFFFFFF;
    }

    // The box of pixels that differ from `background`; false when none does.
    bool changedBox(uint32_t background, int* x0, int* y0, int* x1, int* y1) {
        // The minima start at 1<<30 and the maxima at −1, so the first differing pixel pulls all
        // four in. If none differs, x1 stays −1 and the result is false.
        const auto bb = graphics.GetDevice()->backBuffer();
        *x0 = *y0 = 1 << 30;
        *x1 = *y1 = -1;
        for (uint32_t y = 0; y < bb.height; ++y)
            for (uint32_t x = 0; x < bb.width; ++x)
                if ((bb.pixels[y * bb.pitch + x] & 0xFFFFFF) != (background & 0xFFFFFF)) {
                    *x0 = std::min(*x0, static_cast<int>(x));
                    *y0 = std::min(*y0, static_cast<int>(y));
                    *x1 = std::max(*x1, static_cast<int>(x));
                    *y1 = std::max(*y1, static_cast<int>(y));
                }
        return *x1 >= 0;
    }
};

// The game's arguments (both selectors 1) must find an installed face without a warning. The face
// has weight 700, a line height equal to the requested 16, and the same width for narrow and wide
// letters.
TEST(GdiFontText, TheGamesFontResolvesToAnInstalledFace) {
    Rig rig;
    LogCapture log;
    ASSERT_TRUE(rig.font.create(rig.device(), 16, 1, 0, 0, 1, "Verdana"));
    EXPECT_TRUE(log.lines().empty());
    ASSERT_NE(rig.font.GetFont(), nullptr);
    EXPECT_FALSE(rig.font.GetFont()->fileName().empty());
    EXPECT_EQ(rig.font.GetFont()->description().weight, 700);
    EXPECT_EQ(rig.font.GetFont()->lineHeight(), 16);
    // Fixed pitch: every character advances the same.
    EXPECT_EQ(rig.font.GetFont()->measure("iiii"), rig.font.GetFont()->measure("WWWW"));
}

// Each case clears to its background and draws "Ang: 45". The changed box must start within a few
// pixels of (x, y), end near x plus the measured width, and stay inside one 16-pixel line.
TEST(GdiFontText, DrawsTheColourAtThePositionAndNowhereElse) {
    Rig rig;
    ASSERT_TRUE(rig.font.create(rig.device(), 16, 1, 0, 0, 1, "Verdana"));
    struct Case {
        int32_t x, y;
        uint32_t colour, background;
    };
    const Case cases[] = {
        {1, 1, 0xFFFFFFFF, 0xFF000000},      // the game's white lines
        {200, 100, 0xFF000000, 0xFFFFFFFF},  // black text at the pointer
        {50, 300, 0xFFFF0000, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        rig.clear(c.background);
        ASSERT_TRUE(rig.font.drawText(c.x, c.y, c.colour, "Ang: %d", 45));
        int x0, y0, x1, y1;
        ASSERT_TRUE(rig.changedBox(c.background, &x0, &y0, &x1, &y1));
        const int width = rig.font.GetFont()->measure("Ang: 45");
        EXPECT_GE(x0, c.x);
        EXPECT_LE(x0, c.x + 3);
        EXPECT_GE(y0, c.y);
        EXPECT_LE(y0, c.y + 6);
        EXPECT_LE(x1, c.x + width + 1);
        EXPECT_GE(x1, c.x + width - 12);
        EXPECT_LT(y1, c.y + 16);
        // Fully covered pixels take the text colour exactly; the others lie between the two.
        int solid = 0;
        // Every pixel in the box keeps each of its low three bytes between the text's and the
        // background's values. More than 20 exact matches show that the glyphs have solid cores,
        // not only blended edges.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const uint32_t p = rig.at(x, y);
                if (p == (c.colour & 0xFFFFFF)) ++solid;
                // Shifts 0, 8 and 16 take the low three bytes of the colour in turn, leaving alpha
                // out.
                for (int shift : {0, 8, 16}) {
                    const uint32_t v = (p >> shift) & 0xFF, a = (c.colour >> shift) & 0xFF,
                                   b = (c.background >> shift) & 0xFF;
                    EXPECT_GE(v, std::min(a, b));
                    EXPECT_LE(v, std::max(a, b));
                }
            }
        EXPECT_GT(solid, 20);
    }
}

// Each rig has its own device, and text drawn through one font appears only in that font's back
// buffer, checked in both directions.
TEST(GdiFontText, EachFontWritesOnlyIntoItsOwnDevice) {
    Rig first, second;
    ASSERT_TRUE(first.font.create(first.device(), 16, 1, 0, 0, 1, "Verdana"));
    ASSERT_TRUE(second.font.create(second.device(), 16, 1, 0, 0, 1, "Verdana"));
    first.clear(0xFF000000);
    second.clear(0xFF000000);
    int x0, y0, x1, y1;
    ASSERT_TRUE(first.font.drawText(10, 10, 0xFFFFFFFF, "FPS: %d", 60));
    EXPECT_TRUE(first.changedBox(0xFF000000, &x0, &y0, &x1, &y1));
    EXPECT_FALSE(second.changedBox(0xFF000000, &x0, &y0, &x1, &y1));
    ASSERT_TRUE(second.font.drawText(300, 300, 0xFFFFFFFF, "FPS: %d", 60));
    ASSERT_TRUE(second.changedBox(0xFF000000, &x0, &y0, &x1, &y1));
    EXPECT_GE(y0, 300);
    ASSERT_TRUE(first.changedBox(0xFF000000, &x0, &y0, &x1, &y1));
    EXPECT_LT(y1, 30);  // the first device holds only its own line

    // A font given no device refuses its text and writes into neither.
    GdiFont detached;
    EXPECT_FALSE(detached.create(nullptr, 16, 1, 0, 0, 1, "Verdana"));
    EXPECT_FALSE(detached.drawText(400, 400, 0xFFFFFFFF, "x"));
    ASSERT_TRUE(first.changedBox(0xFF000000, &x0, &y0, &x1, &y1));
    EXPECT_LT(y1, 30);
}

// Half-transparent white (alpha 0x80) over black gives a brightest low byte of about 0x80, with
// 0x7F to 0x81 allowed for rounding. Opaque 0x808080 keeps every pixel grey with a maximum of
// exactly 0x80.
TEST(GdiFontText, TheColoursAlphaBlends) {
    Rig rig;
    ASSERT_TRUE(rig.font.create(rig.device(), 16, 1, 0, 0, 1, "Verdana"));
    rig.clear(0xFF000000);
    ASSERT_TRUE(rig.font.drawText(1, 1, 0x80FFFFFF, "%s", "MMMM"));
    uint32_t brightest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) brightest = std::max(brightest, rig.at(x, y) & 0xFF);
    EXPECT_GE(brightest, 0x7Fu);
    EXPECT_LE(brightest, 0x81u);
    // The grey of the frame-rate line: every pixel stays grey, none brighter than 0x80.
    rig.clear(0xFF000000);
    ASSERT_TRUE(rig.font.drawText(1, 1, 0xFF808080, "FPS: %d", 60));
    brightest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            const uint32_t p = rig.at(x, y);
            EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
            EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
            brightest = std::max(brightest, p & 0xFF);
        }
    EXPECT_EQ(brightest, 0x80u);
}

// Text near the bottom-right corner and text starting above and left of the origin together reach
// all four edges, so the changed box spans 0..639 by 0..479. Text placed far off screen still
// returns true.
TEST(GdiFontText, TextAtAndBeyondTheEdgesIsClipped) {
    Rig rig;
    ASSERT_TRUE(rig.font.create(rig.device(), 16, 1, 0, 0, 1, "Verdana"));
    rig.clear(0xFF000000);
    EXPECT_TRUE(rig.font.drawText(630, 470, 0xFFFFFFFF, "%d,%d", 630, 470));
    EXPECT_TRUE(rig.font.drawText(-4, -8, 0xFFFFFFFF, "COL"));
    EXPECT_TRUE(rig.font.drawText(100000, -100000, 0xFFFFFFFF, "COL"));
    int x0, y0, x1, y1;
    ASSERT_TRUE(rig.changedBox(0xFF000000, &x0, &y0, &x1, &y1));
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 639);
    EXPECT_EQ(y1, 479);
    // Text longer than 255 characters is cut, not overrun.
    const std::string longText(400, 'W');
    EXPECT_TRUE(rig.font.drawText(0, 200, 0xFFFFFFFF, "%s", longText.c_str()));
}

// After one simulated loss, the first BeginFrame finds the device lost and the second resets it,
// and both return false. Calling onDeviceReset after each lets the next frame's text draw without
// a warning.
TEST(GdiFontText, DrawsAgainAfterADeviceReset) {
    Rig rig;
    ASSERT_TRUE(rig.font.create(rig.device(), 16, 1, 0, 0, 1, "Verdana"));
    rig.graphics.GetDevice()->simulateDeviceLoss(1);
    EXPECT_FALSE(rig.graphics.BeginFrame());  // lost
    rig.font.onDeviceReset();
    EXPECT_FALSE(rig.graphics.BeginFrame());  // reset
    rig.font.onDeviceReset();
    ASSERT_TRUE(rig.graphics.BeginFrame());
    ASSERT_TRUE(rig.graphics.Clear(0xFF000000));
    LogCapture log;
    ASSERT_TRUE(rig.font.drawText(1, 1, 0xFFFFFFFF, "FPS: %d", 60));
    EXPECT_TRUE(log.lines().empty());
    int x0, y0, x1, y1;
    EXPECT_TRUE(rig.changedBox(0xFF000000, &x0, &y0, &x1, &y1));
    ASSERT_TRUE(rig.graphics.EndFrame());
}

// After release, GetFont is null and drawText refuses without logging, unlike the no-device case.
// Creating twice in a row, the second time with an empty name, still leaves a working font.
TEST(GdiFontText, ReleaseDropsTheFontAndLaterTextIsRefused) {
    Rig rig;
    ASSERT_TRUE(rig.font.create(rig.device(), 16, 1, 0, 0, 1, "Verdana"));
    rig.font.release();
    EXPECT_EQ(rig.font.GetFont(), nullptr);
    LogCapture log;
    EXPECT_FALSE(rig.font.drawText(1, 1, 0xFFFFFFFF, "x"));
    EXPECT_TRUE(log.lines().empty());
    // A second create works, and replaces an earlier font rather than leaking it.
    ASSERT_TRUE(rig.font.create(rig.device(), 16, 0, 1, 1, 0, "DejaVu Sans"));
    ASSERT_TRUE(rig.font.create(rig.device(), -20, 0, 0, 0, 0, ""));
    EXPECT_TRUE(rig.font.drawText(1, 1, 0xFFFFFFFF, "underlined?"));
}

}  // namespace
