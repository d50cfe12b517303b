// A system without any usable font: the status text is refused and nothing else breaks.
// Its own executable, because fontconfig reads its configuration once per process.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gdi_font.h"
#include "engine/graphics_device.h"
#include "platform/window/window.h"
#include "tests/support/test_support.h"

namespace {

TEST(GdiFontWithoutFonts, CreationFailsAndTextIsRefused) {
    // A font configuration that lists no font directory at all.
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "fonts.conf",
                               "<?xml version=\"1.0\"?>\n<fontconfig>\n<cachedir>" +
                                   (dir / "cache").string() + "</cachedir>\n</fontconfig>\n");
    ASSERT_EQ(setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1), 0);

    auto window = platform::Window::createHeadless(platform::WindowOptions{});
    kzt::GraphicsDevice graphics;
    ASSERT_TRUE(graphics.Init(window.get(), false, 640, 480, 0, 10.0f, false));
    kzt::GdiFont font;
    testing_support::LogCapture log;
    EXPECT_FALSE(font.create(graphics.GetDevice(), 16, 1, 0, 0, 1, "Verdana"));
    EXPECT_EQ(font.GetFont(), nullptr);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{">WARNING: Não foi possivel criar fonte \"Verdana\"."});

    // The frame goes on: the text is refused quietly (creation has said why) and the picture
    // is untouched.
    testing_support::LogCapture frameLog;
    ASSERT_TRUE(graphics.BeginFrame());
    ASSERT_TRUE(graphics.Clear(0xFF000000));
    EXPECT_FALSE(font.drawText(1, 1, 0xFFFFFFFF, "FPS: %d", 60));
    const auto bb = graphics.GetDevice()->backBuffer();
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 100; ++x) EXPECT_EQ(bb.pixels[y * bb.pitch + x] & 0xFFFFFF, 0u);
    EXPECT_TRUE(graphics.EndFrame());
    EXPECT_TRUE(graphics.Flip());
    EXPECT_TRUE(frameLog.lines().empty());
    font.onDeviceReset();
}

}  // namespace
