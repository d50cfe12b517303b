// The graphics device on a headless window: creation and its failures, the default state,
// frames through device loss, frame-rate statistics over a fixed-step clock, and the state,
// transform and viewport helpers with their warnings.

#include "engine/graphics_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/gfx/math3d.h"
#include "platform/window/window.h"
#include "tests/support/test_support.h"

// The address sanitizer as clang announces it (gcc defines __SANITIZE_ADDRESS__).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHELLCAST_CLANG_ASAN 1
#endif
#endif
#ifndef SHELLCAST_CLANG_ASAN
// Defining the macro as 0 when clang does not report the sanitizer lets a single #if test it next
// to gcc's __SANITIZE_ADDRESS__.
#define SHELLCAST_CLANG_ASAN 0
#endif

namespace {

using kzt::GraphicsDevice;
using testing_support::LogCapture;

// A 36-byte "config.cfg" in the working directory for the life of the object.
class ConfigFile {
  public:
    // The bytes are laid out as follows. A 16-byte header (15 characters and a zero) comes first,
    // then width and height as little-endian 32-bit values. After that come the bpp byte, a zero,
    // the fullscreen byte, a zero, seven bytes of 1 and a final zero, for 36 in all.
    ConfigFile(int32_t width, int32_t height, int8_t bpp, uint8_t fullscreen) {
        std::string bytes("[KZTCFGFileV10]", 15);
        bytes.push_back('\0');
        // Writes the lowest byte first, so 800 (0x320) becomes 0x20, 0x03, 0x00, 0x00.
        const auto put32 = [&](int32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        put32(width);
        put32(height);
        bytes.push_back(static_cast<char>(bpp));
        bytes.push_back(0);
        bytes.push_back(static_cast<char>(fullscreen));
        bytes.push_back(0);
        bytes.append(7, '\1');
        bytes.push_back(0);
        testing_support::writeFile("config.cfg", bytes);
    }
    // The file is removed when the object goes, so a later Init that builds no ConfigFile of its
    // own finds none and keeps its 640x480 arguments.
    ~ConfigFile() { std::remove("config.cfg"); }
};

// A headless window whose frames also reach a screenshot presenter, and a device on it.
struct Rig {
    // screen is declared before window so that it exists when its address is passed to
    // createHeadless. Frames presented through the window can then be read back with screen.pixel.
    gfx::HeadlessPresenter screen{640, 480};
    std::unique_ptr<platform::Window> window =
        platform::Window::createHeadless(platform::WindowOptions{}, &screen);
    GraphicsDevice graphics;

    // The last Init argument is true here, and the failure cases show that this sends the error
    // text to stderr.
    bool init() { return graphics.Init(window.get(), false, 640, 480, 0, 10.0f, true); }
    gfx::Device& device() { return *graphics.GetDevice(); }

    uint32_t renderState(uint32_t state) {
        // The call itself must return kOk, and a fixed starting value makes a read that stored
        // nothing stand out.
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(device().getRenderState(state, &value), gfx::kOk);
        return value;
    }
    uint32_t stageState(uint32_t type) {
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(device().getTextureStageState(0, type, &value), gfx::kOk);
        return value;
    }
    // One whole frame; false when BeginFrame refused it.
    bool frame(uint32_t colour = 0xFF000000) {
        // A refused BeginFrame returns at once, so no Clear, EndFrame or Flip runs on a frame that
        // never opened.
        if (!graphics.BeginFrame()) return false;
        EXPECT_TRUE(graphics.Clear(colour));
        EXPECT_TRUE(graphics.EndFrame());
        EXPECT_TRUE(graphics.Flip());
        return true;
    }
};

// Compares all sixteen entries within 1e-5 and reports the row and column of any mismatch.
void expectMatrixNear(const gfx::Matrix& a, const gfx::Matrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

// Builds the five lines LogFrameRateStats writes: a bare prompt, then the lowest, average and
// highest rates, then another bare prompt.
std::vector<std::string> statsLines(int lowest, int average, int highest) {
    return {"> ", "> Menor taxa de framerate..: " + std::to_string(lowest) + " fps.",
            "> Taxa média de framerate..: " + std::to_string(average) + " fps.",
            "> Maior taxa de framerate..: " + std::to_string(highest) + " fps.", "> "};
}

// Init needs no configuration file and reports 640x480 at 32 bpp. Before any frame is drawn,
// GetFps already reads 100.
TEST(GraphicsDeviceInit, CreatesTheDeviceWithItsDefaultState) {
    Rig rig;
    LogCapture log;
    ASSERT_TRUE(rig.init());
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"> Direct3d iniciado com sucesso em 640x480x32bpp."});
    EXPECT_EQ(rig.renderState(gfx::rs::kZEnable), 1u);
    EXPECT_EQ(rig.renderState(gfx::rs::kCullMode), gfx::kCullCcw);
    EXPECT_EQ(rig.renderState(gfx::rs::kAlphaBlendEnable), 1u);
    EXPECT_EQ(rig.renderState(gfx::rs::kSrcBlend), gfx::kBlendSrcAlpha);
    EXPECT_EQ(rig.renderState(gfx::rs::kDestBlend), gfx::kBlendInvSrcAlpha);
    EXPECT_EQ(rig.renderState(gfx::rs::kAmbient), 0u);
    EXPECT_EQ(rig.renderState(gfx::rs::kSpecularEnable), 1u);
    EXPECT_EQ(rig.renderState(gfx::rs::kNormalizeNormals), 1u);
    EXPECT_EQ(rig.renderState(gfx::rs::kShadeMode), gfx::kShadeGouraud);
    EXPECT_EQ(rig.stageState(gfx::tss::kColorArg1), gfx::kTaTexture);
    EXPECT_EQ(rig.stageState(gfx::tss::kColorArg2), gfx::kTaCurrent);
    EXPECT_EQ(rig.stageState(gfx::tss::kAlphaOp), gfx::kTopSelectArg1);
    EXPECT_EQ(rig.stageState(gfx::tss::kMagFilter), gfx::kTexfLinear);
    EXPECT_EQ(rig.stageState(gfx::tss::kMinFilter), gfx::kTexfLinear);
    EXPECT_EQ(rig.stageState(gfx::tss::kMipFilter), gfx::kTexfLinear);
    EXPECT_EQ(rig.stageState(gfx::tss::kMaxMipLevel), 0u);
    // The projection uses the 640/480 aspect and the far plane of 10 given to Init, and the world
    // transform starts as identity.
    gfx::Matrix m{};
    ASSERT_EQ(rig.device().getTransform(gfx::TransformState::Projection, &m), gfx::kOk);
    expectMatrixNear(m, gfx::matrixPerspectiveFovLH(0.785398f, 640.0f / 480.0f, 1.0f, 10.0f));
    ASSERT_EQ(rig.device().getTransform(gfx::TransformState::World, &m), gfx::kOk);
    expectMatrixNear(m, gfx::matrixIdentity());
    const gfx::Device::BackBuffer bb = rig.device().backBuffer();
    EXPECT_EQ(bb.width, 640u);
    EXPECT_EQ(bb.height, 480u);
    EXPECT_EQ(rig.graphics.GetFps(), 100);
}

// The file's 800x600 fullscreen setting overrides Init's size. Although 16 bits are requested, the
// log names 32 bpp.
TEST(GraphicsDeviceInit, AFullScreenConfigurationTakesTheScreen) {
    ConfigFile config(800, 600, 16, 1);
    Rig rig;
    LogCapture log;
    ASSERT_TRUE(rig.init());
    // A 16-bit back buffer on a 32-bit desktop still logs the desktop's depth.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"> Direct3d iniciado com sucesso em 800x600x32bpp."});
    EXPECT_TRUE(rig.window->isFullscreen());
    EXPECT_EQ(rig.device().backBuffer().width, 800u);
    EXPECT_EQ(rig.device().backBuffer().height, 600u);
    EXPECT_EQ(rig.graphics.GetConfig().fullscreen, 1);
}

// A windowed 1024x768 configuration resizes both the client area and the back buffer instead of
// keeping Init's 640x480.
TEST(GraphicsDeviceInit, AWindowedConfigurationResizesTheClientArea) {
    ConfigFile config(1024, 768, 32, 0);
    Rig rig;
    ASSERT_TRUE(rig.init());
    EXPECT_FALSE(rig.window->isFullscreen());
    uint32_t w = 0, h = 0;
    rig.window->clientSize(&w, &h);
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 768u);
    EXPECT_EQ(rig.device().backBuffer().width, 1024u);
}

// Every case must leave no device, the fixed text on stderr, and one log line that ends in the
// settings. The logged bpp reads 32 whatever the file holds.
TEST(GraphicsDeviceInit, AbsurdConfigurationsFailWithTheMessageBoxAndTheError) {
    struct Case {
        int32_t width, height;
        int8_t bpp;
        uint8_t fullscreen;
        const char* error;
    };
    const Case cases[] = {
        {0, -5, 0, 0, "width 0, height -5, bpp 32, fullscreen 0"},
        {100000, 480, 0, 0, "width 100000, height 480, bpp 32, fullscreen 0"},
        {0, -5, 32, 1, "width 0, height -5, bpp 32, fullscreen 1"},
        {100000, 100000, 16, 1, "width 100000, height 100000, bpp 32, fullscreen 1"},
        {640, 480, 24, 1, "width 640, height 480, bpp 32, fullscreen 1"},  // no 24-bit buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The file is written before the rig and removed at the end of each pass, so each Init
        // reads only its own case.
        ConfigFile config(c.width, c.height, c.bpp, c.fullscreen);
        Rig rig;
        LogCapture log;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(rig.init());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Erro: Não foi possivel ativar o Direct3D\n\nVerifique se você possui o DirectX "
                  "8.1 ou superior\ninstalado, e se sua placa de vídeo suporta aceleração\ncom "
                  "Direct3D.\n");
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{
                      std::string(">ERRO: Não foi possivel ativar o Direct3D sob estas "
                                  "configurações: ") +
                      c.error});
        // With GetDevice null, BeginFrame and SetRenderState must return false instead of reaching
        // the device.
        EXPECT_EQ(rig.graphics.GetDevice(), nullptr);
        // Nothing of the frame may crash on the device that does not exist.
        EXPECT_FALSE(rig.graphics.BeginFrame());
        EXPECT_FALSE(rig.graphics.SetRenderState(gfx::rs::kLighting, 0));
    }
}

// With a null window and false as the last argument, Init fails, writes nothing to stderr, and
// still logs exactly one line.
TEST(GraphicsDeviceInit, NoMessageBoxWhenNotAskedAndNoWindow) {
    GraphicsDevice graphics;
    LogCapture log;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(graphics.Init(nullptr, false, 640, 480, 0, 10.0f, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log.lines().size(), 1u);
}

// At 1/60 s per frame, 59 frames sum to less than a second, so GetFps keeps its starting 100. The
// 60th frame completes the second and gives 60.
TEST(GraphicsDeviceFrames, FrameRateStatisticsOverAFixedStepClock) {
    Rig rig;
    ASSERT_TRUE(rig.init());
    platform::FixedStepClock clock(1.0 / 60.0);
    rig.graphics.UseClock(&clock);
    for (int i = 0; i < 59; ++i) ASSERT_TRUE(rig.frame());
    EXPECT_EQ(rig.graphics.GetFps(), 100);  // until a second of frame time is summed
    EXPECT_NEAR(rig.graphics.GetFrameTime(), 1.0 / 60.0, 1e-9);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(rig.graphics.GetFps(), 60);
    {
        LogCapture log;
        // The expected averages fit halving with the previous average from a start of 0. Here (0 +
        // 60) / 2 = 30, after the next second (30 + 60) / 2 = 45, and after the slow one (45 + 30)
        // / 2 = 37 truncated.
        rig.graphics.LogFrameRateStats();
        EXPECT_EQ(log.lines(), statsLines(60, 30, 60));
    }
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(rig.frame());
    {
        LogCapture log;
        rig.graphics.LogFrameRateStats();
        EXPECT_EQ(log.lines(), statsLines(60, 45, 60));
    }
    // A slower second: 30 frames of a little over 1/30 s.
    platform::FixedStepClock slow(0.0333334);
    rig.graphics.UseClock(&slow);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(rig.frame());
    EXPECT_EQ(rig.graphics.GetFps(), 30);
    LogCapture log;
    rig.graphics.LogFrameRateStats();
    EXPECT_EQ(log.lines(), statsLines(30, 37, 60));
}

// 99 frames of 0.01 s sum to 0.99 s, so no second completes. The statistics keep their starting
// lowest of 999 and average and highest of 0, and GetFps stays 100.
TEST(GraphicsDeviceFrames, ARunShorterThanOneSecondLogsTheInitialFigures) {
    Rig rig;
    ASSERT_TRUE(rig.init());
    platform::FixedStepClock clock(0.01);
    rig.graphics.UseClock(&clock);
    for (int i = 0; i < 99; ++i) ASSERT_TRUE(rig.frame());
    LogCapture log;
    rig.graphics.LogFrameRateStats();
    EXPECT_EQ(log.lines(), statsLines(999, 0, 0));
    EXPECT_EQ(rig.graphics.GetFps(), 100);
}

// simulateDeviceLoss(2) makes two BeginFrames report the device lost and the third reset it. All
// three return false without logging.
TEST(GraphicsDeviceFrames, BeginFrameThroughALostAResettableAndAResetFrame) {
    Rig rig;
    ASSERT_TRUE(rig.init());
    platform::FixedStepClock clock(0.25);
    rig.graphics.UseClock(&clock);
    ASSERT_TRUE(rig.frame(0xFF112233));
    // The game's own change, which a reset does not restore.
    ASSERT_TRUE(rig.graphics.SetRenderState(gfx::rs::kLighting, 0));
    ASSERT_TRUE(rig.graphics.SetRenderState(gfx::rs::kZEnable, 0));

    LogCapture log;
    rig.device().simulateDeviceLoss(2);
    EXPECT_FALSE(rig.graphics.BeginFrame());  // lost
    EXPECT_FALSE(rig.graphics.BeginFrame());  // lost
    EXPECT_FALSE(rig.graphics.BeginFrame());  // resettable: reset, draws nothing
    EXPECT_TRUE(log.lines().empty());
    // The default state is back; the frame after the reset draws.
    EXPECT_EQ(rig.renderState(gfx::rs::kZEnable), 1u);
    ASSERT_TRUE(rig.graphics.BeginFrame());
    EXPECT_TRUE(rig.graphics.Clear(0xFF445566));
    EXPECT_TRUE(rig.graphics.EndFrame());
    EXPECT_TRUE(rig.graphics.Flip());
    // The colour cleared after the reset reaches the presenter and is read back at (10, 10) with
    // alpha masked off.
    EXPECT_EQ(rig.screen.pixel(10, 10) & 0xFFFFFF, 0x445566u);
    // Refused frames read no time: the four frames that drew summed exactly one second.
    ASSERT_TRUE(rig.frame());
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(rig.graphics.GetFps(), 4);
}

TEST(GraphicsDeviceFrames, SceneAndPresentFailuresAreWarned) {
    Rig rig;
    ASSERT_TRUE(rig.init());
    {
        LogCapture log;
        ASSERT_TRUE(rig.graphics.BeginFrame());
        // BeginFrame inside an open scene and EndFrame with no scene open each fail with their own
        // warning.
        EXPECT_FALSE(rig.graphics.BeginFrame());  // a scene is already open
        EXPECT_TRUE(rig.graphics.EndFrame());
        EXPECT_FALSE(rig.graphics.EndFrame());  // no scene open
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{">WARNING: Não foi possivel iniciar a cena.",
                                            ">WARNING: Não foi possivel fechar a cena."}));
    }
    platform::FixedStepClock clock(1.0);
    rig.graphics.UseClock(&clock);
    // From here on, presents fail. With a 1 s clock a successful Flip would have completed a
    // second, so an fps still at 100 and a frame time of 0 show that a failed Flip counts nothing.
    rig.screen.setFailPresents(true);
    LogCapture log;
    ASSERT_TRUE(rig.graphics.BeginFrame());
    ASSERT_TRUE(rig.graphics.EndFrame());
    EXPECT_FALSE(rig.graphics.Flip());
    EXPECT_EQ(log.lines(), std::vector<std::string>{">WARNING: Não foi possível efetuar flip."});
    EXPECT_EQ(rig.graphics.GetFps(), 100);  // the statistics are not touched
    EXPECT_EQ(rig.graphics.GetFrameTime(), 0.0);
}

// Each rejected call logs its name and arguments as signed 32-bit numbers. 0xFFFFFFFF prints as
// −1, and the pointer prints cast to int32_t, which is why address is cast the same way.
TEST(GraphicsDeviceStates, InvalidCallsAreWarnedWithTheirArguments) {
    Rig rig;
    ASSERT_TRUE(rig.init());
    LogCapture log;
    EXPECT_FALSE(rig.graphics.SetRenderState(999, 5));
    EXPECT_TRUE(rig.graphics.SetRenderState(gfx::rs::kLighting, 0));  // the next is not affected
    EXPECT_FALSE(rig.graphics.SetTextureStageState(9, gfx::tss::kAlphaOp, 4));
    EXPECT_FALSE(rig.graphics.SetTextureStageState(0, 0xFFFFFFFF, 4));
    uint32_t value = 0;
    EXPECT_FALSE(rig.graphics.GetRenderState(999, &value));
    EXPECT_FALSE(rig.graphics.GetTextureStageState(8, 1, &value));
    const int32_t address = static_cast<int32_t>(reinterpret_cast<uintptr_t>(&value));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               ">WARNING: Chamada inválida em SetRenderState (999,5)",
                               ">WARNING: Chamada inválida em SetTextureStageState (9,4,4)",
                               ">WARNING: Chamada inválida em SetTextureStageState (0,-1,4)",
                               ">WARNING: Chamada inválida em GetRenderState (999," +
                                   std::to_string(address) + ")",
                               ">WARNING: Chamada inválida em GetTextureStageState (8,1," +
                                   std::to_string(address) + ")",
                           }));
    // A valid read after all the failures still returns the kLighting value of 0 set earlier.
    EXPECT_TRUE(rig.graphics.GetRenderState(gfx::rs::kLighting, &value));
    EXPECT_EQ(value, 0u);
}

TEST(GraphicsDeviceStates, ShorthandsSetTheirStates) {
    Rig rig;
    ASSERT_TRUE(rig.init());
    LogCapture log;
    EXPECT_TRUE(rig.graphics.SetWireframe(true));
    EXPECT_EQ(rig.renderState(gfx::rs::kFillMode), gfx::kFillWireframe);
    EXPECT_TRUE(rig.graphics.SetWireframe(false));
    EXPECT_EQ(rig.renderState(gfx::rs::kFillMode), gfx::kFillSolid);
    // SetFog stores the colour and the mode as given and the three floats as their bit patterns.
    // FloatBits yields those patterns; for example, 1.0f is 0x3F800000.
    rig.graphics.SetFog(0xFF102030, 1.5f, 20.0f, 0.25f, 3);
    EXPECT_EQ(rig.renderState(gfx::rs::kFogColor), 0xFF102030u);
    EXPECT_EQ(rig.renderState(gfx::rs::kFogStart), kzt::FloatBits(1.5f));
    EXPECT_EQ(rig.renderState(gfx::rs::kFogEnd), kzt::FloatBits(20.0f));
    EXPECT_EQ(rig.renderState(gfx::rs::kFogDensity), kzt::FloatBits(0.25f));
    EXPECT_EQ(rig.renderState(gfx::rs::kFogVertexMode), 3u);
    rig.graphics.EnableFog(true);
    EXPECT_EQ(rig.renderState(gfx::rs::kFogEnable), 1u);
    // SetPointFilter sets the magnification, minification and mip filters to point.
    // SetTextureFilter(2, 0) then sets magnification and mip to 2.
    rig.graphics.SetPointFilter(0);
    EXPECT_EQ(rig.stageState(gfx::tss::kMagFilter), gfx::kTexfPoint);
    EXPECT_EQ(rig.stageState(gfx::tss::kMinFilter), gfx::kTexfPoint);
    EXPECT_EQ(rig.stageState(gfx::tss::kMipFilter), gfx::kTexfPoint);
    rig.graphics.SetTextureFilter(2, 0);
    EXPECT_EQ(rig.stageState(gfx::tss::kMagFilter), 2u);
    EXPECT_EQ(rig.stageState(gfx::tss::kMipFilter), 2u);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(kzt::FloatBits(1.0f), 0x3F800000u);
    EXPECT_EQ(kzt::FloatBits(-2.0f), 0xC0000000u);

    // MakeMaterial's 13 values fill 17 floats. A 1 follows each of the first four triples, so 1,
    // 2, 3 becomes 1, 2, 3, 1, and the thirteenth value lands last. The static_assert keeps the
    // memcpy the exact size of the struct.
    const gfx::Material m = rig.graphics.MakeMaterial(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
    const float want[17] = {1, 2, 3, 1, 4, 5, 6, 1, 7, 8, 9, 1, 10, 11, 12, 1, 13};
    float got[17];
    static_assert(sizeof(gfx::Material) == sizeof got);
    std::memcpy(got, &m, sizeof got);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(got[i], want[i]) << i;
}

// The wireframe shorthand's own warning comes after the wrapper's: without a device there is
// no invalid-call answer, so only the fill-mode warning is written.
TEST(GraphicsDeviceStates, WireframeFailureWithoutADevice) {
    GraphicsDevice graphics;
    LogCapture log;
    EXPECT_FALSE(graphics.SetWireframe(true));
    EXPECT_FALSE(graphics.SetWireframe(false));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               ">WARNING: Erro ao setar fill mode como wireframe.",
                               ">WARNING: Erro ao setar fill mode como solid.",
                           }));
}

// A device that rejects the fill mode as an invalid call: the wrapper's warning, then the
// shorthand's own; any other failure gives only the shorthand's. The state stays as it was.
TEST(GraphicsDeviceStates, WireframeFailuresOnTheDevice) {
    Rig rig;
    ASSERT_TRUE(rig.init());
    // The fill mode read here must be unchanged after both refused calls.
    const uint32_t before = rig.renderState(gfx::rs::kFillMode);
    // The device answers fill-mode writes with the given code until kOk is set back at the end.
    rig.graphics.GetDevice()->failRenderState(gfx::rs::kFillMode, gfx::kInvalidCall);
    LogCapture invalid;
    EXPECT_FALSE(rig.graphics.SetWireframe(true));
    EXPECT_EQ(invalid.lines(), (std::vector<std::string>{
                                   ">WARNING: Chamada inválida em SetRenderState (8,2)",
                                   ">WARNING: Erro ao setar fill mode como wireframe.",
                               }));
    rig.graphics.GetDevice()->failRenderState(gfx::rs::kFillMode, gfx::kFail);
    LogCapture other;
    EXPECT_FALSE(rig.graphics.SetWireframe(false));
    EXPECT_EQ(other.lines(),
              (std::vector<std::string>{">WARNING: Erro ao setar fill mode como solid."}));
    EXPECT_EQ(rig.renderState(gfx::rs::kFillMode), before);
    rig.graphics.GetDevice()->failRenderState(gfx::rs::kFillMode, gfx::kOk);
    EXPECT_TRUE(rig.graphics.SetWireframe(true));
}

// Translation (5, 0, 0) is used throughout, and each order applies scale, rotation and translation
// in a different sequence. For example, order 3 moves (1, 0, 0) to (6, 0, 0), turns it to (0, 6,
// 0), then scales y by 3 to (0, 18, 0).
TEST(GraphicsDeviceTransforms, SetWorldBuildsTheSixOrders) {
    Rig rig;
    ASSERT_TRUE(rig.init());
    const float halfPi = 1.5707964f;
    struct Case {
        float angleZ, scaleX, scaleY;
        int32_t order;
        gfx::Vector3 want;  // where (1, 0, 0) goes; translation (5, 0, 0) throughout
    };
    const Case cases[] = {
        // The example: scale 2, no rotation.
        {0, 2, 2, 1, {7, 0, 0}},
        {0, 2, 2, 3, {12, 0, 0}},
        // A quarter turn about z and an uneven scale tell all six apart.
        {halfPi, 2, 3, 1, {5, 2, 0}},   // scale, rotate, move
        {halfPi, 2, 3, 2, {0, 7, 0}},   // scale, move, rotate
        {halfPi, 2, 3, 3, {0, 18, 0}},  // move, rotate, scale
        {halfPi, 2, 3, 4, {0, 12, 0}},  // move, scale, rotate
        {halfPi, 2, 3, 5, {5, 3, 0}},   // rotate, scale, move
        {halfPi, 2, 3, 6, {10, 3, 0}},  // rotate, move, scale
        {halfPi, 2, 3, 0, {1, 0, 0}},   // no order: identity
        {halfPi, 2, 3, 7, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " angle " << c.angleZ);
        ASSERT_TRUE(rig.graphics.SetWorld(5, 0, 0, 0, 0, c.angleZ, c.scaleX, c.scaleY, 1, c.order));
        gfx::Matrix world{};
        ASSERT_EQ(rig.device().getTransform(gfx::TransformState::World, &world), gfx::kOk);
        // The matrix given to the device and the one GetWorldMatrix keeps must agree.
        expectMatrixNear(world, rig.graphics.GetWorldMatrix());
        const gfx::Vector3 p = gfx::vec3TransformCoord({1, 0, 0}, world);
        EXPECT_NEAR(p.x, c.want.x, 1e-4f);
        EXPECT_NEAR(p.y, c.want.y, 1e-4f);
        EXPECT_NEAR(p.z, c.want.z, 1e-4f);
    }
    // SetWorldTranslation alone must carry the origin to (1, 2, 3).
    ASSERT_TRUE(rig.graphics.SetWorldTranslation(1, 2, 3));
    const gfx::Vector3 p = gfx::vec3TransformCoord({0, 0, 0}, rig.graphics.GetWorldMatrix());
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 3);
}

// A 300x200 viewport at (10, 20) is accepted with depth 0 to 1. A 2000x2000 one, larger than the
// 640x480 back buffer, is refused with a warning naming its arguments, and the earlier viewport
// stays.
TEST(GraphicsDeviceTransforms, ViewportAndItsWarning) {
    Rig rig;
    ASSERT_TRUE(rig.init());
    LogCapture log;
    EXPECT_TRUE(rig.graphics.SetViewport(10, 20, 300, 200));
    gfx::Viewport vp{};
    ASSERT_EQ(rig.device().getViewport(&vp), gfx::kOk);
    EXPECT_EQ(vp.x, 10u);
    EXPECT_EQ(vp.height, 200u);
    EXPECT_EQ(vp.minZ, 0.0f);
    EXPECT_EQ(vp.maxZ, 1.0f);
    EXPECT_FALSE(rig.graphics.SetViewport(0, 0, 2000, 2000));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{">WARNING: Erro ao setar viewport (0,0,2000,2000)."});
    ASSERT_EQ(rig.device().getViewport(&vp), gfx::kOk);
    EXPECT_EQ(vp.width, 300u);  // the previous viewport stays
}

// GetMemoryUsage works without Init, and a fresh object already reports over 1 MiB from the mapped
// code.
TEST(GraphicsDeviceMemory, CountsImagesAndTheHeap) {
    GraphicsDevice graphics;
    const uint32_t before = graphics.GetMemoryUsage();
    // At least this executable's code and the C++ library are mapped.
    EXPECT_GT(before, 1u << 20);
#if defined(__SANITIZE_ADDRESS__) || SHELLCAST_CLANG_ASAN
    GTEST_SKIP() << "the sanitizer's allocator keeps its blocks out of the heap statistics";
#else
    // Filling 32 MiB with 1s writes every page, so usage must grow by at least that much. Reading
    // block[12345] keeps the vector in use.
    std::vector<char> block(32u << 20, 1);
    const uint32_t after = graphics.GetMemoryUsage();
    EXPECT_GE(static_cast<uint64_t>(after), static_cast<uint64_t>(before) + (32u << 20));
    EXPECT_EQ(block[12345], 1);
#endif
}

}  // namespace
