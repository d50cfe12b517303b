#pragma once
// The software graphics device: the operations the engine calls on its graphics platform,
// with the platform's numbers and results, rendering into a 32-bit back buffer in memory.

#include <cstdint>
#include <memory>

#include "platform/gfx/presenter.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

namespace gfx {

class Device;

// The factory object: desktop mode and device creation.
class Direct3D {
  public:
    // The desktop's display mode (X8R8G8B8 unless the presenter tells otherwise).
    Result getAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const;
    // Creates a device presenting to `window`. Fails with kInvalidCall (or kNotAvailable)
    // for sizes of 0, negative or above 8192, formats it cannot render, and a null window.
    Result createDevice(uint32_t adapter, uint32_t deviceType, Presenter* window,
                        uint32_t behaviourFlags, PresentParameters* params, Device** device);
    uint32_t addRef();
    uint32_t release();

  private:
    friend Direct3D* direct3DCreate(uint32_t sdkVersion);
    Direct3D() = default;
    ~Direct3D() = default;
    uint32_t refs_ = 1;
};

// Direct3DCreate8's stand-in; null when the SDK version is not 220.
Direct3D* direct3DCreate(uint32_t sdkVersion);

class Device {
  public:
    uint32_t addRef();
    uint32_t release();

    // Cooperative level: kOk, kDeviceLost or kDeviceNotReset.
    Result testCooperativeLevel() const;
    // Re-creates the back and depth buffers and restores every state to its default.
    Result reset(PresentParameters* params);
    Result beginScene();
    Result endScene();
    // Clears the target and/or depth buffer within the viewport (the whole surface unless a
    // viewport was set), or only the given rectangles: int32 x1, y1, x2, y2 each, x2 and y2
    // excluded. Flags other than target and depth, or depth without a depth buffer: invalid.
    Result clear(uint32_t rectCount, const void* rects, uint32_t flags, uint32_t colour, float z,
                 uint32_t stencil);
    Result present();

    Result setRenderState(uint32_t state, uint32_t value);
    Result getRenderState(uint32_t state, uint32_t* value) const;
    Result setTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    Result getTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const;
    Result setTransform(TransformState state, const Matrix* matrix);
    Result getTransform(TransformState state, Matrix* matrix) const;
    Result setViewport(const Viewport* viewport);
    Result getViewport(Viewport* viewport) const;
    Result setLight(uint32_t index, const Light* light);
    Result getLight(uint32_t index, Light* light) const;
    Result lightEnable(uint32_t index, bool enable);
    Result getLightEnable(uint32_t index, bool* enable) const;
    Result setMaterial(const Material* material);
    Result getMaterial(Material* material) const;
    // Selects the vertex format; only kFvfXyzDiffuseTex1 is accepted.
    Result setVertexShader(uint32_t fvf);
    // Binds a texture (or none) to a stage; the device holds a reference while bound.
    Result setTexture(uint32_t stage, Texture* texture);
    // The texture bound to a stage (no reference added), or null.
    Texture* getTexture(uint32_t stage) const;
    Result drawPrimitiveUp(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                           uint32_t stride);
    Result createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                         Format format, Pool pool, Texture** texture);

    // The back buffer, for screenshots and for the system-font text drawn into it.
    struct BackBuffer {
        uint32_t* pixels;
        uint32_t width, height, pitch;  // pitch in pixels
    };
    BackBuffer backBuffer();

    // Test and tool hook: makes the device lost. testCooperativeLevel answers kDeviceLost
    // `lostChecks` times, then kDeviceNotReset until a reset succeeds.
    void simulateDeviceLoss(uint32_t lostChecks = 1);

    // Test hook: with false, every pixel goes through the general pipeline (no specialised
    // loops, no rectangle path), to check that both give the same picture.
    void setFastPathsEnabled(bool enabled);
    // Test and benchmark hook: with false, the specialised loops keep to SSE2 even where the
    // processor has AVX2 (on by default where it has); answers whether AVX2 is used now.
    bool setWideSpansEnabled(bool enabled);
    // Test hook: from now on setRenderState of `state` answers `result` and changes nothing,
    // so callers' failure paths can be exercised; a result of kOk ends it.
    void failRenderState(uint32_t state, Result result);
    // The depth buffer (D16 values), or null when the device has none.
    const uint16_t* depthBuffer() const;

  private:
    friend class Direct3D;
    struct Impl;
    Device(Direct3D* owner, Presenter* window, const PresentParameters& params);
    ~Device();
    uint32_t refs_ = 1;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
