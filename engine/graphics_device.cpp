/*
 * Brings up a graphics device from the game's display request, which "config.cfg" may override,
 * then drives each frame and wraps the device's state calls. Init creates the Direct3D object
 * once, builds presentation parameters from the desktop mode and requested depth, creates the
 * device, applies the default state and only then records the clock frequency, so Now returns 0
 * until an Init succeeds. Each frame should run BeginFrame, Clear, drawing, EndFrame and Flip.
 * BeginFrame recovers a lost device and stamps the start time, and Flip turns that stamp into the
 * frame time and the per-second statistics. Every wrapper refuses its call while no device exists.
 */
#include "engine/graphics_device.h"

#include <malloc.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "engine/camera.h"
#include "engine/debug_log.h"
#include "platform/clock/clock.h"
#include "platform/gfx/math3d.h"
#include "platform/window/window.h"

namespace kzt {

namespace {

constexpr LogWriter log;

// Colour depth of a desktop format as the log reports it; 0 for formats without one.
int32_t formatDepth(gfx::Format format) {
    // Init uses a nonzero result to replace the reported depth. For example, an X8R8G8B8 desktop
    // reports 32, and any format not listed reports 0, which leaves the requested depth in the
    // log.
    switch (format) {
        case gfx::Format::R5G6B5:
        case gfx::Format::X1R5G5B5:
        case gfx::Format::A1R5G5B5:
        case gfx::Format::A4R4G4B4:
            return 16;
        case gfx::Format::R8G8B8:
            return 24;
        case gfx::Format::A8R8G8B8:
        case gfx::Format::X8R8G8B8:
        case gfx::Format::G16R16:
        case gfx::Format::A2B10G10R10:
            return 32;
        default:
            return 0;
    }
}

// The presentation parameters of a device of `width` x `height`: the back buffer in the
// format of the requested depth (0: the desktop's), one back buffer, a 16-bit depth buffer.
gfx::PresentParameters presentParametersFor(gfx::Format desktopFormat, int32_t requestedBpp,
                                            bool fullscreen, int32_t width, int32_t height) {
    gfx::PresentParameters params{};
    // A depth of 0 takes the desktop format, 32 and 16 pick fixed formats, and any other depth,
    // such as 24, leaves the format Unknown for device creation to judge.
    switch (requestedBpp) {
        case 0:
            params.backBufferFormat = desktopFormat;
            break;
        case 32:
            params.backBufferFormat = gfx::Format::X8R8G8B8;
            break;
        case 16:
            params.backBufferFormat = gfx::Format::R5G6B5;
            break;
        default:
            params.backBufferFormat = gfx::Format::Unknown;
            break;
    }
    params.backBufferCount = 1;
    params.swapEffect = gfx::kSwapEffectDiscard;
    // In windowed mode the back buffer size, multisampling and interval keep the zeroes of the
    // value-initialisation above; only full screen sets them.
    params.windowed = fullscreen ? 0 : 1;
    if (fullscreen) {
        // Sizes below 0 become 0 here, which device creation refuses.
        params.backBufferWidth = width > 0 ? static_cast<uint32_t>(width) : 0;
        params.backBufferHeight = height > 0 ? static_cast<uint32_t>(height) : 0;
        params.multiSampleType = 0;
        params.presentationInterval = gfx::kPresentIntervalImmediate;
    }
    params.enableAutoDepthStencil = 1;
    params.autoDepthStencilFormat = gfx::Format::D16;
    return params;
}

// Creates the device with mixed vertex processing, or else with software vertex processing.
// *device is null unless the result is a success.
gfx::Result createDeviceWithFallback(gfx::Direct3D* d3d, WindowHandle window,
                                     gfx::PresentParameters* params, gfx::Device** device) {
    // The mixed attempt is tried first. On failure the out pointer is cleared before the software
    // attempt, and the caller gets the second attempt's result.
    gfx::Result r = d3d->createDevice(0, gfx::kDeviceTypeHal, window,
                                      gfx::kCreateMixedVertexProcessing, params, device);
    if (!gfx::succeeded(r)) {
        *device = nullptr;
        r = d3d->createDevice(0, gfx::kDeviceTypeHal, window, gfx::kCreateSoftwareVertexProcessing,
                              params, device);
    }
    return r;
}

// Bytes of the executable images mapped into the process: every file with an executable
// mapping, counted with all its mappings.
uint64_t mappedImageBytes() {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return 0;
    struct Image {
        uint64_t bytes = 0;
        bool executable = false;
    };
    // Keyed by path so every mapping of one file adds to the same entry. For example, a library
    // mapped as r-- 0x1000 bytes plus r-x 0x2000 bytes counts 0x3000 in full, because one
    // executable mapping marks the whole file.
    std::map<std::string, Image> images;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long long start = 0, end = 0;
        char perms[8] = {};
        int pathStart = 0;
        // %n stores the offset where the path starts and is not counted in the return value, so 3
        // means start, end and permissions were read. Mappings without a path leave an empty
        // string after trimming and are skipped, as are bracketed names such as the heap, because
        // they don't start with '/'.
        if (std::sscanf(line, "%llx-%llx %7s %*s %*s %*s %n", &start, &end, perms, &pathStart) <
                3 ||
            pathStart <= 0)
            continue;
        std::string path(line + pathStart);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
        if (path.empty() || path[0] != '/') continue;
        Image& image = images[path];
        image.bytes += end - start;
        if (std::strchr(perms, 'x')) image.executable = true;
    }
    std::fclose(maps);
    uint64_t total = 0;
    for (const auto& [path, image] : images)
        if (image.executable) total += image.bytes;
    return total;
}

// Bytes of the heap blocks in use (small blocks and blocks mapped on their own).
uint64_t heapBytesInUse() {
    // uordblks counts bytes in allocated arena chunks and hblkhd counts bytes in blocks the
    // allocator mapped separately; their sum is the heap in use.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
}

}  // namespace

// Copies the bits without conversion: 1.0f gives 0x3F800000.
uint32_t FloatBits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// fps starts at 100 before any second is measured. fpsMin starts at 999 and fpsMax at 0, so the
// first statistics update sets both to the first measured rate.
GraphicsDevice::GraphicsDevice()
    : window(nullptr),
      fullscreen(false),
      width(0),
      height(0),
      bpp(0),
      farPlane(0),
      presentParams{},
      counterFrequency(0),
      frameStart(0),
      frameEnd(0),
      secondAccumulator(0),
      fps(100),
      fpsAverage(0),
      fpsMin(999),
      fpsMax(0),
      frameTime(0),
      framesThisSecond(0),
      worldMatrix(gfx::matrixIdentity()),
      projectionMatrix(gfx::matrixIdentity()),
      identityMatrix(gfx::matrixIdentity()),
      config{},
      clock(&platform::monotonicClock()) {}

GraphicsDevice::~GraphicsDevice() = default;

bool GraphicsDevice::Init(WindowHandle window_, bool fullscreen_, int32_t width_, int32_t height_,
                          int32_t bpp_, float farPlane_, bool showMessageBox) {
    // The game's request...
    window = window_;
    fullscreen = fullscreen_;
    width = width_;
    height = height_;
    bpp = bpp_;
    farPlane = farPlane_;

    // ...whose mode "config.cfg" may replace.
    DisplayRequest request{fullscreen, width, height, bpp};
    // Copies the request back so that every later step (window size, presentation parameters, log)
    // uses the configured mode.
    readConfigFile(config, request);
    fullscreen = request.fullscreen;
    width = request.width;
    height = request.height;
    // The requested depth is kept apart because bpp is overwritten below with the desktop depth,
    // while the back buffer format must follow the request.
    const int32_t requestedBpp = request.bpp;
    bpp = requestedBpp;

    // The window is prepared from the caller's flag, not the configured one.
    if (window) {
        if (fullscreen_) window->setFullscreen(true);
        // The client size uses the configured width and height. The configured fullscreen flag
        // only reaches the window after the device exists.
        window->setClientSize(width, height);
    }

    // The Direct3D object survives a failed or repeated Init and is reused; only its creation
    // failing ends Init before any device attempt.
    if (!d3d) {
        d3d = gfx::Ref<gfx::Direct3D>::adopt(gfx::direct3DCreate(220));
        if (!d3d) return false;
    }

    gfx::DisplayMode desktop{};
    d3d->getAdapterDisplayMode(0, &desktop);

    presentParams = presentParametersFor(desktop.format, requestedBpp, fullscreen, width, height);

    // The depth the log reports is the desktop's.
    if (const int32_t depth = formatDepth(desktop.format); depth != 0) bpp = depth;

    const gfx::Result r = createDeviceWithFallback(d3d.get(), window, &presentParams, device.put());
    // A success code with no device counts as a failure too. Resetting the device keeps GetDevice
    // null, so every wrapper refuses afterwards. The log reports bpp after the desktop override,
    // not the requested value.
    if (!gfx::succeeded(r) || !device) {
        device.reset();
        if (showMessageBox)
            platform::showMessageBox(
                window, "Erro",
                "Não foi possivel ativar o Direct3D\n\nVerifique se você possui o DirectX 8.1 "
                "ou superior\ninstalado, e se sua placa de vídeo suporta aceleração\ncom "
                "Direct3D.");
        log.Error(
            "Não foi possivel ativar o Direct3D sob estas configurações: width %d, height %d, "
            "bpp %d, fullscreen %d",
            width, height, bpp, fullscreen ? 1 : 0);
        return false;
    }
    // A full-screen device takes the whole screen, as the exclusive mode of a desktop does.
    if (fullscreen && window) window->setFullscreen(true);

    ApplyDefaultState();
    log.Write("Direct3d iniciado com sucesso em %dx%dx%dbpp.", width, height, bpp);
    // Set last, so a failed Init leaves Now returning 0 and UseClock leaving the frequency
    // untouched.
    counterFrequency = clock->frequency();
    return true;
}

void GraphicsDevice::ApplyDefaultState() {
    identityMatrix = gfx::matrixIdentity();
    // Built before the device check, so the matrix is kept even without a device. For example,
    // 640x480 gives an aspect of 1.333, with the near plane at 1.0 and the far plane at farPlane.
    projectionMatrix = gfx::matrixPerspectiveFovLH(
        kFieldOfView, static_cast<float>(width) / static_cast<float>(height), 1.0f, farPlane);
    if (!device) return;
    device->setTransform(gfx::TransformState::Projection, &projectionMatrix);
    device->setTransform(gfx::TransformState::World, &identityMatrix);
    // The rest is the fixed default: depth test on, stage 0 colour from texture and current colour
    // with linear filtering, counter-clockwise culling, source-alpha blending, no ambient light,
    // specular and normalised normals on, Gouraud shading.
    device->setRenderState(gfx::rs::kZEnable, 1);
    device->setTextureStageState(0, gfx::tss::kColorArg1, gfx::kTaTexture);
    device->setTextureStageState(0, gfx::tss::kColorArg2, gfx::kTaCurrent);
    device->setTextureStageState(0, gfx::tss::kMagFilter, gfx::kTexfLinear);
    device->setTextureStageState(0, gfx::tss::kMinFilter, gfx::kTexfLinear);
    device->setTextureStageState(0, gfx::tss::kMipFilter, gfx::kTexfLinear);
    device->setTextureStageState(0, gfx::tss::kMaxMipLevel, 0);
    device->setRenderState(gfx::rs::kCullMode, gfx::kCullCcw);
    device->setRenderState(gfx::rs::kAlphaBlendEnable, 1);
    device->setRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
    device->setRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    device->setTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopSelectArg1);
    device->setRenderState(gfx::rs::kAmbient, 0);
    device->setRenderState(gfx::rs::kSpecularEnable, 1);
    device->setRenderState(gfx::rs::kNormalizeNormals, 1);
    device->setRenderState(gfx::rs::kShadeMode, gfx::kShadeGouraud);
}

bool GraphicsDevice::BeginFrame() {
    if (!device) return false;
    const gfx::Result level = device->testCooperativeLevel();
    // The device can be reset now. It is reset with the same parameters and the default state is
    // reapplied, but this frame is still skipped, so drawing resumes on the next call.
    if (level == gfx::kDeviceNotReset) {
        if (!gfx::succeeded(device->reset(&presentParams))) {
            log.Error("O Device do Direct3D não pôde ser recriado.");
            return false;
        }
        ApplyDefaultState();
        return false;
    }
    // Still lost and not yet resettable: the frame is skipped with no log, so each frame keeps
    // polling until the not-reset state appears.
    if (level == gfx::kDeviceLost) return false;
    if (!gfx::succeeded(device->beginScene())) {
        log.Warning("Não foi possivel iniciar a cena.");
        return false;
    }
    // Stamped only once the scene opened, so a skipped frame never starts a measurement.
    frameStart = Now();
    return true;
}

bool GraphicsDevice::Clear(uint32_t colour) {
    // Clears the colour target to `colour`, depth to 1.0 (the far end of the viewport range) and
    // stencil to 0.
    if (!device || !gfx::succeeded(device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer,
                                                 colour, 1.0f, 0))) {
        log.Warning("Não foi possivel limpar surface direct3d.");
        return false;
    }
    return true;
}

bool GraphicsDevice::EndFrame() {
    if (!device || !gfx::succeeded(device->endScene())) {
        log.Warning("Não foi possivel fechar a cena.");
        return false;
    }
    return true;
}

bool GraphicsDevice::Flip() {
    if (!device || !gfx::succeeded(device->present())) {
        log.Warning("Não foi possível efetuar flip.");
        return false;
    }
    frameEnd = Now();
    // Measures from BeginFrame's stamp to after present. Time spent between Flip and the next
    // BeginFrame is not counted, so the rate can read higher than the real one.
    frameTime = frameEnd - frameStart;
    framesThisSecond += 1;
    secondAccumulator += frameTime;
    // At 60 frames of about 0.0167 s, the 60th frame brings the sum to 1.0, giving fps 60. The sum
    // is reset to 0, not reduced by 1.0, so each second's overshoot is dropped.
    if (secondAccumulator >= 1.0) {
        fps = framesThisSecond;
        framesThisSecond = 0;
        // Halves toward each new rate rather than averaging all seconds. Starting from 0, two
        // seconds at 60 give 30 and then 45.
        fpsAverage = (fpsAverage + fps) >> 1;
        secondAccumulator = 0;
        if (fps > fpsMax) fpsMax = fps;
        if (fps < fpsMin) fpsMin = fps;
    }
    return true;
}

double GraphicsDevice::Now() {
    // Zero until Init succeeds; after that, counter ticks divided by ticks per second.
    if (counterFrequency == 0) return 0.0;
    return static_cast<double>(clock->counter()) / static_cast<double>(counterFrequency);
}

void GraphicsDevice::UseClock(platform::Clock* newClock) {
    // Null restores the monotonic clock. The frequency is refreshed only once Init has set one, so
    // the 0-before-Init rule still holds.
    clock = newClock ? newClock : &platform::monotonicClock();
    if (counterFrequency != 0) counterFrequency = clock->frequency();
}

void GraphicsDevice::LogFrameRateStats() {
    // Blank lines frame the three statistic lines in the log.
    log.Write("%s", "");
    log.Write("Menor taxa de framerate..: %d fps.", fpsMin);
    log.Write("Taxa média de framerate..: %d fps.", fpsAverage);
    log.Write("Maior taxa de framerate..: %d fps.", fpsMax);
    log.Write("%s", "");
}

bool GraphicsDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (!device) return false;
    const gfx::Result r = device->setRenderState(state, value);
    if (gfx::succeeded(r)) return true;
    // Only an invalid call is logged; any other failure returns false silently.
    if (r == gfx::kInvalidCall)
        log.Warning("Chamada inválida em SetRenderState (%d,%d)", static_cast<int32_t>(state),
                    static_cast<int32_t>(value));
    return false;
}

bool GraphicsDevice::GetRenderState(uint32_t state, uint32_t* value) {
    if (!device) return false;
    const gfx::Result r = device->getRenderState(state, value);
    if (gfx::succeeded(r)) return true;
    if (r == gfx::kInvalidCall)
        log.Warning("Chamada inválida em GetRenderState (%d,%d)", static_cast<int32_t>(state),
                    static_cast<int32_t>(reinterpret_cast<uintptr_t>(value)));
    return false;
}

bool GraphicsDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (!device) return false;
    const gfx::Result r = device->setTextureStageState(stage, type, value);
    if (gfx::succeeded(r)) return true;
    if (r == gfx::kInvalidCall)
        log.Warning("Chamada inválida em SetTextureStageState (%d,%d,%d)",
                    static_cast<int32_t>(stage), static_cast<int32_t>(type),
                    static_cast<int32_t>(value));
    return false;
}

bool GraphicsDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) {
    if (!device) return false;
    const gfx::Result r = device->getTextureStageState(stage, type, value);
    if (gfx::succeeded(r)) return true;
    if (r == gfx::kInvalidCall)
        log.Warning("Chamada inválida em GetTextureStageState (%d,%d,%d)",
                    static_cast<int32_t>(stage), static_cast<int32_t>(type),
                    static_cast<int32_t>(reinterpret_cast<uintptr_t>(value)));
    return false;
}

bool GraphicsDevice::SetWireframe(bool wireframe) {
    // Goes through SetRenderState, so an invalid call is logged twice: first by the wrapper, then
    // here with the mode.
    if (!SetRenderState(gfx::rs::kFillMode, wireframe ? gfx::kFillWireframe : gfx::kFillSolid)) {
        if (wireframe)
            log.Warning("Erro ao setar fill mode como wireframe.");
        else
            log.Warning("Erro ao setar fill mode como solid.");
        return false;
    }
    return true;
}

void GraphicsDevice::SetFog(uint32_t colour, float start, float end, float density,
                            uint32_t vertexFogMode) {
    SetRenderState(gfx::rs::kFogColor, colour);
    // Float fog states travel as bit patterns. The results are ignored, and fog stays as it was
    // until EnableFog.
    SetRenderState(gfx::rs::kFogStart, FloatBits(start));
    SetRenderState(gfx::rs::kFogEnd, FloatBits(end));
    SetRenderState(gfx::rs::kFogDensity, FloatBits(density));
    SetRenderState(gfx::rs::kFogVertexMode, vertexFogMode);
}

void GraphicsDevice::EnableFog(bool enable) {
    SetRenderState(gfx::rs::kFogEnable, enable ? 1 : 0);
}

gfx::Material GraphicsDevice::MakeMaterial(float diffuseR, float diffuseG, float diffuseB,
                                           float ambientR, float ambientG, float ambientB,
                                           float specularR, float specularG, float specularB,
                                           float emissiveR, float emissiveG, float emissiveB,
                                           float power) {
    gfx::Material material{};
    material.diffuse = {diffuseR, diffuseG, diffuseB, 1.0f};
    material.ambient = {ambientR, ambientG, ambientB, 1.0f};
    material.specular = {specularR, specularG, specularB, 1.0f};
    material.emissive = {emissiveR, emissiveG, emissiveB, 1.0f};
    material.power = power;
    return material;
}

bool GraphicsDevice::SetWorldTranslation(float x, float y, float z) {
    // Replaces the whole world matrix, discarding any rotation or scaling an earlier SetWorld
    // built.
    worldMatrix = gfx::matrixTranslation(x, y, z);
    if (!device ||
        !gfx::succeeded(device->setTransform(gfx::TransformState::World, &worldMatrix))) {
        log.Warning("Não foi possivel efetuar transformaçao WORLD.");
        return false;
    }
    return true;
}

bool GraphicsDevice::SetWorld(float x, float y, float z, float angleX, float angleY, float angleZ,
                              float scaleX, float scaleY, float scaleZ, int32_t order) {
    const gfx::Matrix translation = gfx::matrixTranslation(x, y, z);
    // With row vectors, X*Y*Z applies the X rotation first, then Y, then Z.
    const gfx::Matrix rotation = gfx::matrixMultiply(
        gfx::matrixMultiply(gfx::matrixRotationX(angleX), gfx::matrixRotationY(angleY)),
        gfx::matrixRotationZ(angleZ));
    const gfx::Matrix scaling = gfx::matrixScaling(scaleX, scaleY, scaleZ);
    // The part first in the sequence acts first on a row vector.
    const gfx::Matrix* sequence[3] = {nullptr, nullptr, nullptr};
    switch (order) {
        case 1:
            // For order 1 the world is S*R*T, so a vertex is scaled, then rotated, then moved.
            sequence[0] = &scaling, sequence[1] = &rotation, sequence[2] = &translation;
            break;
        case 2:
            sequence[0] = &scaling, sequence[1] = &translation, sequence[2] = &rotation;
            break;
        case 3:
            sequence[0] = &translation, sequence[1] = &rotation, sequence[2] = &scaling;
            break;
        case 4:
            sequence[0] = &translation, sequence[1] = &scaling, sequence[2] = &rotation;
            break;
        case 5:
            sequence[0] = &rotation, sequence[1] = &scaling, sequence[2] = &translation;
            break;
        case 6:
            sequence[0] = &rotation, sequence[1] = &translation, sequence[2] = &scaling;
            break;
        default:
            break;
    }
    // Multiplying in sequence order keeps the first part acting first. An unknown order leaves
    // every slot null, and the identity is still sent to the device.
    worldMatrix = gfx::matrixIdentity();
    for (const gfx::Matrix* part : sequence)
        if (part) worldMatrix = gfx::matrixMultiply(worldMatrix, *part);
    if (!device ||
        !gfx::succeeded(device->setTransform(gfx::TransformState::World, &worldMatrix))) {
        log.Warning("Não foi possivel efetuar transformaçao WORLD.");
        return false;
    }
    return true;
}

bool GraphicsDevice::SetViewport(uint32_t x, uint32_t y, uint32_t width_, uint32_t height_) {
    // Depth range fixed at 0 to 1.
    const gfx::Viewport viewport{x, y, width_, height_, 0.0f, 1.0f};
    if (!device || !gfx::succeeded(device->setViewport(&viewport))) {
        log.Warning("Erro ao setar viewport (%d,%d,%d,%d).", static_cast<int32_t>(x),
                    static_cast<int32_t>(y), static_cast<int32_t>(width_),
                    static_cast<int32_t>(height_));
        return false;
    }
    return true;
}

void GraphicsDevice::SetPointFilter(uint32_t stage) {
    // Point sampling for magnification, minification and between mip levels of the stage, with the
    // results ignored.
    SetTextureStageState(stage, gfx::tss::kMagFilter, gfx::kTexfPoint);
    SetTextureStageState(stage, gfx::tss::kMinFilter, gfx::kTexfPoint);
    SetTextureStageState(stage, gfx::tss::kMipFilter, gfx::kTexfPoint);
}

void GraphicsDevice::SetTextureFilter(uint32_t filter, uint32_t stage) {
    SetTextureStageState(stage, gfx::tss::kMagFilter, filter);
    SetTextureStageState(stage, gfx::tss::kMinFilter, filter);
    SetTextureStageState(stage, gfx::tss::kMipFilter, filter);
}

uint32_t GraphicsDevice::GetMemoryUsage() {
    const uint64_t total = mappedImageBytes() + heapBytesInUse();
    // Clamped to fit the return type: 5 GiB reports 4294967295.
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

}  // namespace kzt
