// The bitmap font: glyph cells, advances from the glyph-size file (file and package) and
// their scaling, width measure, and text drawn through the software device: pen advances,
// the screen-range tests, centring and rotation.

#include "engine/bitmap_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "engine/package_file.h"
#include "tests/engine/draw2d_fixture.h"
#include "tests/support/test_support.h"
#include "tools/common/package_writer.h"

namespace {

using draw2d_test::makeTexture;
using draw2d_test::TestDevice;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::writeFile;

// Used only as a rotation angle: kPi / 2 turns the glyphs a quarter turn.
constexpr float kPi = std::numbers::pi_v<float>;

// Every cell of the test sheet is filled with a colour of its own.
uint32_t glyphColour(uint32_t code) {
    // The red byte is the code itself, so no two cells share a colour; code 65 gives 0xFF41BE40,
    // with green 255 - 65 = 190 and a fixed blue of 0x40.
    return 0xFF000040u | code << 16 | (255 - code) << 8;
}
uint32_t glyphRgb(uint32_t code) {
    // Drops the alpha byte so a glyph can be compared with what TestDevice::rgb returns; 'A' gives
    // 0x41BE40, never zero because blue is always 0x40.
    return glyphColour(code) & 0xFFFFFF;
}

// A glyph-size table: 16 everywhere, with the given exceptions.
std::string sizes(std::vector<std::pair<int, int>> exceptions, size_t length = 256) {
    // Each byte is one glyph's advance, indexed by character code, and 0x10 is 16, the cell width
    // of the test sheet. A negative advance is stored as its signed byte, so -56 is written as
    // 0xC8 and expected back as -56. A length under 256 cuts the table short, which is how the
    // refused files are made.
    std::string table(256, '\x10');
    for (const auto& [code, advance] : exceptions) table[size_t(code)] = static_cast<char>(advance);
    return table.substr(0, length);
}

// A font on a screen of 128 x 64 (or the size given) with a 256 x 256 sheet (16 x 16 cells).
struct FontScene {
    TestDevice device;
    gfx::Ref<gfx::Texture> sheet =
        makeTexture(device.device(), 256, 256, gfx::Format::A8R8G8B8,
                    [](uint32_t x, uint32_t y) { return glyphColour(y / 16 * 16 + x / 16); });
    kzt::BitmapFont font;
    explicit FontScene(int32_t width = 128, int32_t height = 64)
        : device(static_cast<uint32_t>(width), static_cast<uint32_t>(height)) {
        // The screen size given here is what drawText checks positions against; see VerticalRange
        // and the 64 x 16 scene below.
        font.createVertexBuffer(device.device(), width, height);
        // With the 256 x 256 sheet attached, each cell is 256 / 16 = 16 pixels square.
        font.setTexture(sheet.get());
    }
};

TEST(BitmapFontTest, GlyphCellsOfTheSheet) {
    kzt::SpriteVertex quad[4]{};
    kzt::fillGlyphTexCoords(quad, 65);  // column 1, row 4
    // u runs as 1 + column / 16 and v as row / 16. Corner 0 is the lower left (u 1 + 1/16, v 5/16)
    // and corner 1 the upper left (v 4/16). Corners 2 and 3 take the right edge at u 1 + 2/16,
    // with corner 3 at the top.
    EXPECT_FLOAT_EQ(quad[0].u, 1.0625f);
    EXPECT_FLOAT_EQ(quad[0].v, 0.3125f);
    EXPECT_FLOAT_EQ(quad[1].u, 1.0625f);
    EXPECT_FLOAT_EQ(quad[1].v, 0.25f);
    EXPECT_FLOAT_EQ(quad[2].u, 1.125f);
    EXPECT_FLOAT_EQ(quad[3].v, 0.25f);
    // For the last cell, column and row 15, the right edge reaches u 1 + 16/16 = 2 and the bottom
    // edge reaches v 16/16 = 1.
    kzt::fillGlyphTexCoords(quad, 255);
    EXPECT_FLOAT_EQ(quad[3].u, 2.0f);
    EXPECT_FLOAT_EQ(quad[0].v, 1.0f);

    FontScene scene;
    EXPECT_EQ(scene.font.cellWidth(), 16);
    EXPECT_EQ(scene.font.cellHeight(), 16);
    // Vertex 3 lies 16 along x, one cell width of the attached sheet.
    EXPECT_EQ(scene.font.vertices()[3].x, 16.0f);
    EXPECT_TRUE(scene.font.setTexture(nullptr));  // the cell size stays
    EXPECT_EQ(scene.font.cellWidth(), 16);
    const gfx::Ref<gfx::Texture> small =
        makeTexture(scene.device.device(), 128, 64, gfx::Format::A4R4G4B4,
                    [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    // The cell size follows the new sheet, whatever its pixel format: 128 / 16 = 8 wide and 64 /
    // 16 = 4 high.
    EXPECT_TRUE(scene.font.setTexture(small.get()));
    EXPECT_EQ(scene.font.cellWidth(), 8);
    EXPECT_EQ(scene.font.cellHeight(), 4);
    // Detaches the sheet before small is released, since small was declared after the scene.
    scene.font.setTexture(nullptr);
}

TEST(BitmapFontTest, VertexBufferNeedsTheDeviceAndResetsTheAdvances) {
    LogCapture capture;
    kzt::BitmapFont font;
    // Without a device no vertices are made, and the font then measures every text as 0 and
    // refuses to draw.
    font.createVertexBuffer(nullptr, 16, 16);
    EXPECT_EQ(font.vertices(), nullptr);
    EXPECT_TRUE(
        capture.contains(">WARNING: Tentativa de criar vertexbuffer sem setar direct3d device."));
    EXPECT_EQ(font.textWidth("abc"), 0);
    EXPECT_FALSE(font.drawText(0, 0, 0xFFFFFFFF, 0, "abc"));

    TestDevice device(16, 16);
    // With a device the buffer is made, and all 256 advances, integer and scaled, start at 16 even
    // though no sheet is attached.
    font.createVertexBuffer(device.device(), 16, 16);
    EXPECT_TRUE(capture.contains("> Vertex Buffers para fontes criado com sucesso."));
    for (int k = 0; k < 256; ++k) {
        ASSERT_EQ(font.advance(static_cast<uint8_t>(k)), 16);
        ASSERT_EQ(font.scaledAdvance(static_cast<uint8_t>(k)), 16.0f);
    }
}

TEST(BitmapFontTest, GlyphSizesFromAFile) {
    FontScene scene;
    TempDir dir;
    // Codes 65 and 66 get 7 and 9. Code 0 gets 3, which sets the margin textWidth adds. Code 200
    // gets a negative advance.
    writeFile(dir / "fonte01.dat", sizes({{65, 7}, {66, 9}, {200, -56}, {0, 3}}));
    writeFile(dir / "curta.dat", sizes({{65, 1}}, 100));
    // The file path is this directory with the name appended, as the logged paths show.
    const std::string directory = dir.path().string() + "\\";
    LogCapture capture;
    ASSERT_TRUE(scene.font.loadGlyphSizes("fonte01.dat", directory.c_str(),
                                          kzt::TextureSource::File, nullptr));
    EXPECT_TRUE(
        capture.contains("> Tamanho de fonte lido com sucesso em " + directory + "fonte01.dat."));
    EXPECT_EQ(scene.font.advance(65), 7);
    EXPECT_EQ(scene.font.advance(200), -56);
    EXPECT_EQ(scene.font.scaledAdvance(200), -56.0f);
    // The width is the two advances plus twice the advance of code 0: 7 + 9 + 2 * 3 = 22.
    EXPECT_EQ(scene.font.textWidth("AB"), 7 + 9 + 2 * 3);

    // Refusals leave the table as it was.
    EXPECT_FALSE(scene.font.loadGlyphSizes("nada.dat", directory.c_str(), kzt::TextureSource::File,
                                           nullptr));
    EXPECT_TRUE(
        capture.contains(">WARNING: Erro ao ler tamanhos de fonte em " + directory + "nada.dat."));
    // 100 bytes are fewer than the 256-entry table, so the load is refused instead of filling part
    // of the table.
    EXPECT_FALSE(scene.font.loadGlyphSizes("curta.dat", directory.c_str(), kzt::TextureSource::File,
                                           nullptr));
    EXPECT_TRUE(
        capture.contains(">WARNING: Erro ao ler tamanhos de fonte em " + directory + "curta.dat."));
    // The resource source is refused with its own warning, whatever the file holds.
    EXPECT_FALSE(scene.font.loadGlyphSizes("fonte01.dat", directory.c_str(),
                                           kzt::TextureSource::Resource, nullptr));
    EXPECT_TRUE(
        capture.contains(">WARNING: Leitura de tamanhos de fontes por resource não suportada."));
    EXPECT_EQ(scene.font.advance(65), 7);
}

TEST(BitmapFontTest, GlyphSizesFromAPackageMember) {
    FontScene scene;
    TempDir dir;
    std::string bytes, error;
    // The 1000-byte texture member comes first, so the size tables sit past the start of the
    // package. curta.dat holds 255 bytes, one short of a table.
    ASSERT_TRUE(tools::buildPackage({{"fonte01.tga", std::string(1000, 'x')},
                                     {"fonte01.dat", sizes({{65, 11}})},
                                     {"curta.dat", sizes({}, 255)}},
                                    &bytes, &error))
        << error;
    writeFile(dir / "gfx.kpf", bytes);
    kzt::PackageFile package;
    const std::string directory = dir.path().string() + "\\";
    // Opening keeps the package's path, and each glyph-size read from the package opens that path
    // again.
    ASSERT_TRUE(package.open("gfx.kpf", directory.c_str()));

    LogCapture capture;
    // A missing member keeps the advances, and still reports success after the reader's warning.
    EXPECT_TRUE(
        scene.font.loadGlyphSizes("fonte02.dat", "", kzt::TextureSource::Package, &package));
    std::vector<std::string> lines = capture.lines();
    // Exactly two lines: the package reader's warning naming the member, then the font's own
    // success line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("fonte02.dat"), std::string::npos);
    EXPECT_EQ(lines[1], "> Tamanho de fonte lido com sucesso em fonte02.dat.");
    EXPECT_EQ(scene.font.advance(65), 16);

    // Member names match without regard to case, so FONTE01.DAT finds fonte01.dat.
    EXPECT_TRUE(
        scene.font.loadGlyphSizes("FONTE01.DAT", "", kzt::TextureSource::Package, &package));
    EXPECT_EQ(scene.font.advance(65), 11);  // read at the member's offset, not the file's start
    // Only 65 was set in this member, so 66 keeps the default 16.
    EXPECT_EQ(scene.font.advance(66), 16);

    // A member shorter than the table would be read into the bytes that follow it.
    EXPECT_FALSE(scene.font.loadGlyphSizes("curta.dat", "", kzt::TextureSource::Package, &package));
    EXPECT_TRUE(capture.contains(">WARNING: Erro ao ler tamanhos de fonte em curta.dat."));
    // The refused read leaves 65 at the 11 loaded before it.
    EXPECT_EQ(scene.font.advance(65), 11);

    // The package file gone from its path: the second open fails.
    std::filesystem::rename(dir / "gfx.kpf", dir / "movido.kpf");
    EXPECT_FALSE(
        scene.font.loadGlyphSizes("fonte01.dat", "", kzt::TextureSource::Package, &package));
    EXPECT_TRUE(capture.contains(">WARNING: Exeption: Não foi possivel abrir arquivo de pacote " +
                                 directory + "gfx.kpf."));
}

TEST(BitmapFontTest, CharSizeScalesTheAdvancesThroughTheFloats) {
    FontScene scene;
    TempDir dir;
    writeFile(dir / "f.dat", sizes({{65, 7}, {66, 9}, {67, -5}}));
    ASSERT_TRUE(scene.font.loadGlyphSizes("f.dat", (dir.path().string() + "/").c_str(),
                                          kzt::TextureSource::File, nullptr));
    // One setCharSize call, with the advances of 65, 66 and 67 expected after it.
    struct Step {
        int32_t size;
        int a, b, c;
    };
    // Each size scales the stored float advances by the new size over the current cell width. 32 /
    // 16 = 2 gives 14, 18, -10, and 16 / 32 halves them back to 7, 9, -5. 24 / 16 = 1.5 gives
    // 10.5, 13.5, -7.5, cut toward zero to 10, 13, -7. 16 / 24 then returns the floats to 7, 9,
    // -5, which rescaling the cut integers would not (10 * 16 / 24 = 6.67).
    const Step steps[] = {{32, 14, 18, -10}, {16, 7, 9, -5}, {24, 10, 13, -7}, {16, 7, 9, -5}};
    for (const Step& s : steps) {
        EXPECT_TRUE(scene.font.setCharSize(s.size, s.size));
        EXPECT_EQ(scene.font.cellWidth(), s.size);
        EXPECT_EQ(scene.font.advance(65), s.a) << "size " << s.size;
        EXPECT_EQ(scene.font.advance(66), s.b) << "size " << s.size;
        EXPECT_EQ(scene.font.advance(67), s.c) << "size " << s.size;
    }
    // Back at 16, vertex 3 again lies 16 along y, one cell height.
    EXPECT_EQ(scene.font.vertices()[3].y, 16.0f);

    // Without a cell width there is no factor: the advances stay.
    kzt::BitmapFont bare;
    bare.createVertexBuffer(scene.device.device(), 128, 64);
    // The call is still accepted and the cell width becomes 32; only the scaling of the advances
    // is skipped.
    EXPECT_TRUE(bare.setCharSize(32, 32));
    EXPECT_EQ(bare.advance(65), 16);
    EXPECT_EQ(bare.cellWidth(), 32);
}

TEST(BitmapFontTest, WidthMeasure) {
    FontScene scene;
    // Three cells of 16, plus a margin of twice code 0's advance: 2 * 16 = 32.
    EXPECT_EQ(scene.font.textWidth("abc"), 3 * 16 + 32);
    // The arguments are formatted first: "42-x" has 4 characters, so 4 * 16 + 32 = 96.
    EXPECT_EQ(scene.font.textWidth("%d-%s", 42, "x"), 4 * 16 + 32);
    // An empty text still carries the 32 margin.
    EXPECT_EQ(scene.font.textWidth("%s", ""), 32);
    const std::string longText(300, 'a');
    // The 300 characters are measured as 255: 255 * 16 + 32 = 4112.
    EXPECT_EQ(scene.font.textWidth("%s", longText.c_str()), 255 * 16 + 32);  // cut at 255
}

TEST(BitmapFontTest, TextAdvancesThePenAndSkipsSpaces) {
    FontScene scene;
    // The pen starts at x 4, so 'A' fills x 4..19. The space draws nothing but still moves the pen
    // 16, so 'B' fills x 36..51. Both cover rows 10..25, starting at the given y.
    ASSERT_TRUE(scene.font.drawText(4, 10, 0xFFFFFFFF, 0.0f, "A B"));
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            uint32_t expected = 0;
            if (y >= 10 && y < 26 && x >= 4 && x < 20) expected = glyphRgb('A');
            if (y >= 10 && y < 26 && x >= 36 && x < 52) expected = glyphRgb('B');
            // Every pixel of the 128 x 64 screen is checked, so any stray pixel outside the two
            // cells fails the test.
            ASSERT_EQ(scene.device.rgb(x, y), expected) << x << "," << y;
        }
    // The colour tints every glyph.
    scene.device.clear(0);
    // An opaque black colour leaves glyph 200's cell at the top-left corner black.
    ASSERT_TRUE(scene.font.drawText(0, 0, 0xFF000000, 0.0f, "%c", 200));
    EXPECT_EQ(scene.device.rgb(5, 5), 0u);
}

// The pixels of the device's back buffer that are not black.
int32_t litPixels(const TestDevice& device) {
    // Counts pixels whose rgb is non-zero; one glyph of the test sheet adds 16 * 16 = 256, because
    // no cell colour is black.
    int32_t lit = 0;
    for (uint32_t y = 0; y < device.height(); ++y)
        for (uint32_t x = 0; x < device.width(); ++x)
            lit += device.rgb(static_cast<int32_t>(x), static_cast<int32_t>(y)) != 0;
    return lit;
}

TEST(BitmapFontTest, EachFontDrawsOnItsOwnDeviceForItsOwnScreen) {
    FontScene first;
    // A 64 x 16 screen, so a y of 20 lies below it.
    FontScene second(64, 16);

    ASSERT_TRUE(first.font.drawText(4, 20, 0xFFFFFFFF, 0.0f, "A"));
    EXPECT_EQ(first.device.rgb(4, 20), glyphRgb('A'));
    EXPECT_EQ(litPixels(second.device), 0);
    // The second font's screen is 16 high, so a top row of 20 is outside the range it accepts.
    EXPECT_FALSE(second.font.drawText(4, 20, 0xFFFFFFFF, 0.0f, "A"));  // below its screen
    ASSERT_TRUE(second.font.drawText(4, 0, 0xFFFFFFFF, 0.0f, "B"));
    EXPECT_EQ(second.device.rgb(4, 0), glyphRgb('B'));
    // Each device has exactly one cell lit, so neither draw reached the other device's back
    // buffer.
    EXPECT_EQ(litPixels(second.device), 16 * 16);
    EXPECT_EQ(litPixels(first.device), 16 * 16);
    EXPECT_EQ(first.device.rgb(4, 0), 0u);
}

TEST(BitmapFontTest, GlyphsLeftOfTheScreenAreSkipped) {
    FontScene scene;
    // At x -16, 'A' spans -16..-1 and is dropped. The pen still advances, so 'B' lands at 0..15
    // and x 16 stays dark.
    ASSERT_TRUE(scene.font.drawText(-16, 0, 0xFFFFFFFF, 0.0f, "AB"));
    EXPECT_EQ(scene.device.rgb(0, 5), glyphRgb('B'));
    EXPECT_EQ(scene.device.rgb(16, 5), 0u);
    scene.device.clear(0);
    // At x -15, 'A''s last column falls on x 0, so it is drawn, and 'B' starts at x 1.
    ASSERT_TRUE(scene.font.drawText(-15, 0, 0xFFFFFFFF, 0.0f, "AB"));
    EXPECT_EQ(scene.device.rgb(0, 5), glyphRgb('A'));
    EXPECT_EQ(scene.device.rgb(1, 5), glyphRgb('B'));
}

TEST(BitmapFontTest, VerticalRange) {
    FontScene scene;
    // Whether vertical centring is on, the y passed, and whether drawText should accept it.
    struct Case {
        bool centred;
        int32_t y;
        bool drawn;
    };
    // On the 64-high screen, a top row from -16 (one cell height above) to 64 is accepted.
    // Centring moves the top up by half a cell, 8, so the accepted y become -8 to 72: 72 - 8 = 64
    // and -8 - 8 = -16.
    const Case cases[] = {{false, 64, true},   {false, 65, false}, {false, -16, true},
                          {false, -17, false}, {true, 72, true},   {true, 73, false},
                          {true, -8, true},    {true, -9, false}};
    for (const Case& c : cases) {
        // Only the second argument changes between cases; the first stays false and x stays at 10.
        scene.font.setCentring(false, c.centred);
        EXPECT_EQ(scene.font.drawText(10, c.y, 0xFFFFFFFF, 0.0f, "A"), c.drawn)
            << (c.centred ? "centred " : "") << "y " << c.y;
    }
}

TEST(BitmapFontTest, CentredTextIsPlacedAroundItsPoint) {
    FontScene scene;
    scene.font.setCentring(true, true);
    // "AB" measures 2 x 16 + a margin of 32: the first cell starts 32 left of x, 8 above y.
    ASSERT_TRUE(scene.font.drawText(64, 32, 0xFFFFFFFF, 0.0f, "AB"));
    // Because the 32 margin is part of the measured width of 64, the glyphs end at x 63, right at
    // the given point, and do not straddle it; the rows run 24..39.
    EXPECT_EQ(scene.device.rgb(31, 30), 0u);
    EXPECT_EQ(scene.device.rgb(32, 24), glyphRgb('A'));
    EXPECT_EQ(scene.device.rgb(47, 39), glyphRgb('A'));
    EXPECT_EQ(scene.device.rgb(48, 30), glyphRgb('B'));
    EXPECT_EQ(scene.device.rgb(63, 30), glyphRgb('B'));
    EXPECT_EQ(scene.device.rgb(64, 30), 0u);
    EXPECT_EQ(scene.device.rgb(40, 23), 0u);
    EXPECT_EQ(scene.device.rgb(40, 40), 0u);
}

TEST(BitmapFontTest, RotatedGlyphsTurnAboutTheirLowerLeftCorner) {
    FontScene scene;
    // A quarter turn: each cell stands left of its lower-left corner (screen (pen, 36)),
    // while the pen still moves along x.
    ASSERT_TRUE(scene.font.drawText(40, 20, 0xFFFFFFFF, kPi / 2, "AB"));
    EXPECT_EQ(scene.device.rgb(25, 21), glyphRgb('A'));
    EXPECT_EQ(scene.device.rgb(38, 34), glyphRgb('A'));
    EXPECT_EQ(scene.device.rgb(41, 21), glyphRgb('B'));
    EXPECT_EQ(scene.device.rgb(54, 34), glyphRgb('B'));
    // x 57 is past B's cell, y 40 is below both cells and y 17 is above them.
    EXPECT_EQ(scene.device.rgb(57, 28), 0u);
    EXPECT_EQ(scene.device.rgb(30, 40), 0u);
    EXPECT_EQ(scene.device.rgb(30, 17), 0u);
}

}  // namespace
