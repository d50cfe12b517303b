/*
 * Sets up a software graphics device that draws into a headless 640x480 presenter, and builds in
 * memory the package files that the game's loading tests read. Tests call beginFrame, draw, call
 * endFrame, and then read single back-buffer pixels with pixel. mapLayout draws 15 tiles of
 * 256x256 in five columns and three rows covering a 1280x768 map, a four-colour background, and a
 * byte mask with the same ground line as the tiles. writeMap and writeGfxPackage pass members to
 * tools::writePackage and fail the current test when it reports an error.
 */
#include "tests/game/device_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/math3d.h"
#include "tools/common/image_io.h"
#include "tools/common/package_writer.h"

namespace game_fixtures {

Device::Device() : presenter_(640, 480) {
    d3d_ = gfx::Ref<gfx::Direct3D>::adopt(gfx::direct3DCreate(220));
    gfx::PresentParameters pp{};
    pp.windowed = 1;
    pp.swapEffect = gfx::kSwapEffectDiscard;
    pp.backBufferCount = 1;
    // The presenter is the device's output target, and vertex processing runs in software.
    EXPECT_EQ(d3d_->createDevice(0, gfx::kDeviceTypeHal, &presenter_,
                                 gfx::kCreateSoftwareVertexProcessing, &pp, device_.put()),
              gfx::kOk);
}

void Device::beginFrame(uint32_t colour) {
    device_->beginScene();
    device_->clear(0, nullptr, gfx::kClearTarget, colour, 1.0f, 0);
    const gfx::Matrix projection =
        gfx::matrixOrthoOffCenterLH(0.0f, 640.0f, 0.0f, 480.0f, 0.0f, 1.0f);
    const gfx::Matrix identity = gfx::matrixIdentity();
    device_->setTransform(gfx::TransformState::Projection, &projection);
    device_->setTransform(gfx::TransformState::View, &identity);
    // Lighting, depth testing and culling are off, so quads of either winding draw in call order.
    device_->setRenderState(gfx::rs::kLighting, 0);
    device_->setRenderState(gfx::rs::kZEnable, 0);
    device_->setRenderState(gfx::rs::kCullMode, gfx::kCullNone);
    device_->setRenderState(gfx::rs::kAlphaBlendEnable, 1);
    device_->setRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
    // The blend gives src*a + dst*(1-a); a texel with alpha 128 leaves about half of the colour
    // already in the buffer.
    device_->setRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    device_->setTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopModulate);
    // Point filtering keeps each texel's colour unmixed with its neighbours, so tests can compare
    // exact pixels.
    device_->setTextureStageState(0, gfx::tss::kMagFilter, gfx::kTexfPoint);
    device_->setTextureStageState(0, gfx::tss::kMinFilter, gfx::kTexfPoint);
}

void Device::endFrame() {
    device_->endScene();
}

uint32_t Device::pixel(int32_t x, int32_t y) {
    const auto bb = device_->backBuffer();
    // pitch is used as a count of pixels per row, not bytes.
    return bb.pixels[static_cast<size_t>(y) * bb.pitch + static_cast<size_t>(x)];
}

bool sameColour(uint32_t a, uint32_t b, int tolerance) {
    // Only the three low bytes are compared (blue, green, red); the top byte is ignored. For
    // example, 0xFF108000 and 0x00188000 differ by 8 in red and match at the default tolerance.
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 255);
        const int cb = static_cast<int>((b >> shift) & 255);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

uint32_t toArgb(tools::Rgba c) {
    // Alpha is forced to 0xFF; c.a is ignored.
    return 0xFF000000u | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

tools::Rgba tileColour(int tile) {
    // Channels of 0, 0x84 and 0xFF survive five-bit storage; 15 of the 27 mixes.
    static const uint8_t kLevels[] = {0x00, 0x84, 0xFF};
    // Codes 1..15 give each tile a distinct colour, never black. For example, tile 4 has code 5,
    // giving r=0xFF, g=0x84 and b=0.
    const int code = tile + 1;
    return tools::Rgba{kLevels[code % 3], kLevels[(code / 3) % 3], kLevels[(code / 9) % 3], 255};
}

tools::Rgba backgroundQuadrant(int quadrant) {
    static const tools::Rgba kColours[] = {tools::rgb(0xFF0000), tools::rgb(0x00FF00),
                                           tools::rgb(0x0000FF), tools::rgb(0xFFFF00)};
    // quadrant must be 0..3, because nothing checks the index.
    return kColours[quadrant];
}

MapLayout mapLayout(int32_t groundFrom) {
    MapLayout layout;
    for (int t = 0; t < 15; ++t) {
        tools::Canvas tile(256, 256, tools::Rgba{0, 0, 0, 0});
        // t/5 is the tile's row, so tile 7 starts at map row 256.
        const int top = 256 * (t / 5);
        for (int y = 0; y < 256; ++y) {
            // Rows above groundFrom stay transparent. With groundFrom 600, a bottom-row tile (top
            // 512) skips its first 88 rows.
            if (top + y < groundFrom) continue;
            for (int x = 0; x < 256; ++x) tile.at(x, y) = tileColour(t);
        }
        char name[16];
        // Tiles are named 01.tga through 15.tga.
        std::snprintf(name, sizeof name, "%02d.tga", t + 1);
        layout.members[name] = tools::encodeTga(tile);
    }
    tools::Canvas background(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The bottom half adds 2 and the right half adds 1, so the bottom-right quadrant is
            // index 3.
            background.at(x, y) = backgroundQuadrant((y >= 32 ? 2 : 0) + (x >= 32 ? 1 : 0));
        }
    }
    layout.members["fundo.tga"] = tools::encodeTga(background);
    std::string mask(static_cast<size_t>(1280) * 768, '\x01');
    // The guard keeps begin()+offset inside the string. Rows from groundFrom down become 0
    // (solid).
    if (groundFrom < 768) {
        std::fill(mask.begin() + static_cast<std::ptrdiff_t>(groundFrom) * 1280, mask.end(), '\0');
    }
    layout.members["mask.raw"] = mask;
    return layout;
}

void writeMap(const std::filesystem::path& path, const MapLayout& layout) {
    std::vector<tools::PackageMember> members;
    // std::map iterates in name order, so members are written sorted by name.
    for (const auto& [name, bytes] : layout.members) members.push_back({name, bytes});
    std::string error;
    std::filesystem::create_directories(path.parent_path());
    // ASSERT_TRUE returns from this void function on failure and prints the writer's error.
    ASSERT_TRUE(tools::writePackage(path.string(), members, &error)) << error;
}

void writeGfxPackage(const std::filesystem::path& root, const std::string& omit) {
    std::vector<std::string> names;
    char name[32];
    for (int n = 1; n <= 8; ++n) {
        std::snprintf(name, sizeof name, "p%d.tga", n);
        names.push_back(name);
    }
    for (int n = 1; n <= 10; ++n) {
        std::snprintf(name, sizeof name, "mobile%02d.tga", n);
        names.push_back(name);
    }
    names.push_back("explosao.tga");
    std::vector<tools::PackageMember> members;
    for (const std::string& name : names) {
        // The default empty omit matches none of the 19 names, so every picture is written.
        if (name == omit) continue;
        members.push_back({name, tools::encodeTga(tools::Canvas(32, 32, tools::rgb(0xFFFFFF)))});
    }
    std::string error;
    std::filesystem::create_directories(root / "Data");
    ASSERT_TRUE(tools::writePackage((root / "Data" / "gfx.kpf").string(), members, &error))
        << error;
}

}  // namespace game_fixtures
