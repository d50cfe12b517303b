// The picture's place in a window of any size and the pointer's way back through the bars.

#include <gtest/gtest.h>

#include <set>

#include "platform/window/letterbox.h"
#include "platform/window/window.h"

using platform::PictureRect;
using platform::ScaleMode;

namespace {

// The frame is 4:3, and every expected rectangle below keeps that aspect.
constexpr uint32_t kFrameW = 640, kFrameH = 480;

// The scale is the smaller of window/frame per axis. At 1920x1080 that is min(3, 2.25) = 2.25,
// giving 1440x1080 at x = 240; integer mode floors the scale to 2, giving 1280x960 at (320, 60).
// Sizes and offsets round down: 1000x500 gives a width of 666.67, which becomes 666, and x = 334 /
// 2 = 167, while 300x400 gives y = 175 / 2 = 87.
TEST(Letterbox, PictureKeepsItsAspectCentredAndIntegerModeUsesWholeMultiples) {
    struct Case {
        int32_t w, h;
        ScaleMode mode;
        PictureRect expected;
    };
    const Case cases[] = {
        {640, 480, ScaleMode::Linear, {0, 0, 640, 480}},
        {640, 480, ScaleMode::Integer, {0, 0, 640, 480}},
        {1280, 960, ScaleMode::Nearest, {0, 0, 1280, 960}},
        {1280, 960, ScaleMode::Integer, {0, 0, 1280, 960}},
        // Wider than 4:3: bars left and right.
        {1920, 1080, ScaleMode::Linear, {240, 0, 1440, 1080}},
        {1920, 1080, ScaleMode::Nearest, {240, 0, 1440, 1080}},
        {1920, 1080, ScaleMode::Integer, {320, 60, 1280, 960}},
        {1000, 500, ScaleMode::Linear, {167, 0, 666, 500}},
        // Taller than 4:3: bars above and below.
        {640, 800, ScaleMode::Linear, {0, 160, 640, 480}},
        {700, 1000, ScaleMode::Nearest, {0, 237, 700, 525}},
        // Not quite twice the size: integer mode stays at one.
        {1279, 959, ScaleMode::Linear, {0, 0, 1278, 959}},
        {1279, 959, ScaleMode::Integer, {319, 239, 640, 480}},
        {800, 600, ScaleMode::Integer, {80, 60, 640, 480}},
        // Smaller than the frame: no whole multiple fits, so the picture shrinks to fit.
        {320, 240, ScaleMode::Integer, {0, 0, 320, 240}},
        {300, 400, ScaleMode::Integer, {0, 87, 300, 225}},
        // No window area: no picture.
        {0, 480, ScaleMode::Linear, {0, 0, 0, 0}},
        {640, -1, ScaleMode::Integer, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " mode " << static_cast<int>(c.mode));
        const PictureRect r = platform::pictureRect(c.w, c.h, kFrameW, kFrameH, c.mode);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

TEST(Letterbox, WindowPointsMapToTheFramePixelUnderThemAndBarsLieOutside) {
    struct Case {
        PictureRect picture;
        int32_t wx, wy, x, y;
    };
    // In the wide picture, window x 0 gives (0 - 240) * 640 / 1440 = -106.67. That is floored to
    // -107, not truncated to -106, so bar points left of the picture always map below 0.
    const PictureRect wide{240, 0, 1440, 1080};     // 1920x1080, scale 2.25
    // At scale 2, window 321 gives 0.5, which floors to 0, and 319 gives -0.5, which floors to -1,
    // so both neighbours of the edge land on the correct side.
    const PictureRect integer{320, 60, 1280, 960};  // 1920x1080, scale 2
    const PictureRect tall{0, 160, 640, 480};       // 640x800, scale 1
    const Case cases[] = {
        {wide, 240, 0, 0, 0},
        {wide, 239, 0, -1, 0},
        {wide, 960, 540, 320, 240},
        {wide, 1679, 1079, 639, 479},
        {wide, 1680, 540, 640, 240},
        {wide, 0, 0, -107, 0},
        {integer, 320, 60, 0, 0},
        {integer, 321, 61, 0, 0},
        {integer, 322, 62, 1, 1},
        {integer, 319, 59, -1, -1},
        {integer, 1599, 1019, 639, 479},
        {integer, 1600, 1020, 640, 480},
        {tall, 10, 160, 10, 0},
        {tall, 10, 159, 10, -1},
        {tall, 10, 640, 10, 480},
        // An empty picture maps nothing: the point comes back as it is.
        {PictureRect{}, -5, 7, -5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window point " << c.wx << "," << c.wy);
        int32_t x = 0, y = 0;
        platform::windowToFrame(c.wx, c.wy, c.picture, kFrameW, kFrameH, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(Letterbox, EveryFramePixelIsReachedAndEveryPicturePointLandsInTheFrame) {
    for (const int32_t width : {640, 701, 1000, 1366, 1920, 2560}) {
        for (const ScaleMode mode : {ScaleMode::Linear, ScaleMode::Integer}) {
            SCOPED_TRACE(testing::Message() << width << " mode " << static_cast<int>(mode));
            // A height of 2000 leaves the width as the limit, so the picture is as wide as the
            // window and has bars above and below.
            const PictureRect r = platform::pictureRect(width, 2000, kFrameW, kFrameH, mode);
            std::set<int32_t> columns;
            int32_t previous = -1;
            for (int32_t wx = r.x; wx < r.x + r.width; ++wx) {
                int32_t x = 0, y = 0;
                platform::windowToFrame(wx, r.y, r, kFrameW, kFrameH, &x, &y);
                // The mapping must be monotonic and stay below 640 while covering all 640 columns.
                // No frame column may be skipped, even at the fractional scales of 701 or 1366.
                ASSERT_GE(x, previous) << wx;  // never backwards
                ASSERT_LT(x, static_cast<int32_t>(kFrameW)) << wx;
                // The picture's top row is frame row 0 in every mode.
                ASSERT_EQ(y, 0);
                columns.insert(x);
                previous = x;
            }
            EXPECT_EQ(columns.size(), kFrameW);
        }
    }
}

// Names match only in lower case. A different case or an empty name yields no mode.
TEST(Letterbox, ScaleModesAreNamed) {
    EXPECT_EQ(platform::scaleModeNamed("linear"), ScaleMode::Linear);
    EXPECT_EQ(platform::scaleModeNamed("nearest"), ScaleMode::Nearest);
    EXPECT_EQ(platform::scaleModeNamed("integer"), ScaleMode::Integer);
    EXPECT_FALSE(platform::scaleModeNamed("Linear").has_value());
    EXPECT_FALSE(platform::scaleModeNamed("").has_value());
}

TEST(Letterbox, AHeadlessWindowWithASimulatedSizeMapsItsPointerThroughTheBars) {
    platform::WindowOptions options;
    options.windowWidth = 1280;
    options.windowHeight = 720;
    options.scaling = ScaleMode::Linear;
    auto window = platform::Window::createHeadless(options);
    // At 1280x720 the scale is min(2, 1.5) = 1.5, so the picture is 960x720 with 160 pixels of bar
    // on each side.
    EXPECT_EQ(window->pictureInWindow(), (PictureRect{160, 0, 960, 720}));
    int32_t x = 0, y = 0;
    // Window (460, 150) is 300 and 150 pixels into the picture, and dividing by 1.5 gives frame
    // (200, 100).
    window->windowToClient(160 + 3 * 100, 3 * 50, &x, &y);  // scale 1.5
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);

    // Without a size of its own the window is as large as the client area: nothing moves.
    auto plain = platform::Window::createHeadless(platform::WindowOptions{});
    // Points outside the client area, negative or past its size, also come back unchanged rather
    // than being clamped.
    for (const auto& [wx, wy] : {std::pair{0, 0}, {639, 479}, {-40, 700}}) {
        plain->windowToClient(wx, wy, &x, &y);
        EXPECT_EQ(x, wx);
        EXPECT_EQ(y, wy);
    }
}

}  // namespace
