#pragma once
// The graphics device of the engine: brings up the display mode (the game's request,
// overridden by "config.cfg"), creates the device with a 16-bit depth buffer and a fixed
// default state, frames every picture (begin, clear, end, flip, surviving a lost device),
// measures the frame time and keeps frame-rate statistics; and the render-state, transform,
// viewport and filter helpers through which the rest of the engine changes device state.

#include <cstdint>

#include "engine/config_record.h"
#include "platform/gfx/device.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/types.h"

namespace platform {
class Window;
class Clock;
}  // namespace platform

namespace kzt {

// The game's window: focus window of the device and the presenter of its frames.
using WindowHandle = platform::Window*;

// The bit pattern of a float, as render states take float values.
uint32_t FloatBits(float value);

class GraphicsDevice {
  public:
    GraphicsDevice();
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // Creates the device for `window`. The game passes its window, false, 640, 480, 0, 10.0
    // and true. False when the device could not be created (the reason is logged, and shown
    // in a message box when `showMessageBox`).
    bool Init(WindowHandle window, bool fullscreen, int32_t width, int32_t height, int32_t bpp,
              float farPlane, bool showMessageBox);
    // Default projection, world, depth test, blending and texture stage 0.
    void ApplyDefaultState();

    // True when drawing may proceed this frame; false while the device is lost and on the
    // frame that resets it.
    bool BeginFrame();
    bool Clear(uint32_t colour);
    bool EndFrame();
    // Presents the frame, measures its time and updates the frame-rate statistics.
    bool Flip();
    // Seconds from the time source (0 before Init).
    double Now();
    void LogFrameRateStats();

    gfx::Device* GetDevice() const { return device.get(); }
    int32_t GetFps() const { return fps; }
    double GetFrameTime() const { return frameTime; }

    // Time source of Now. By default the monotonic clock; a fixed-step clock makes every
    // frame last exactly one step, for deterministic runs. Null restores the default. The
    // clock must outlive its use; it may be swapped at any time.
    void UseClock(platform::Clock* clock);

    // Render states and texture-stage states. An invalid call is logged with its arguments.
    bool SetRenderState(uint32_t state, uint32_t value);
    bool GetRenderState(uint32_t state, uint32_t* value);
    bool SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    bool GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value);
    bool SetWireframe(bool wireframe);
    void SetFog(uint32_t colour, float start, float end, float density, uint32_t vertexFogMode);
    void EnableFog(bool enable);
    // A material with every alpha 1.0.
    gfx::Material MakeMaterial(float diffuseR, float diffuseG, float diffuseB, float ambientR,
                               float ambientG, float ambientB, float specularR, float specularG,
                               float specularB, float emissiveR, float emissiveG, float emissiveB,
                               float power);
    bool SetWorldTranslation(float x, float y, float z);
    // World = translation, rotation (about x, then y, then z) and scaling, multiplied in the
    // sequence `order` picks: 1 S R T, 2 S T R, 3 T R S, 4 T S R, 5 R S T, 6 R T S (the part
    // first in the sequence acts first); any other order gives the identity.
    bool SetWorld(float x, float y, float z, float angleX, float angleY, float angleZ, float scaleX,
                  float scaleY, float scaleZ, int32_t order);
    bool SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void SetPointFilter(uint32_t stage);
    void SetTextureFilter(uint32_t filter, uint32_t stage);
    // Bytes of the process's mapped executable images plus its allocated heap blocks.
    uint32_t GetMemoryUsage();

    // The world matrix last built by SetWorldTranslation or SetWorld.
    const gfx::Matrix& GetWorldMatrix() const { return worldMatrix; }
    // Settings as read from "config.cfg" (the defaults when there is none).
    const ConfigRecord& GetConfig() const { return config; }

  private:
    gfx::Ref<gfx::Direct3D> d3d;
    gfx::Ref<gfx::Device> device;
    WindowHandle window;
    bool fullscreen;
    int32_t width;
    int32_t height;
    int32_t bpp;
    float farPlane;
    gfx::PresentParameters presentParams;
    int64_t counterFrequency;
    double frameStart;
    double frameEnd;
    double secondAccumulator;
    int32_t fps;
    int32_t fpsAverage;
    int32_t fpsMin;
    int32_t fpsMax;
    double frameTime;
    int32_t framesThisSecond;  // frames presented since the last statistics update
    gfx::Matrix worldMatrix;
    gfx::Matrix projectionMatrix;
    gfx::Matrix identityMatrix;
    ConfigRecord config;
    platform::Clock* clock;
};

}  // namespace kzt
