// The tools' picture helpers: image files keep every byte, composition keeps straight alpha,
// and shapes use screen directions (y down, angles counter-clockwise).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tools/common/canvas.h"
#include "tools/common/image_io.h"
#include "tools/common/shapes.h"

using tools::Canvas;
using tools::Rgba;

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

Canvas noisy(int w, int h) {
    Canvas c(w, h);
    uint32_t s = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            // Runs of equal pixels too, so that run-length encoding is exercised.
            Rgba p{static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16),
                   static_cast<uint8_t>(s >> 8), static_cast<uint8_t>((s >> 4) % 3 == 0 ? 0 : s)};
            if (x % 7 < 3) p = Rgba{10, 20, 30, 0};
            c.at(x, y) = p;
        }
    }
    return c;
}

TEST(ImageFiles, TgaAndPngKeepEveryChannelOfEveryPixel) {
    const Canvas original = noisy(37, 23);
    for (const std::string& bytes : {tools::encodeTga(original), tools::encodePng(original)}) {
        Canvas back;
        std::string error;
        ASSERT_TRUE(tools::decodeImage(bytes, &back, &error)) << error;
        ASSERT_EQ(back.width(), 37);
        ASSERT_EQ(back.height(), 23);
        for (int y = 0; y < 23; ++y) {
            for (int x = 0; x < 37; ++x)
                ASSERT_EQ(back.at(x, y), original.at(x, y)) << x << ", " << y;
        }
        tools::ImageFileInfo info;
        ASSERT_TRUE(tools::probeImage(bytes, &info, &error));
        EXPECT_EQ(info.channels, 4);
    }
}

TEST(ImageFiles, DecodingRefusesWhatIsNoImage) {
    Canvas c;
    std::string error;
    EXPECT_FALSE(tools::decodeImage("plain text, not a picture", &c, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(tools::decodeImage("", &c, &error));
}

TEST(CanvasComposition, StraightAlphaKeepsColoursOverTransparency) {
    Canvas c(2, 1);
    c.blend(0, 0, Rgba{200, 40, 10, 255}, 0.5f);  // half coverage over nothing
    EXPECT_EQ(c.at(0, 0), (Rgba{200, 40, 10, 128}));
    c.at(1, 0) = Rgba{0, 0, 255, 255};
    c.blend(1, 0, Rgba{255, 0, 0, 128});
    EXPECT_NEAR(c.at(1, 0).r, 128, 1);
    EXPECT_NEAR(c.at(1, 0).b, 127, 1);
    EXPECT_EQ(c.at(1, 0).a, 255);
    c.blend(5, 5, Rgba{1, 2, 3, 255});  // outside: ignored
}

TEST(CanvasComposition, ShrinkingDoesNotDarkenEdgesWithTransparentColour) {
    Canvas c(2, 2);
    c.at(0, 0) = Rgba{255, 0, 0, 255};  // the others are transparent black
    Canvas small = c.resized(1, 1);
    EXPECT_EQ(small.at(0, 0).r, 255);
    EXPECT_NEAR(small.at(0, 0).a, 64, 1);
}

TEST(Shapes, SectorAndRotationUseScreenDirections) {
    const tools::Vec2 centre{50, 50};
    // 0 to 90 degrees: from the right, counter-clockwise, so up and to the right on screen.
    tools::Sdf fan = tools::sector(centre, 5, 40, 0.0f, kHalfPi);
    EXPECT_LT(fan({70, 30}), 0);  // up-right
    EXPECT_GT(fan({70, 70}), 0);  // down-right
    EXPECT_GT(fan({30, 30}), 0);  // up-left
    EXPECT_GT(fan({52, 48}), 0);  // inside the inner radius
    // A quarter turn counter-clockwise takes a dot on the right to the top.
    tools::Sdf dot = tools::rotate(tools::circle({80, 50}, 3), centre, kHalfPi);
    EXPECT_LT(dot({50, 20}), 0);
    EXPECT_GT(dot({80, 50}), 0);
    EXPECT_NEAR(tools::polar(centre, kHalfPi, 10).y, 40, 1e-4);
}

TEST(Shapes, PaintingCoversTheShapeWithItsStrokeAtTheEdge) {
    Canvas c(21, 21);
    tools::paint(c, tools::circle({10.5f, 10.5f}, 8), Rgba{200, 100, 50, 255}, Rgba{0, 0, 0, 255},
                 1.5f);
    EXPECT_EQ(c.at(0, 0).a, 0);
    EXPECT_EQ(c.at(10, 10).a, 255);
    EXPECT_GT(c.at(10, 10).r, 150);  // fill inside
    EXPECT_LT(c.at(10, 3).r, 60);    // stroke at the edge
}

}  // namespace
