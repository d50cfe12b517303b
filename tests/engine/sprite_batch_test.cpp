// The sprite batch: cell texture coordinates and mirroring, the colour and alpha rule, slots
// and their refusals, the off-screen thresholds, and quads drawn through the software device
// (corner-placed, mirrored, rotated about a pivot, billboards).

#include "engine/sprite_batch.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "tests/engine/draw2d_fixture.h"
#include "tests/support/test_support.h"

namespace {

using draw2d_test::makeTexture;
using draw2d_test::TestDevice;
using testing_support::LogCapture;

// Rotation angles go to draw in radians, so kPi / 2 is the quarter turn and kPi the half turn used
// below.
constexpr float kPi = std::numbers::pi_v<float>;

// One vertex's texture coordinate pair, so a whole quad's expected coordinates can be written as a
// four-entry list.
struct UV {
    float u, v;
};

// Copies u and v of vertices 0 to 3 in that order; the pointer must reach four vertices, as every
// quad here does.
std::vector<UV> quadUV(const kzt::SpriteVertex* quad) {
    return {{quad[0].u, quad[0].v},
            {quad[1].u, quad[1].v},
            {quad[2].u, quad[2].v},
            {quad[3].u, quad[3].v}};
}

// Compares each of the four pairs within float tolerance and tags a failure with the case label
// and vertex index, so expected must hold at least four entries.
void expectUV(const kzt::SpriteVertex* quad, const std::vector<UV>& expected,
              const std::string& what) {
    const std::vector<UV> got = quadUV(quad);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(got[i].u, expected[i].u) << what << " V" << i;
        EXPECT_FLOAT_EQ(got[i].v, expected[i].v) << what << " V" << i;
    }
}

TEST(SpriteQuadTest, CellsOfA4By4AndA1By4Grid) {
    kzt::SpriteVertex quad[4];
    // Arguments here are the cell's 32 x 16 pixel size, 4 columns, column and row steps of 0.25,
    // frame 5, no flip, white and full alpha; the expected u sits one whole unit above the column
    // offset (1 + 1 × 0.25 = 1.25), while v is just the row offset 1 × 0.25.
    kzt::fillSpriteQuad(quad, 32, 16, 4, 0.25f, 0.25f, 5, 0, 0xFFFFFFFF, 255);
    // Frame 5: column 1, row 1.
    expectUV(quad, {{1.25f, 0.5f}, {1.25f, 0.25f}, {1.5f, 0.5f}, {1.5f, 0.25f}}, "4x4 frame 5");
    // Vertex 0 sits at the origin with the left and bottom coordinates, vertex 1 at y = 16 with
    // the top, and vertices 2 and 3 at x = 32: the pixel size becomes the quad's extent.
    EXPECT_EQ(quad[0].x, 0.0f);
    EXPECT_EQ(quad[0].y, 0.0f);
    EXPECT_EQ(quad[1].y, 16.0f);
    EXPECT_EQ(quad[2].x, 32.0f);
    EXPECT_EQ(quad[3].x, 32.0f);
    EXPECT_EQ(quad[3].y, 16.0f);

    // One column of step 1.0 and rows of 0.25: frame 2 is column 0, row 2, so v spans 2 × 0.25 =
    // 0.5 to 0.75 and u spans 1.0 to 2.0.
    kzt::fillSpriteQuad(quad, 8, 8, 1, 1.0f, 0.25f, 2, 0, 0xFFFFFFFF, 255);
    expectUV(quad, {{1.0f, 0.75f}, {1.0f, 0.5f}, {2.0f, 0.75f}, {2.0f, 0.5f}}, "1x4 frame 2");
}

TEST(SpriteQuadTest, FlipModesAndTheirClamping) {
    // With steps 0.25 and 0.5, frame 6 is column 6 % 4 = 2, row 6 / 4 = 1, so uL = 1 + 2 × 0.25
    // and vT = 1 × 0.5, with uR and vB one step further.
    const float uL = 1.5f, uR = 1.75f, vT = 0.5f, vB = 1.0f;  // 4 x 2 grid, frame 6
    struct Case {
        int32_t flip;
        std::vector<UV> uv;
    };
    // Unmirrored, vertices 0 and 2 take the bottom v and vertices 0 and 1 the left u; both swaps
    // the two pairs at once.
    const std::vector<UV> none{{uL, vB}, {uL, vT}, {uR, vB}, {uR, vT}};
    const std::vector<UV> both{{uR, vT}, {uR, vB}, {uL, vT}, {uL, vB}};
    // Flip 0 and 1 give the same quad, 2 swaps left and right, 3 swaps top and bottom and 4 swaps
    // both; 7 acts as 4 and -3 as 0.
    const Case cases[] = {
        {0, none},
        {1, none},
        {2, {{uR, vB}, {uR, vT}, {uL, vB}, {uL, vT}}},
        {3, {{uL, vT}, {uL, vB}, {uR, vT}, {uR, vB}}},
        {4, both},
        {7, both},
        {-3, none},
    };
    for (const Case& c : cases) {
        kzt::SpriteVertex quad[4];
        // Every case draws the same cell, so only the flip value changes the coordinates.
        kzt::fillSpriteQuad(quad, 8, 8, 4, 0.25f, 0.5f, 6, c.flip, 0xFFFFFFFF, 255);
        expectUV(quad, c.uv, "flip " + std::to_string(c.flip));
    }
}

TEST(SpriteQuadTest, ColourAndAlphaRule) {
    struct Case {
        uint32_t colour;
        int32_t alpha;
        uint32_t vertex;
    };
    // The alpha argument replaces the top byte only when the colour is exactly 0xFFFFFFFF, and
    // only its low eight bits count: 196 and 0x1C4 both give 0xC4. Any other colour, even
    // 0xFFFFFFFE, or 0x80000000 with alpha 255, reaches the vertices unchanged.
    const Case cases[] = {
        {0xFFFFFFFF, 196, 0xC4FFFFFF},   {0x80FFFFFF, 0, 0x80FFFFFF},
        {0xFFFFFFFF, 255, 0xFFFFFFFF},   {0xFFFFFFFF, 0, 0x00FFFFFF},
        {0xFFFFFFFF, 0x1C4, 0xC4FFFFFF}, {0x80000000, 255, 0x80000000},
        {0xFFFFFFFE, 0, 0xFFFFFFFE},
    };
    for (const Case& c : cases) {
        // The standalone rule and fillSpriteQuad must agree, and all four vertices get the same
        // colour.
        EXPECT_EQ(kzt::spriteVertexColour(c.colour, c.alpha), c.vertex);
        kzt::SpriteVertex quad[4];
        kzt::fillSpriteQuad(quad, 1, 1, 1, 1.0f, 1.0f, 0, 0, c.colour, c.alpha);
        for (const kzt::SpriteVertex& v : quad) EXPECT_EQ(v.colour, c.vertex);
    }
}

// Each test gets its own 64 x 64 software device, used here only to make textures on.
class SpriteBatchTest : public ::testing::Test {
  protected:
    TestDevice device{64, 64};
};

TEST_F(SpriteBatchTest, SlotsTakeTheirCellSizeFromTheTexture) {
    // A 256 x 64 all-white sheet, so cell sizes come straight from dividing its sides by the grid.
    const gfx::Ref<gfx::Texture> sheet =
        makeTexture(device.device(), 256, 64, gfx::Format::A8R8G8B8,
                    [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    kzt::SpriteBatch batch;
    ASSERT_TRUE(batch.createSprites(3));
    // Zero frame sizes ask for the texture's own division: 256 / 4 = 64 wide and 64 / 2 = 32 high,
    // with steps of 1 / 4 and 1 / 2 of the texture.
    ASSERT_TRUE(batch.setSprite(0, sheet.get(), 4, 2, 0, 0));
    EXPECT_EQ(batch.sprite(0).frameWidth, 64);
    EXPECT_EQ(batch.sprite(0).frameHeight, 32);
    EXPECT_FLOAT_EQ(batch.sprite(0).columnStep, 0.25f);
    EXPECT_FLOAT_EQ(batch.sprite(0).rowStep, 0.5f);
    ASSERT_TRUE(batch.setSprite(1, sheet.get(), 3, 1, 0, 0));  // remainders dropped
    // 256 / 3 truncates to 85, so three cells cover 255 pixels and the last column of the sheet is
    // in none.
    EXPECT_EQ(batch.sprite(1).frameWidth, 85);
    // Non-zero sizes win over the division of the texture.
    ASSERT_TRUE(batch.setSprite(1, sheet.get(), 3, 1, 40, 20));
    EXPECT_EQ(batch.sprite(1).frameWidth, 40);
    EXPECT_EQ(batch.sprite(1).frameHeight, 20);
    ASSERT_TRUE(batch.setSprite(1, nullptr, 2, 2, 0, 0));  // no texture: the size stays
    EXPECT_EQ(batch.sprite(1).frameWidth, 40);
    EXPECT_EQ(batch.sprite(1).frameHeight, 20);
    // The grid is still replaced even though the cell size is kept.
    EXPECT_EQ(batch.sprite(1).columns, 2);
    // setFrameSize works alone on a slot that has neither texture nor grid.
    EXPECT_TRUE(batch.setFrameSize(2, 7, 9));
    EXPECT_EQ(batch.sprite(2).frameWidth, 7);
    // Setting a texture afterwards keeps the size already set rather than recomputing it from the
    // sheet.
    EXPECT_TRUE(batch.setTexture(2, sheet.get()));
    EXPECT_EQ(batch.sprite(2).texture, sheet.get());
    EXPECT_EQ(batch.sprite(2).frameWidth, 7);
}

TEST_F(SpriteBatchTest, BadSlotsAndEmptyGridsAreRefused) {
    const gfx::Ref<gfx::Texture> sheet =
        makeTexture(device.device(), 16, 16, gfx::Format::A8R8G8B8,
                    [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    kzt::SpriteBatch batch;
    {
        LogCapture capture;
        EXPECT_FALSE(batch.draw(0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 255, 0, 0, false));  // no quad yet
        batch.createVertexBuffer(device.device(), 64, 64);
        // Two slots make 0 and 1 the only valid indices, so 2 and -1 are refused by draw and by
        // setFrameSize.
        ASSERT_TRUE(batch.createSprites(2));
        EXPECT_FALSE(batch.draw(2, 0, 0, 0, 0, 0xFFFFFFFF, 0, 255, 0, 0, false));
        EXPECT_FALSE(batch.draw(-1, 0, 0, 0, 0, 0xFFFFFFFF, 0, 255, 0, 0, false));
        EXPECT_FALSE(batch.setFrameSize(2, 1, 1));
        // Those refusals log nothing: the only captured line is the vertex buffer's success
        // message.
        EXPECT_EQ(capture.lines(),
                  std::vector<std::string>{"> Vertex Buffer para sprites criado com sucesso."});
    }
    LogCapture capture;
    // setSprite and setTexture warn with the rejected index, and a grid of zero columns or zero
    // rows is refused with a warning naming both counts, whether or not a cell size is given.
    EXPECT_FALSE(batch.setSprite(2, sheet.get(), 1, 1, 0, 0));
    EXPECT_FALSE(batch.setTexture(-1, sheet.get()));
    EXPECT_FALSE(batch.setSprite(0, sheet.get(), 0, 4, 0, 0));
    EXPECT_FALSE(batch.setSprite(0, sheet.get(), 4, 0, 16, 16));
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  ">WARNING: Tentativa de setar textura em sprite de indice inválido 2.",
                  ">WARNING: Tentativa de setar textura em sprite de indice inválido -1.",
                  ">WARNING: Tentativa de setar sprite 0 com grade de 0 por 4.",
                  ">WARNING: Tentativa de setar sprite 0 com grade de 4 por 0."}));
    // The refused setSprite calls leave slot 0 without the texture.
    EXPECT_EQ(batch.sprite(0).texture, nullptr);
    // A slot that never had a grid cannot be drawn (its cells would divide by zero).
    batch.setTexture(0, sheet.get());
    batch.setFrameSize(0, 16, 16);
    EXPECT_FALSE(batch.draw(0, 10, 10, 3, 0, 0xFFFFFFFF, 0, 255, 0, 0, false));
}

TEST(SpriteBatchNoDeviceTest, VertexBufferNeedsTheDevice) {
    LogCapture capture;
    kzt::SpriteBatch batch;
    // A null device leaves no vertex buffer and logs a warning, yet slots can still be made
    // without it.
    batch.createVertexBuffer(nullptr, 640, 480);
    EXPECT_EQ(batch.vertices(), nullptr);
    EXPECT_TRUE(
        capture.contains(">WARNING: Tentativa de criar vertexbuffer sem setar direct3d device."));
    EXPECT_TRUE(batch.createSprites(1));
    // A negative count is refused with the memory warning, and the slot made before survives: the
    // count stays 1.
    EXPECT_FALSE(batch.createSprites(-1));
    EXPECT_TRUE(capture.contains(">WARNING: Memoria insuficiente para criar lista de sprites."));
    EXPECT_EQ(batch.spriteCount(), 1);
}

// The pixels of the device's back buffer that are not black.
int32_t litPixels(const TestDevice& device) {
    // Counts by RGB alone, so a pixel drawn in pure black would not be counted.
    int32_t lit = 0;
    for (uint32_t y = 0; y < device.height(); ++y)
        for (uint32_t x = 0; x < device.width(); ++x)
            lit += device.rgb(static_cast<int32_t>(x), static_cast<int32_t>(y)) != 0;
    return lit;
}

// A batch with one untextured 4 x 4 slot on `device` with a screen of `width` x `height`.
void makeSquareBatch(kzt::SpriteBatch& batch, gfx::Device* device, int32_t width, int32_t height) {
    // A failed ASSERT here returns from this helper only; the calling test keeps running with a
    // partly built batch.
    batch.createVertexBuffer(device, width, height);
    ASSERT_TRUE(batch.createSprites(1));
    // A 1 x 1 grid with no texture, then an explicit 4 x 4 cell, so each draw lights exactly 16
    // pixels in the vertex colour.
    ASSERT_TRUE(batch.setSprite(0, nullptr, 1, 1, 0, 0));
    ASSERT_TRUE(batch.setFrameSize(0, 4, 4));
}

TEST(SpriteBatchDevicesTest, EachBatchDrawsOnItsOwnDeviceForItsOwnScreen) {
    TestDevice big(64, 64), small(32, 32);
    kzt::SpriteBatch onBig, onSmall;
    makeSquareBatch(onBig, big.device(), 64, 64);
    makeSquareBatch(onSmall, small.device(), 32, 32);

    // A 4 x 4 square at (10, 20) lights 16 pixels on its own device and none on the other.
    ASSERT_TRUE(onBig.draw(0, 10, 20, 0, 0, 0xFF00FF00, 0.0f, 255, 0.0f, 0.0f, false));
    EXPECT_EQ(big.rgb(10, 20), 0x00FF00u);
    EXPECT_EQ(litPixels(big), 16);
    EXPECT_EQ(litPixels(small), 0);

    // (2, 3) and (5, 6) are opposite corners of the square, both inside it.
    ASSERT_TRUE(onSmall.draw(0, 2, 3, 0, 0, 0xFFFF0000, 0.0f, 255, 0.0f, 0.0f, false));
    EXPECT_EQ(small.rgb(2, 3), 0xFF0000u);
    EXPECT_EQ(small.rgb(5, 6), 0xFF0000u);
    EXPECT_EQ(litPixels(small), 16);
    EXPECT_EQ(litPixels(big), 16);
    EXPECT_EQ(big.rgb(2, 3), 0u);

    // Each batch measures the screen it was given: x = 40 is off the small screen only.
    EXPECT_FALSE(onSmall.draw(0, 40, 3, 0, 0, 0xFFFF0000, 0.0f, 255, 0.0f, 0.0f, false));
    EXPECT_TRUE(onBig.draw(0, 40, 3, 0, 0, 0xFF0000FF, 0.0f, 255, 0.0f, 0.0f, false));
    EXPECT_EQ(big.rgb(40, 3), 0x0000FFu);
    // The refused draw left the small device as it was.
    EXPECT_EQ(litPixels(small), 16);
}

TEST(SpriteBatchDevicesTest, ABatchGivenNoDeviceDrawsNothingAndLeavesTheOthersAlone) {
    TestDevice device(32, 32);
    kzt::SpriteBatch drawing, detached;
    makeSquareBatch(drawing, device.device(), 32, 32);
    {
        // Setting up the detached batch logs only the missing-device warning; its slot calls
        // succeed silently.
        LogCapture capture;
        makeSquareBatch(detached, nullptr, 32, 32);
        EXPECT_EQ(capture.lines(),
                  std::vector<std::string>{
                      ">WARNING: Tentativa de criar vertexbuffer sem setar direct3d device."});
    }
    // Without a vertex buffer the draw reports failure and nothing reaches the shared device.
    EXPECT_FALSE(detached.draw(0, 2, 3, 0, 0, 0xFFFF0000, 0.0f, 255, 0.0f, 0.0f, false));
    EXPECT_EQ(litPixels(device), 0);
    ASSERT_TRUE(drawing.draw(0, 2, 3, 0, 0, 0xFFFF0000, 0.0f, 255, 0.0f, 0.0f, false));
    EXPECT_EQ(litPixels(device), 16);

    // A later null device is refused too: the batch keeps drawing on the device it has.
    drawing.createVertexBuffer(nullptr, 32, 32);
    // The second square at (20, 20) adds 16 more pixels to the same device, 32 in all.
    ASSERT_TRUE(drawing.draw(0, 20, 20, 0, 0, 0xFFFF0000, 0.0f, 255, 0.0f, 0.0f, false));
    EXPECT_EQ(litPixels(device), 32);
}

TEST(SpriteBatchScreenTest, OffScreenThresholds) {
    TestDevice device(640, 480);
    kzt::SpriteBatch batch;
    batch.createVertexBuffer(device.device(), 640, 480);
    ASSERT_TRUE(batch.createSprites(1));
    ASSERT_TRUE(batch.setSprite(0, nullptr, 1, 1, 0, 0));
    // A 32 x 32 cell on a 640 x 480 screen.
    ASSERT_TRUE(batch.setFrameSize(0, 32, 32));
    struct Case {
        int32_t x, y;
        float rotation, pivot;
        bool atPivot, drawn;
    };
    // Without rotation or pivot placement, x = -32 and y = -32 still draw while -33 is refused,
    // and 639 or 479 draw while 640 or 480 is refused; with a rotation and pivot placement the
    // accepted x range widens to -80..687 and y down to -80.
    const Case cases[] = {
        {-33, 100, 0, 0, false, false},     {-32, 100, 0, 0, false, true},
        {640, 100, 0, 0, false, false},     {639, 100, 0, 0, false, true},
        {100, -33, 0, 0, false, false},     {100, -32, 0, 0, false, true},
        {100, 480, 0, 0, false, false},     {100, 479, 0, 0, false, true},
        {-80, 100, 0.3f, 0.5f, true, true}, {-81, 100, 0.3f, 0.5f, true, false},
        {687, 100, 0.3f, 0.5f, true, true}, {688, 100, 0.3f, 0.5f, true, false},
        {100, -80, 0.3f, 0.5f, true, true}, {100, -81, 0.3f, 0.5f, true, false},
    };
    // After the slot, draw takes x, y, frame, flip, colour, rotation, alpha, the pivot's two
    // fractions and whether x and y name the pivot point; its return value is what each case
    // checks.
    for (const Case& c : cases)
        EXPECT_EQ(
            batch.draw(0, c.x, c.y, 0, 0, 0xFFFFFFFF, c.rotation, 255, c.pivot, c.pivot, c.atPivot),
            c.drawn)
            << c.x << "," << c.y << " rotation " << c.rotation;
}

// A 16 x 8 cell, red in its left half and green in its right, on a 64 x 64 screen.
struct TwoColourSprite {
    // Members are initialised in declaration order, so the device exists before the texture is
    // made on it, and the batch comes after both.
    TestDevice device{64, 64};
    gfx::Ref<gfx::Texture> texture =
        makeTexture(device.device(), 16, 8, gfx::Format::A8R8G8B8,
                    [](uint32_t x, uint32_t) { return x < 8 ? 0xFFFF0000u : 0xFF00FF00u; });
    kzt::SpriteBatch batch;
    TwoColourSprite() {
        // EXPECT rather than ASSERT, so a failure is recorded without leaving the constructor.
        batch.createVertexBuffer(device.device(), 64, 64);
        EXPECT_TRUE(batch.createSprites(1));
        EXPECT_TRUE(batch.setSprite(0, texture.get(), 1, 1, 0, 0));
    }
    // The pixels of the back buffer that are not black, as a text picture of rows y0..y1.
    std::string picture(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        std::string out;
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                const uint32_t c = device.rgb(x, y);
                // R and G only for the exact pure colours, a dot for black and ? for anything
                // else, such as a blended pixel; both bounds of the picture are inclusive.
                out += c == 0xFF0000 ? 'R' : c == 0x00FF00 ? 'G' : c == 0 ? '.' : '?';
            }
            out += '\n';
        }
        return out;
    }
};

TEST(SpriteBatchDrawTest, CornerPlacedQuadCoversItsPixels) {
    TwoColourSprite s;
    // At (5, 7) the 16 x 8 cell covers x 5..20 and y 7..14, red while x < 13; every other pixel
    // must stay black.
    ASSERT_TRUE(s.batch.draw(0, 5, 7, 0, 0, 0xFFFFFFFF, 0.0f, 255, 0.0f, 0.0f, false));
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint32_t expected =
                (y >= 7 && y < 15 && x >= 5 && x < 21) ? (x < 13 ? 0xFF0000u : 0x00FF00u) : 0u;
            ASSERT_EQ(s.device.rgb(x, y), expected) << x << "," << y;
        }
    // Clearing to black between draws keeps the first quad out of the second check.
    s.device.clear(0);
    ASSERT_TRUE(
        s.batch.draw(0, 5, 7, 0, kzt::FlipLeftRight, 0xFFFFFFFF, 0.0f, 255, 0.0f, 0.0f, false));
    // Mirrored, the green half now starts at x = 5 and the red half ends at x = 20.
    EXPECT_EQ(s.device.rgb(5, 10), 0x00FF00u);
    EXPECT_EQ(s.device.rgb(20, 10), 0xFF0000u);
}

TEST(SpriteBatchDrawTest, RotationTurnsTheQuadAboutItsPivot) {
    // Pivot in the middle of the bottom edge, placed at (20, 30), a quarter turn
    // counter-clockwise: the cell's top now points left and its right half points up.
    TwoColourSprite s;
    // The turned 8 x 16 quad spans x 12..19 and y 22..37: its former bottom edge lies on x = 20,
    // centred on y = 30, and the cell reaches 8 pixels to its left.
    ASSERT_TRUE(s.batch.draw(0, 20, 30, 0, 0, 0xFFFFFFFF, kPi / 2, 255, 0.5f, 1.0f, true));
    EXPECT_EQ(s.picture(10, 20, 22, 40),
              ".............\n"
              ".............\n"
              "..GGGGGGGG...\n"
              "..GGGGGGGG...\n"
              "..GGGGGGGG...\n"
              "..GGGGGGGG...\n"
              "..GGGGGGGG...\n"
              "..GGGGGGGG...\n"
              "..GGGGGGGG...\n"
              "..GGGGGGGG...\n"
              "..RRRRRRRR...\n"
              "..RRRRRRRR...\n"
              "..RRRRRRRR...\n"
              "..RRRRRRRR...\n"
              "..RRRRRRRR...\n"
              "..RRRRRRRR...\n"
              "..RRRRRRRR...\n"
              "..RRRRRRRR...\n"
              ".............\n"
              ".............\n"
              ".............\n");

    // Corner-placed with a pivot: the pivot stays on its screen point (x + W px, y + H py).
    s.device.clear(0);
    // Corner-placed at (30, 20), so the half turn about the cell's centre leaves it on x 30..45
    // and y 20..27, mirrored both ways.
    ASSERT_TRUE(s.batch.draw(0, 30, 20, 0, 0, 0xFFFFFFFF, kPi, 255, 0.5f, 0.5f, false));
    // Half a turn about (38, 24): the same rectangle, its halves swapped.
    EXPECT_EQ(s.picture(29, 19, 47, 28),
              "...................\n"
              ".GGGGGGGGRRRRRRRR..\n"
              ".GGGGGGGGRRRRRRRR..\n"
              ".GGGGGGGGRRRRRRRR..\n"
              ".GGGGGGGGRRRRRRRR..\n"
              ".GGGGGGGGRRRRRRRR..\n"
              ".GGGGGGGGRRRRRRRR..\n"
              ".GGGGGGGGRRRRRRRR..\n"
              ".GGGGGGGGRRRRRRRR..\n"
              "...................\n");
}

TEST(SpriteBatchDrawTest, ColourAndAlphaReachThePixels) {
    TwoColourSprite s;
    // Clearing to pure blue gives the blend a known background.
    s.device.clear(0x0000FF);
    // Half-transparent white over blue: the texture's red and green each blend half-way.
    ASSERT_TRUE(s.batch.draw(0, 0, 0, 0, 0, 0xFFFFFFFF, 0.0f, 128, 0.0f, 0.0f, false));
    // Alpha 128 on white gives the vertex colour 0x80FFFFFF by the alpha rule, so red ends near
    // 128 over the blue's remaining 127, and the green half near 128, within 2 for rounding.
    const uint32_t red = s.device.rgb(2, 2), green = s.device.rgb(12, 2);
    EXPECT_NEAR(static_cast<int>(red >> 16), 128, 2);
    EXPECT_NEAR(static_cast<int>(red & 255), 127, 2);
    EXPECT_NEAR(static_cast<int>((green >> 8) & 255), 128, 2);
    // An untextured slot draws in the vertex colour.
    ASSERT_TRUE(s.batch.setTexture(0, nullptr));
    // 0xFF123456 is not all-ones white, so alpha 0 is ignored and the square is opaque; (35, 33)
    // lies inside the cell at x 30..45 and y 30..37.
    ASSERT_TRUE(s.batch.draw(0, 30, 30, 0, 0, 0xFF123456, 0.0f, 0, 0.0f, 0.0f, false));
    EXPECT_EQ(s.device.rgb(35, 33), 0x123456u);
}

TEST(SpriteBatchDrawTest, BillboardIsCentredOnItsPoint) {
    TwoColourSprite s;
    ASSERT_TRUE(s.batch.setBillboardSprite(0, s.texture.get(), 16, 8, 1, 1));
    s.batch.setViewDirection(0.0f, 0.0f, 1.0f);  // facing straight along z: no turn
    s.batch.orientBillboards(false);
    // A 16 x 8 billboard centred on (32, 32) spans x 24..39 and y 28..35, with the red half on the
    // left as in the texture.
    ASSERT_TRUE(s.batch.drawBillboard(0, 32, 32, 0.5f, 0, 0, 0xFFFFFFFF, 0.0f, 255));
    // World (32, 32) is screen (32, 32); the quad spans x 24..39 and world y 28..36.
    EXPECT_EQ(s.picture(23, 27, 40, 36),
              "..................\n"
              ".RRRRRRRRGGGGGGGG.\n"
              ".RRRRRRRRGGGGGGGG.\n"
              ".RRRRRRRRGGGGGGGG.\n"
              ".RRRRRRRRGGGGGGGG.\n"
              ".RRRRRRRRGGGGGGGG.\n"
              ".RRRRRRRRGGGGGGGG.\n"
              ".RRRRRRRRGGGGGGGG.\n"
              ".RRRRRRRRGGGGGGGG.\n"
              "..................\n");
    // Only slot 0 exists, so slot 1 is refused both for drawing and for resizing.
    EXPECT_FALSE(s.batch.drawBillboard(1, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 255));
    EXPECT_FALSE(s.batch.setBillboardSize(1, 1, 1));
}

}  // namespace
