// The software device: states by their numeric codes, transforms, vertex processing and
// clipping, and the frame (clear, scenes, present, loss and reset). Pixels are the
// rasterizer's work (rasterizer.cpp).

#include "platform/gfx/device.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <vector>

#include "platform/gfx/clipper.h"
#include "platform/gfx/math3d.h"
#include "platform/gfx/rasterizer.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/spans.h"

namespace gfx {

namespace {

// The largest back-buffer or texture side accepted, in pixels.
constexpr uint32_t kMaxSurfaceSize = 8192;
constexpr uint32_t kRenderStateCount = 256;
constexpr uint32_t kStageStateCount = 29;
// The upper bound on primitiveCount per draw: 2^20 = 1048576.
constexpr uint32_t kMaxPrimitives = 1u << 20;
// How far, in pixels, the guard band reaches past each viewport edge. With a viewport 800 wide,
// halfW = 400 and band.x = 1 + 16384 / 400 = 41.96, so vertices up to 16384 pixels beyond either
// side are drawn without clipping.
constexpr double kGuardPixels = 16384.0;

// Render states the device knows, with their defaults; `autoDepth` decides the depth state.
struct StateDefault {
    uint32_t code, value;
};
// Only the codes listed here are accepted by setRenderState and getRenderState; applyDefaults
// marks them known and loads these values. Every code must stay below kRenderStateCount.
constexpr StateDefault kRenderStateDefaults[] = {
    {rs::kZEnable, 0},  // set from the depth buffer at creation
    {rs::kFillMode, kFillSolid},
    {rs::kShadeMode, kShadeGouraud},
    {10, 0},
    {rs::kZWriteEnable, 1},
    {rs::kAlphaTestEnable, 0},
    {16, 1},
    {rs::kSrcBlend, kBlendOne},
    {rs::kDestBlend, kBlendZero},
    {rs::kCullMode, kCullCcw},
    {rs::kZFunc, kCmpLessEqual},
    {24, 0},
    {rs::kAlphaFunc, kCmpAlways},
    {26, 0},
    {rs::kAlphaBlendEnable, 0},
    {rs::kFogEnable, 0},
    {rs::kSpecularEnable, 0},
    {30, 0},
    {rs::kFogColor, 0},
    {35, 0},
    {rs::kFogStart, std::bit_cast<uint32_t>(0.0f)},
    {rs::kFogEnd, std::bit_cast<uint32_t>(1.0f)},
    {rs::kFogDensity, std::bit_cast<uint32_t>(1.0f)},
    {40, 0},
    {47, 0},
    {48, 0},
    {52, 0},
    {53, 1},
    {54, 1},
    {55, 1},
    {56, 8},
    {57, 0},
    {58, 0xFFFFFFFFu},
    {59, 0xFFFFFFFFu},
    {rs::kTextureFactor, 0xFFFFFFFFu},
    {128, 0},
    {129, 0},
    {130, 0},
    {131, 0},
    {132, 0},
    {133, 0},
    {134, 0},
    {135, 0},
    {136, 1},
    {rs::kLighting, 1},
    {rs::kAmbient, 0},
    {rs::kFogVertexMode, 0},
    {rs::kColorVertex, 1},
    {142, 1},
    {rs::kNormalizeNormals, 0},
    {rs::kDiffuseMaterialSource, kColour1Source},
    {rs::kSpecularMaterialSource, 2},
    {rs::kAmbientMaterialSource, kMaterialSource},
    {rs::kEmissiveMaterialSource, kMaterialSource},
    {151, 0},
    {152, 0},
    {153, 0},
    {rs::kPointSize, std::bit_cast<uint32_t>(1.0f)},
    {rs::kPointSizeMin, std::bit_cast<uint32_t>(1.0f)},
    {156, 0},
    {157, 0},
    {rs::kPointScaleA, std::bit_cast<uint32_t>(1.0f)},
    {159, 0},
    {160, 0},
    {161, 1},
    {162, 0xFFFFFFFFu},
    {163, 0},
    {rs::kPatchSegments, std::bit_cast<uint32_t>(1.0f)},
    {165, 0},
    {rs::kPointSizeMax, std::bit_cast<uint32_t>(64.0f)},
    {167, 0},
    {168, 0xF},
    {170, 0},
    {171, 1},
    {172, 3},
    {173, 1},
};

// Stage types run from 1 to 28, which fits the 29-slot rows of stageStates; type 12 is refused.
bool validStageType(uint32_t type) {
    return type >= 1 && type <= 28 && type != 12;
}

// Stage 0 starts by modulating with the texture colour and selecting its alpha, while every later
// stage starts disabled. Each stage reads the texture coordinates of its own index.
uint32_t stageDefault(uint32_t stage, uint32_t type) {
    switch (type) {
        case tss::kColorOp:
            return stage == 0 ? kTopModulate : kTopDisable;
        case tss::kAlphaOp:
            return stage == 0 ? kTopSelectArg1 : kTopDisable;
        case tss::kColorArg1:
        case tss::kAlphaArg1:
            return kTaTexture;
        case tss::kColorArg2:
        case tss::kAlphaArg2:
        case tss::kColorArg0:
        case tss::kAlphaArg0:
        case tss::kResultArg:
            return kTaCurrent;
        case tss::kTexCoordIndex:
            return stage;
        case tss::kAddressU:
        case tss::kAddressV:
        case tss::kAddressW:
            return kAddressWrap;
        case tss::kMagFilter:
        case tss::kMinFilter:
            return kTexfPoint;
        case tss::kMaxAnisotropy:
            return 1;
        default:
            return 0;
    }
}

bool isRenderableBackBuffer(Format f) {
    switch (f) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
        case Format::R5G6B5:
        case Format::X1R5G5B5:
        case Format::A1R5G5B5:
            return true;
        default:
            return false;
    }
}

bool isTextureFormat(Format f) {
    return bytesPerPixel(f) != 0;
}

// Fills in what a window leaves open (the client area's size, the desktop's format) and checks
// the parameters for creation and reset: kInvalidCall for sizes of 0 or above the limit and an
// unknown format, kNotAvailable for formats the device cannot render.
Result resolvePresentParameters(Presenter& window, PresentParameters* p) {
    // Only windowed parameters are completed here; a full-screen request must give its own size
    // and format.
    if (p->windowed) {
        uint32_t w = 0, h = 0;
        window.clientSize(&w, &h);
        if (p->backBufferWidth == 0) p->backBufferWidth = w;
        if (p->backBufferHeight == 0) p->backBufferHeight = h;
        if (p->backBufferFormat == Format::Unknown) p->backBufferFormat = Format::X8R8G8B8;
    }
    if (p->backBufferWidth == 0 || p->backBufferHeight == 0 ||
        p->backBufferWidth > kMaxSurfaceSize || p->backBufferHeight > kMaxSurfaceSize) {
        return kInvalidCall;
    }
    if (p->backBufferFormat == Format::Unknown) return kInvalidCall;
    if (!isRenderableBackBuffer(p->backBufferFormat)) return kNotAvailable;
    // D16 is the only depth format accepted, matching the 16-bit depth buffer.
    if (p->enableAutoDepthStencil && p->autoDepthStencilFormat != Format::D16) return kNotAvailable;
    return kOk;
}

// Matrices are combined in double precision so that the world, view and projection product loses
// less to rounding.
struct Mat4d {
    double m[4][4];
};

Mat4d toDouble(const Matrix& a) {
    Mat4d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[i][j];
    return r;
}

// A row-major product a·b; with row vectors, a point goes through a first, then through b.
Mat4d mul(const Mat4d& a, const Mat4d& b) {
    Mat4d r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

}  // namespace

// ---- Direct3D ---------------------------------------------------------------------------

Direct3D* direct3DCreate(uint32_t sdkVersion) {
    // Only SDK version 220 is accepted. The nothrow new gives null instead of throwing when memory
    // runs out.
    if (sdkVersion != 220) return nullptr;
    return new (std::nothrow) Direct3D();
}

uint32_t Direct3D::addRef() {
    return ++refs_;
}

uint32_t Direct3D::release() {
    const uint32_t left = --refs_;
    // The object deletes itself when the last reference goes, so no call may follow on it.
    if (left == 0) delete this;
    return left;
}

Result Direct3D::getAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const {
    if (adapter != 0 || mode == nullptr) return kInvalidCall;
    *mode = DisplayMode{1920, 1080, 60, Format::X8R8G8B8};
    return kOk;
}

Result Direct3D::createDevice(uint32_t adapter, uint32_t deviceType, Presenter* window,
                              uint32_t behaviourFlags, PresentParameters* params, Device** device) {
    if (device == nullptr) return kInvalidCall;
    *device = nullptr;
    // `*device` is set to null first so that every later failure leaves it null.
    if (adapter != 0 || window == nullptr || params == nullptr) return kInvalidCall;
    if (deviceType != kDeviceTypeHal && deviceType != 2) return kInvalidCall;
    const uint32_t processing = behaviourFlags & 0xE0u;
    // Exactly one of the three bits under the mask 0xE0 must be set; no bit, or a mix of bits, is
    // refused.
    if (processing != 0x20 && processing != 0x40 && processing != 0x80) return kInvalidCall;

    // The function works on a copy, so the caller's parameters change only on success, and then
    // they receive the completed values.
    PresentParameters p = *params;
    const Result checked = resolvePresentParameters(*window, &p);
    if (!succeeded(checked)) return checked;
    Device* d = new (std::nothrow) Device(this, window, p);
    // The constructor leaves impl_ empty when an allocation fails, and that is reported as out of
    // memory.
    if (d == nullptr || !d->impl_) {
        delete d;
        return kOutOfMemory;
    }
    *params = p;
    *device = d;
    return kOk;
}

// ---- Device -----------------------------------------------------------------------------

struct Device::Impl {
    Ref<Direct3D> owner;
    Presenter* window;
    PresentParameters params{};
    std::vector<uint32_t> colour;
    // Mutable so that const readers such as depthBuffer can write a pending clear first. It is
    // empty when no depth buffer was requested.
    mutable std::vector<uint16_t> depth;
    uint32_t width = 0, height = 0;

    std::array<uint32_t, kRenderStateCount> renderStates{};
    // Marks whether each code appears in kRenderStateDefaults; a code that is not known is
    // refused.
    std::array<bool, kRenderStateCount> renderStateKnown{};
    uint32_t stageStates[kMaxTextureStages][kStageStateCount]{};
    Ref<Texture> textures[kMaxTextureStages];
    Matrix world, view, projection;
    Matrix textureTransforms[8];
    Viewport viewport{};
    Material material{};
    struct LightSlot {
        Light light;
        bool enabled;
    };
    // Lights by index, possibly sparse; an entry exists once setLight or lightEnable has named
    // that index.
    std::map<uint32_t, LightSlot> lights;
    uint32_t fvf = 0;
    bool inScene = false;
    bool fastPaths = true;
    bool wideSpans = raster::wideSpansSupported();
    // UINT32_MAX never equals a state below kRenderStateCount, so it means that no failure is
    // injected.
    uint32_t failingState = UINT32_MAX;  // failRenderState's state and answer
    Result failingResult = kOk;

    enum class Loss { None, Lost, NotReset };
    // Mutable because testCooperativeLevel, which is const, advances it. lostChecksLeft counts the
    // kDeviceLost answers still to give.
    mutable Loss loss = Loss::None;
    mutable uint32_t lostChecksLeft = 0;

    raster::Rasterizer rasterizer;

    // A clear of the whole depth buffer not yet written (its value), so that frames that never
    // use depth never pay for it.
    mutable std::optional<uint16_t> pendingDepthClear;
    void applyPendingDepthClear() const;
    // Likewise a clear of the whole target (its pixel), written before anything else touches
    // the target, or left out when a rectangle replaces every pixel first.
    std::optional<uint32_t> pendingColourClear;
    void applyPendingColourClear();

    bool createBuffers(const PresentParameters& p);
    void applyDefaults();
    void releaseTextures();
    uint32_t rs(uint32_t code) const { return renderStates[code]; }
    uint32_t lit(uint32_t vertexColour) const;
    Matrix* transform(TransformState state) {
        const auto code = static_cast<uint32_t>(state);
        if (code == static_cast<uint32_t>(TransformState::World)) return &world;
        if (code == static_cast<uint32_t>(TransformState::View)) return &view;
        if (code == static_cast<uint32_t>(TransformState::Projection)) return &projection;
        // Texture transforms use codes 16 to 23, one per entry. Any other code gives null, which
        // callers report as kInvalidCall.
        if (code >= 16 && code < 24) return &textureTransforms[code - 16];
        return nullptr;
    }
    struct VertexStage;
    void drawTriangles(PrimitiveType type, uint32_t count, const uint8_t* base, uint32_t stride);
    raster::PixelState pixelState() const;
    raster::Target target();
    void drawList(const VertexStage& vs, uint32_t count);
    void drawFan(const VertexStage& vs, uint32_t count);
    void drawStrip(const VertexStage& vs, uint32_t count);
    bool drawRectangleStrip(const VertexStage& vs);
};

void Device::Impl::applyPendingDepthClear() const {
    if (!pendingDepthClear) return;
    // The whole buffer is written once and the clear is forgotten, so a second call does nothing.
    std::fill(depth.begin(), depth.end(), *pendingDepthClear);
    pendingDepthClear.reset();
}

void Device::Impl::applyPendingColourClear() {
    if (!pendingColourClear) return;
    std::fill(colour.begin(), colour.end(), *pendingColourClear);
    pendingColourClear.reset();
}

bool Device::Impl::createBuffers(const PresentParameters& p) {
    // A pending clear belongs to the old buffers. The new buffers start opaque black, with a depth
    // of 0xFFFF, the largest value.
    pendingDepthClear.reset();
    pendingColourClear.reset();
    try {
        width = p.backBufferWidth;
        height = p.backBufferHeight;
        colour.assign(size_t{width} * height, 0xFF000000u);
        if (p.enableAutoDepthStencil) {
            depth.assign(size_t{width} * height, 0xFFFF);
        } else {
            depth.clear();
            depth.shrink_to_fit();
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // params changes only once both buffers have been allocated.
    params = p;
    return true;
}

// Must run after createBuffers, because the viewport takes the new width and height, and the
// depth-enable state follows whether a depth buffer was requested. It also releases the textures
// bound to the stages.
void Device::Impl::applyDefaults() {
    renderStateKnown.fill(false);
    renderStates.fill(0);
    for (const StateDefault& d : kRenderStateDefaults) {
        renderStateKnown[d.code] = true;
        renderStates[d.code] = d.value;
    }
    renderStates[rs::kZEnable] = params.enableAutoDepthStencil ? 1 : 0;
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        for (uint32_t t = 0; t < kStageStateCount; ++t) stageStates[s][t] = stageDefault(s, t);
    }
    world = view = projection = matrixIdentity();
    for (Matrix& m : textureTransforms) m = matrixIdentity();
    viewport = Viewport{0, 0, width, height, 0.0f, 1.0f};
    material = Material{};
    lights.clear();
    fvf = 0;
    releaseTextures();
}

void Device::Impl::releaseTextures() {
    for (Ref<Texture>& t : textures) t.reset();
}

// On any failure impl_ stays empty, which createDevice checks. The owner is taken only after the
// buffers exist.
Device::Device(Direct3D* owner, Presenter* window, const PresentParameters& params) {
    Impl* impl = new (std::nothrow) Impl();
    if (impl == nullptr) return;
    impl->window = window;
    if (!impl->createBuffers(params)) {
        delete impl;
        return;
    }
    impl->applyDefaults();
    impl->owner = Ref<Direct3D>::share(owner);
    impl_.reset(impl);
}

// The stage textures go before the factory (the members' order).
Device::~Device() = default;

uint32_t Device::addRef() {
    return ++refs_;
}

uint32_t Device::release() {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

Result Device::testCooperativeLevel() const {
    // Example after simulateDeviceLoss(2): the calls answer kDeviceLost, kDeviceLost, then
    // kDeviceNotReset on every call until a reset succeeds.
    switch (impl_->loss) {
        case Impl::Loss::None:
            return kOk;
        case Impl::Loss::Lost:
            if (impl_->lostChecksLeft > 0) {
                --impl_->lostChecksLeft;
                return kDeviceLost;
            }
            impl_->loss = Impl::Loss::NotReset;
            return kDeviceNotReset;
        default:
            return kDeviceNotReset;
    }
}

void Device::simulateDeviceLoss(uint32_t lostChecks) {
    impl_->loss = Impl::Loss::Lost;
    impl_->lostChecksLeft = lostChecks;
    // Losing the device also ends any scene in progress.
    impl_->inScene = false;
}

Result Device::reset(PresentParameters* params) {
    Impl& d = *impl_;
    if (params == nullptr) return kInvalidCall;
    // A reset is refused only while kDeviceLost answers remain; a device that was never lost can
    // be reset too.
    if (d.loss == Impl::Loss::Lost && d.lostChecksLeft > 0) return kDeviceLost;
    PresentParameters p = *params;
    const bool valid = succeeded(resolvePresentParameters(*d.window, &p));
    if (!valid || !d.createBuffers(p)) {
        // A failed reset leaves the device waiting for another one.
        d.loss = Impl::Loss::NotReset;
        return valid ? kOutOfVideoMemory : kInvalidCall;
    }
    // A successful reset puts every state, transform, light, the material and the bound textures
    // back to their defaults.
    d.applyDefaults();
    d.inScene = false;
    d.loss = Impl::Loss::None;
    *params = p;
    return kOk;
}

Result Device::beginScene() {
    // Scenes do not nest, and endScene without a matching beginScene is refused in the same way.
    if (impl_->inScene) return kInvalidCall;
    impl_->inScene = true;
    return kOk;
}

Result Device::endScene() {
    if (!impl_->inScene) return kInvalidCall;
    impl_->inScene = false;
    return kOk;
}

Result Device::clear(uint32_t rectCount, const void* rects, uint32_t flags, uint32_t colour,
                     float z, uint32_t stencil) {
    (void)stencil;
    Impl& d = *impl_;
    // Only target and depth clears are supported; the stencil value is ignored.
    if (flags == 0 || (flags & ~(kClearTarget | kClearZBuffer)) != 0) return kInvalidCall;
    if ((flags & kClearZBuffer) && d.depth.empty()) return kInvalidCall;
    if (rectCount > 0 && rects == nullptr) return kInvalidCall;
    // The arguments are still checked on a lost device, but nothing is written.
    if (d.loss != Impl::Loss::None) return kOk;
    // Cleared pixels are always written opaque.
    const uint32_t pixel = colour | 0xFF000000u;
    const float zc = std::isnan(z) ? 1.0f : std::clamp(z, 0.0f, 1.0f);
    // Depth maps 0..1 onto 0..65535 with rounding: z = 0.5 gives lround(32767.5) = 32768. A NaN
    // depth clears to the far value.
    const auto depthValue = static_cast<uint16_t>(std::lround(zc * 65535.0f));
    const Viewport& vp = d.viewport;
    auto fill = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        // Clears never leave the viewport.
        x0 = std::max<int32_t>(x0, static_cast<int32_t>(vp.x));
        y0 = std::max<int32_t>(y0, static_cast<int32_t>(vp.y));
        x1 = std::min<int32_t>(x1, static_cast<int32_t>(vp.x + vp.width));
        y1 = std::min<int32_t>(y1, static_cast<int32_t>(vp.y + vp.height));
        // After clamping, rectangles exclude their right and bottom edges, and an empty or
        // inverted rectangle writes nothing.
        if (x0 >= x1 || y0 >= y1) return;
        for (int32_t y = y0; y < y1; ++y) {
            const size_t row = static_cast<size_t>(y) * d.width;
            if (flags & kClearTarget) {
                std::fill(d.colour.begin() + row + x0, d.colour.begin() + row + x1, pixel);
            }
            if (flags & kClearZBuffer) {
                std::fill(d.depth.begin() + row + x0, d.depth.begin() + row + x1, depthValue);
            }
        }
    };
    // A whole-buffer clear is deferred only when no rectangles are given and the viewport covers
    // the buffer, because only then does every pixel take the same value.
    const bool wholeViewport =
        vp.x == 0 && vp.y == 0 && vp.width == d.width && vp.height == d.height;
    // A buffer cleared whole takes one value: written when the buffer is next used.
    if (rectCount == 0 && wholeViewport) {
        if (flags & kClearZBuffer) d.pendingDepthClear = depthValue;
        if (flags & kClearTarget) d.pendingColourClear = pixel;
        return kOk;
    }
    // A part cleared goes over the whole clear before it.
    if (flags & kClearZBuffer) d.applyPendingDepthClear();
    if (flags & kClearTarget) d.applyPendingColourClear();
    if (rectCount == 0) {
        // With no rectangles but a smaller viewport, fill clamps the whole buffer to the viewport.
        fill(0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height));
    } else {
        const auto* r = static_cast<const int32_t*>(rects);  // x1, y1, x2, y2 per rectangle
        // `rects` must hold 4 × rectCount integers, and each rectangle is clamped to the viewport.
        for (uint32_t i = 0; i < rectCount; ++i) {
            fill(r[4 * i], r[4 * i + 1], r[4 * i + 2], r[4 * i + 3]);
        }
    }
    return kOk;
}

Result Device::present() {
    Impl& d = *impl_;
    // A lost device shows nothing, and presenting inside a scene is refused.
    if (d.loss != Impl::Loss::None) return kDeviceLost;
    if (d.inScene) return kInvalidCall;
    // The window must see a deferred clear, so it is written before presenting; the pitch equals
    // the width in pixels.
    d.applyPendingColourClear();
    const FrameView frame{d.colour.data(), d.width, d.height, d.width};
    return d.window->present(frame) ? kOk : kFail;
}

Result Device::setRenderState(uint32_t state, uint32_t value) {
    if (state >= kRenderStateCount || !impl_->renderStateKnown[state]) return kInvalidCall;
    // An injected failure is returned without storing the value, so getRenderState still reports
    // the old value.
    if (state == impl_->failingState) return impl_->failingResult;
    impl_->renderStates[state] = value;
    return kOk;
}

Result Device::getRenderState(uint32_t state, uint32_t* value) const {
    if (value == nullptr || state >= kRenderStateCount || !impl_->renderStateKnown[state]) {
        return kInvalidCall;
    }
    *value = impl_->renderStates[state];
    return kOk;
}

Result Device::setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= kMaxTextureStages || !validStageType(type)) return kInvalidCall;
    // Values are stored without checks; only stage 0's values reach pixelState.
    impl_->stageStates[stage][type] = value;
    return kOk;
}

Result Device::getTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) const {
    if (value == nullptr || stage >= kMaxTextureStages || !validStageType(type)) {
        return kInvalidCall;
    }
    *value = impl_->stageStates[stage][type];
    return kOk;
}

Result Device::setTransform(TransformState state, const Matrix* matrix) {
    if (matrix == nullptr) return kInvalidCall;
    Matrix* slot = impl_->transform(state);
    if (slot == nullptr) return kInvalidCall;
    *slot = *matrix;
    return kOk;
}

Result Device::getTransform(TransformState state, Matrix* matrix) const {
    if (matrix == nullptr) return kInvalidCall;
    const Matrix* slot = impl_->transform(state);
    if (slot == nullptr) return kInvalidCall;
    *matrix = *slot;
    return kOk;
}

Result Device::setViewport(const Viewport* viewport) {
    if (viewport == nullptr) return kInvalidCall;
    const Viewport& v = *viewport;
    const Impl& d = *impl_;
    // Written with subtractions so that x + width cannot wrap; v.x < d.width keeps d.width - v.x
    // from underflowing. Example: in a back buffer 800 wide, x = 700 allows a width of up to 100.
    const bool inside = v.width > 0 && v.height > 0 && v.x < d.width && v.y < d.height &&
                        v.width <= d.width - v.x && v.height <= d.height - v.y;
    const bool depthOk = v.minZ >= 0.0f && v.maxZ <= 1.0f && v.minZ <= v.maxZ;
    if (!inside || !depthOk) return kInvalidCall;
    impl_->viewport = v;
    return kOk;
}

Result Device::getViewport(Viewport* viewport) const {
    if (viewport == nullptr) return kInvalidCall;
    *viewport = impl_->viewport;
    return kOk;
}

Result Device::setLight(uint32_t index, const Light* light) {
    if (light == nullptr) return kInvalidCall;
    const auto type = static_cast<uint32_t>(light->type);
    // Only light types 1 to 3 are accepted.
    if (type < 1 || type > 3) return kInvalidCall;
    auto it = impl_->lights.find(index);
    if (it == impl_->lights.end()) {
        // A new light starts disabled, while replacing an existing light keeps its enabled flag.
        impl_->lights.emplace(index, Impl::LightSlot{*light, false});
    } else {
        it->second.light = *light;
    }
    return kOk;
}

Result Device::getLight(uint32_t index, Light* light) const {
    if (light == nullptr) return kInvalidCall;
    const auto it = impl_->lights.find(index);
    if (it == impl_->lights.end()) return kInvalidCall;
    *light = it->second.light;
    return kOk;
}

Result Device::lightEnable(uint32_t index, bool enable) {
    auto it = impl_->lights.find(index);
    if (it == impl_->lights.end()) {
        // Enabling a light never set gives it the default: a white directional light down +z.
        Light l{};
        l.type = LightType::Directional;
        l.diffuse = ColorValue{1.0f, 1.0f, 1.0f, 0.0f};
        l.direction = Vector3{0.0f, 0.0f, 1.0f};
        // This also runs when disabling, so disabling an unknown index creates the default light
        // and leaves it off.
        it = impl_->lights.emplace(index, Impl::LightSlot{l, false}).first;
    }
    it->second.enabled = enable;
    return kOk;
}

Result Device::getLightEnable(uint32_t index, bool* enable) const {
    if (enable == nullptr) return kInvalidCall;
    const auto it = impl_->lights.find(index);
    if (it == impl_->lights.end()) return kInvalidCall;
    *enable = it->second.enabled;
    return kOk;
}

Result Device::setMaterial(const Material* material) {
    if (material == nullptr) return kInvalidCall;
    impl_->material = *material;
    return kOk;
}

Result Device::getMaterial(Material* material) const {
    if (material == nullptr) return kInvalidCall;
    *material = impl_->material;
    return kOk;
}

Result Device::setVertexShader(uint32_t fvf) {
    // drawPrimitiveUp also requires this FVF to be set before it draws anything.
    if (fvf != kFvfXyzDiffuseTex1) return kInvalidCall;
    impl_->fvf = fvf;
    return kOk;
}

Result Device::setTexture(uint32_t stage, Texture* texture) {
    if (stage >= kMaxTextureStages) return kInvalidCall;
    impl_->textures[stage] = Ref<Texture>::share(texture);
    return kOk;
}

Texture* Device::getTexture(uint32_t stage) const {
    // A stage out of range gives null rather than an error.
    return stage < kMaxTextureStages ? impl_->textures[stage].get() : nullptr;
}

Result Device::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                             Format format, Pool pool, Texture** texture) {
    if (texture == nullptr) return kInvalidCall;
    *texture = nullptr;
    if (width == 0 || height == 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize) {
        return kInvalidCall;
    }
    if (!isTextureFormat(format)) return kInvalidCall;
    if (levels > fullMipChainLength(width, height)) return kInvalidCall;
    if (usage & 3u) return kInvalidCall;  // render targets and depth textures: not offered
    if (static_cast<uint32_t>(pool) > 3) return kInvalidCall;
    const size_t bytes = textureStorageBytes(width, height, levels, format);
    // The check is written as inUse > budget - bytes, and only after bytes <= budget holds, so the
    // sum never overflows.
    if (bytes > textureMemoryBudget() || textureMemoryInUse() > textureMemoryBudget() - bytes) {
        return kOutOfVideoMemory;
    }
    // A plain new is used, so an allocation failure throws bad_alloc, which becomes kOutOfMemory.
    try {
        *texture = new Texture(width, height, levels, format);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kOk;
}

Device::BackBuffer Device::backBuffer() {
    // A pending clear is written first so that the caller reads the cleared pixels.
    impl_->applyPendingColourClear();
    return BackBuffer{impl_->colour.data(), impl_->width, impl_->height, impl_->width};
}

void Device::setFastPathsEnabled(bool enabled) {
    impl_->fastPaths = enabled;
}

bool Device::setWideSpansEnabled(bool enabled) {
    // Returns the mode actually in effect, which is false whenever wide spans are not supported.
    impl_->wideSpans = enabled && raster::wideSpansSupported();
    return impl_->wideSpans;
}

void Device::failRenderState(uint32_t state, Result result) {
    // Passing kOk turns the injection off.
    impl_->failingState = result == kOk ? UINT32_MAX : state;
    impl_->failingResult = result;
}

const uint16_t* Device::depthBuffer() const {
    // Returns null when the device has no depth buffer.
    impl_->applyPendingDepthClear();
    return impl_->depth.empty() ? nullptr : impl_->depth.data();
}

// ---- Vertex processing and drawing ------------------------------------------------------

namespace {

float channelOf(uint32_t argb, int shift) {
    // One channel of an ARGB word as a value in 0..1: 0x80 gives 128 / 255 ≈ 0.502.
    return static_cast<float>((argb >> shift) & 255) / 255.0f;
}

// ColorValue is in r, g, b, a order, taken from bits 16, 8, 0 and 24.
ColorValue toColour(uint32_t argb) {
    return {channelOf(argb, 16), channelOf(argb, 8), channelOf(argb, 0), channelOf(argb, 24)};
}

}  // namespace

// Lighting of a vertex without a normal: no light reaches it directly, so it shows the
// emissive colour plus the ambient light on the ambient colour; its alpha is the diffuse
// colour's. Each colour comes from the material, or from the vertex as the states choose.
uint32_t Device::Impl::lit(uint32_t vertexColour) const {
    // The vertex colour replaces a material colour only when colour vertex is on and that colour's
    // source state is kColour1Source.
    const bool fromVertex = rs(rs::kColorVertex) != 0;
    auto source = [&](uint32_t state, const ColorValue& materialColour) {
        return fromVertex && rs(state) == kColour1Source ? toColour(vertexColour) : materialColour;
    };
    const ColorValue diffuse = source(rs::kDiffuseMaterialSource, material.diffuse);
    const ColorValue ambient = source(rs::kAmbientMaterialSource, material.ambient);
    const ColorValue emissive = source(rs::kEmissiveMaterialSource, material.emissive);
    // The light that reaches the vertex is the global ambient state plus the ambient part of each
    // enabled light; disabled lights add nothing.
    ColorValue light = toColour(rs(rs::kAmbient));
    for (const auto& [index, slot] : lights) {
        if (!slot.enabled) continue;
        light.r += slot.light.ambient.r;
        light.g += slot.light.ambient.g;
        light.b += slot.light.ambient.b;
    }
    auto to8 = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // Each sum is clamped to 0..1, then scaled to 0..255. Example: an ambient colour with red 0.5,
    // an ambient light with red 0.8 and no emissive give lround(0.4 × 255) = 102.
    return to8(diffuse.a) << 24 | to8(emissive.r + ambient.r * light.r) << 16 |
           to8(emissive.g + ambient.g * light.g) << 8 | to8(emissive.b + ambient.b * light.b);
}

Result Device::drawPrimitiveUp(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                               uint32_t stride) {
    Impl& d = *impl_;
    // Each vertex is read as 24 bytes, so smaller strides are refused. `vertices` must hold 3 ×
    // count vertices for a list, and count + 2 for a strip or fan.
    if (vertices == nullptr || primitiveCount == 0 || primitiveCount > kMaxPrimitives ||
        stride < 24 || d.fvf != kFvfXyzDiffuseTex1) {
        return kInvalidCall;
    }
    if (type != PrimitiveType::TriangleList && type != PrimitiveType::TriangleStrip &&
        type != PrimitiveType::TriangleFan) {
        return kInvalidCall;
    }
    if (d.loss != Impl::Loss::None) return kOk;  // a lost device draws nothing
    d.drawTriangles(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride);
    return kOk;
}

// The draw's pixel pipeline state from the render and stage states.
raster::PixelState Device::Impl::pixelState() const {
    raster::PixelState ps;
    // Only stage 0's states reach the pixel pipeline.
    const uint32_t* s0 = stageStates[0];
    ps.texture = textures[0].get();
    // Any filter code from linear upward counts as linear.
    ps.magLinear = s0[tss::kMagFilter] >= kTexfLinear;
    ps.minLinear = s0[tss::kMinFilter] >= kTexfLinear;
    ps.addressU = s0[tss::kAddressU];
    ps.addressV = s0[tss::kAddressV];
    ps.borderColour = s0[tss::kBorderColor];
    ps.colourOp = s0[tss::kColorOp];
    ps.colourArg1 = s0[tss::kColorArg1];
    ps.colourArg2 = s0[tss::kColorArg2];
    ps.alphaOp = s0[tss::kAlphaOp];
    ps.alphaArg1 = s0[tss::kAlphaArg1];
    ps.alphaArg2 = s0[tss::kAlphaArg2];
    ps.textureFactor = rs(rs::kTextureFactor);
    ps.blend = rs(rs::kAlphaBlendEnable) != 0;
    ps.srcBlend = rs(rs::kSrcBlend);
    ps.destBlend = rs(rs::kDestBlend);
    // Depth testing needs both the state and a depth buffer.
    ps.depthTest = rs(rs::kZEnable) != 0 && !depth.empty();
    ps.depthWrite = rs(rs::kZWriteEnable) != 0;
    ps.depthFunc = rs(rs::kZFunc);
    ps.alphaTest = rs(rs::kAlphaTestEnable) != 0;
    ps.alphaRef = rs(rs::kAlphaRef);
    ps.alphaFunc = rs(rs::kAlphaFunc);
    ps.cullMode = rs(rs::kCullMode);
    ps.fastPaths = fastPaths;
    ps.wideSpans = wideSpans;
    return ps;
}

// The back buffer, the depth buffer and the viewport as scissor.
raster::Target Device::Impl::target() {
    raster::Target t;
    t.colour = colour.data();
    // Pitches are counted in elements, one row being the buffer's width.
    t.pitch = static_cast<int32_t>(width);
    t.depth = depth.empty() ? nullptr : depth.data();
    t.depthPitch = static_cast<int32_t>(width);
    // The viewport doubles as the scissor rectangle, so pixels outside it are never written.
    t.clipX0 = static_cast<int32_t>(viewport.x);
    t.clipY0 = static_cast<int32_t>(viewport.y);
    t.clipX1 = static_cast<int32_t>(viewport.x + viewport.width);
    t.clipY1 = static_cast<int32_t>(viewport.y + viewport.height);
    return t;
}

// Vertex processing of one draw call: fetch, transform to clip space, light, clip, project.
struct Device::Impl::VertexStage {
    // Everything fixed for the whole draw is computed once here: the combined transform (world,
    // then view, then projection), the lighting choices and the viewport mapping. When lighting is
    // on but no colour comes from the vertex, the lit colour does not depend on the vertex, so
    // litConstant serves every vertex.
    VertexStage(const Impl& d, const uint8_t* vertices, uint32_t vertexStride)
        : device(d),
          base(vertices),
          stride(vertexStride),
          m(mul(mul(toDouble(d.world), toDouble(d.view)), toDouble(d.projection))),
          lighting(d.rs(rs::kLighting) != 0),
          litConstant(lighting ? d.lit(0) : 0),
          litPerVertex(lighting && d.rs(rs::kColorVertex) != 0 &&
                       (d.rs(rs::kDiffuseMaterialSource) == kColour1Source ||
                        d.rs(rs::kAmbientMaterialSource) == kColour1Source ||
                        d.rs(rs::kEmissiveMaterialSource) == kColour1Source)),
          flat(d.rs(rs::kShadeMode) == kShadeFlat),
          vpX(d.viewport.x),
          vpY(d.viewport.y),
          halfW(d.viewport.width * 0.5),
          halfH(d.viewport.height * 0.5),
          minZ(d.viewport.minZ),
          rangeZ(d.viewport.maxZ - d.viewport.minZ),
          band{1.0 + kGuardPixels / halfW, 1.0 + kGuardPixels / halfH} {}

    // Vertex `index` in clip space and its (lit) colour.
    void fetch(uint32_t index, clip::ClipVertex* out, uint32_t* argb) const {
        // A stride can leave the fields unaligned, hence memcpy. Bytes 0-11 hold the position,
        // 12-15 the ARGB colour and 16-23 the texture coordinates.
        const uint8_t* p = base + size_t{index} * stride;
        float pos[3], uv[2];
        uint32_t diffuse;
        std::memcpy(pos, p, 12);
        std::memcpy(&diffuse, p + 12, 4);
        std::memcpy(uv, p + 16, 8);
        const double x = pos[0], y = pos[1], z = pos[2];
        // A row vector times the matrix: out = (x, y, z, 1) · m.
        out->x = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
        out->y = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
        out->z = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
        out->w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
        out->u = uv[0];
        out->v = uv[1];
        if (lighting) diffuse = litPerVertex ? device.lit(diffuse) : litConstant;
        *argb = diffuse;
        // c[0] to c[3] take the bytes from low to high (blue, green, red, alpha), the order that
        // packChannels reverses.
        for (int k = 0; k < 4; ++k) out->c[k] = (diffuse >> (8 * k)) & 255;
    }

    raster::Vertex project(const clip::ClipVertex& c, uint32_t argb) const {
        raster::Vertex v;
        const double rhw = 1.0 / c.w;
        // Clip space to screen, with y flipped so that clip y = +1 lands on the viewport's top
        // row. Example: a viewport of 0, 0, 800, 600 and clip (0.5, 0.5) with w = 1 give x = 600
        // and y = 150.
        v.x = vpX + (c.x * rhw + 1.0) * halfW;
        v.y = vpY + (1.0 - c.y * rhw) * halfH;
        // Depth is z / w scaled into minZ..maxZ, and 1 / w is passed along as rhw.
        v.z = minZ + c.z * rhw * rangeZ;
        v.rhw = rhw;
        v.u = c.u;
        v.v = c.v;
        v.colour = argb;
        return v;
    }

    // Triangle (a, b, c) in the order that gives its winding: projected whole when inside the
    // guard band, else clipped first and drawn as a fan. Flat shading takes `provokingColour`.
    void triangle(raster::Rasterizer& rasterizer, const clip::ClipVertex& a, uint32_t ca,
                  const clip::ClipVertex& b, uint32_t cb, const clip::ClipVertex& c, uint32_t cc,
                  uint32_t provokingColour) const {
        const uint32_t codes[3] = {clip::outcode(a, band), clip::outcode(b, band),
                                   clip::outcode(c, band)};
        // A bit set in all three codes means every vertex lies outside the same plane, so nothing
        // is drawn.
        if (codes[0] & codes[1] & codes[2]) return;  // wholly outside one plane
        raster::Vertex provoking{};
        provoking.colour = provokingColour;
        // Flat shading passes the provoking colour in a vertex of its own; Gouraud shading passes
        // null.
        const raster::Vertex* prov = flat ? &provoking : nullptr;
        const uint32_t crossed = codes[0] | codes[1] | codes[2];
        // No vertex lies outside any plane, so only the scissor limits the triangle.
        if (crossed == 0) {
            rasterizer.triangle(project(a, ca), project(b, cb), project(c, cc), prov);
            return;
        }
        clip::ClipVertex polygon[clip::kMaxClipped];
        const int n = clip::clipTriangle(a, b, c, crossed, band, polygon);
        if (n < 3) return;
        raster::Vertex fan[clip::kMaxClipped];
        // Clipped vertices carry interpolated channels, which are packed back into ARGB here.
        for (int i = 0; i < n; ++i) fan[i] = project(polygon[i], clip::packChannels(polygon[i].c));
        // Clipping keeps the vertex order, so a fan from vertex 0 keeps the triangle's winding for
        // culling.
        for (int i = 1; i + 1 < n; ++i) rasterizer.triangle(fan[0], fan[i], fan[i + 1], prov);
    }

    const Impl& device;
    const uint8_t* base;
    uint32_t stride;
    Mat4d m;
    bool lighting;
    uint32_t litConstant;
    bool litPerVertex;
    bool flat;
    double vpX, vpY, halfW, halfH, minZ, rangeZ;
    clip::GuardBand band;
};

void Device::Impl::drawTriangles(PrimitiveType type, uint32_t count, const uint8_t* base,
                                 uint32_t stride) {
    const raster::PixelState ps = pixelState();
    // The depth clear is written only when this draw tests depth; otherwise it can wait.
    if (ps.depthTest) applyPendingDepthClear();
    rasterizer.begin(target(), ps);
    const VertexStage vs(*this, base, stride);
    // A strip of two triangles has four vertices, which may form a screen rectangle.
    if (type == PrimitiveType::TriangleStrip && count == 2 && fastPaths && drawRectangleStrip(vs)) {
        return;
    }
    // Triangles may cover any part of the target, so a pending clear must be written first.
    applyPendingColourClear();
    switch (type) {
        case PrimitiveType::TriangleList:
            drawList(vs, count);
            break;
        case PrimitiveType::TriangleFan:
            drawFan(vs, count);
            break;
        default:
            drawStrip(vs, count);
    }
}

void Device::Impl::drawList(const VertexStage& vs, uint32_t count) {
    clip::ClipVertex cv[3];
    uint32_t argb[3];
    for (uint32_t t = 0; t < count; ++t) {
        // Triangle t reads vertices 3t, 3t+1 and 3t+2, and flat shading takes the first one's
        // colour.
        for (uint32_t k = 0; k < 3; ++k) vs.fetch(3 * t + k, &cv[k], &argb[k]);
        vs.triangle(rasterizer, cv[0], argb[0], cv[1], argb[1], cv[2], argb[2], argb[0]);
    }
}

void Device::Impl::drawFan(const VertexStage& vs, uint32_t count) {
    clip::ClipVertex cv[3];
    uint32_t argb[3];
    // Vertex 0 is the hub of every triangle, while cv[2] holds the latest rim vertex, which moves
    // to cv[1] each step. Triangle t is (0, t+1, t+2), with vertex t+1 giving the provoking
    // colour.
    vs.fetch(0, &cv[0], &argb[0]);
    vs.fetch(1, &cv[2], &argb[2]);
    for (uint32_t t = 0; t < count; ++t) {
        cv[1] = cv[2], argb[1] = argb[2];
        vs.fetch(t + 2, &cv[2], &argb[2]);
        vs.triangle(rasterizer, cv[0], argb[0], cv[1], argb[1], cv[2], argb[2], argb[1]);
    }
}

void Device::Impl::drawStrip(const VertexStage& vs, uint32_t count) {
    clip::ClipVertex cv[3];
    uint32_t argb[3];
    vs.fetch(0, &cv[0], &argb[0]);
    vs.fetch(1, &cv[1], &argb[1]);
    for (uint32_t t = 0; t < count; ++t) {
        vs.fetch(t + 2, &cv[2], &argb[2]);
        // Triangle t uses vertices t, t+1 and t+2, and takes vertex t's colour in both orders.
        if (t % 2 == 0) {
            vs.triangle(rasterizer, cv[0], argb[0], cv[1], argb[1], cv[2], argb[2], argb[0]);
        } else {
            // Odd triangles of a strip run the other way round; swap two to keep the winding.
            vs.triangle(rasterizer, cv[1], argb[1], cv[0], argb[0], cv[2], argb[2], argb[0]);
        }
        // The window slides on by one vertex.
        cv[0] = cv[1], argb[0] = argb[1];
        cv[1] = cv[2], argb[1] = argb[2];
    }
}

// A strip of two triangles inside the guard band, drawn as one rectangle when the rasterizer
// finds it is one; false when it is drawn as triangles instead.
bool Device::Impl::drawRectangleStrip(const VertexStage& vs) {
    clip::ClipVertex q[4];
    uint32_t qc[4];
    uint32_t codes = 0;
    for (uint32_t k = 0; k < 4; ++k) {
        // The strip's four vertices, 0 to 3.
        vs.fetch(k, &q[k], &qc[k]);
        codes |= clip::outcode(q[k], vs.band);
    }
    // If any vertex lies outside the guard band, the strip goes to the general path, which fetches
    // the vertices again.
    if (codes != 0) return false;
    raster::Vertex v[4];
    for (int k = 0; k < 4; ++k) v[k] = vs.project(q[k], qc[k]);
    raster::RectanglePlan plan;
    // When planRectangle says no, drawTriangles draws the strip as ordinary triangles.
    if (!rasterizer.planRectangle(v, vs.flat, &plan)) return false;
    // A pending clear that the rectangle paints over entirely need not be written.
    if (raster::Rasterizer::replacesWholeTarget(plan, static_cast<int32_t>(width),
                                                static_cast<int32_t>(height))) {
        pendingColourClear.reset();
    } else {
        applyPendingColourClear();
    }
    rasterizer.drawRectangle(plan);
    return true;
}

}  // namespace gfx
