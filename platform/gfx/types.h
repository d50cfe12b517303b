#pragma once
// Numbers and records of the graphics platform the engine was written against: result codes,
// pixel formats, state codes, matrices, lights, materials and viewports.

#include <cstdint>

namespace gfx {

// Result codes (negative: failure).
using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kFail = static_cast<Result>(0x80004005u);
inline constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kInvalidCall = static_cast<Result>(0x8876086Cu);
inline constexpr Result kDeviceLost = static_cast<Result>(0x88760868u);
inline constexpr Result kDeviceNotReset = static_cast<Result>(0x88760869u);
inline constexpr Result kNotAvailable = static_cast<Result>(0x8876086Au);
inline constexpr Result kOutOfVideoMemory = static_cast<Result>(0x8876017Cu);
inline constexpr Result kInvalidData = static_cast<Result>(0x88760B59u);  // undecodable image
inline bool succeeded(Result r) {
    return r >= 0;
}

// Pixel formats, by their platform codes.
enum class Format : uint32_t {
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    A2B10G10R10 = 31,
    G16R16 = 34,
    D16 = 80,
};

// Render states used by the engine (the device accepts every code of the platform's table,
// these are the ones with names here).
namespace rs {
inline constexpr uint32_t kZEnable = 7;
inline constexpr uint32_t kFillMode = 8;
inline constexpr uint32_t kShadeMode = 9;
inline constexpr uint32_t kZWriteEnable = 14;
inline constexpr uint32_t kAlphaTestEnable = 15;
inline constexpr uint32_t kSrcBlend = 19;
inline constexpr uint32_t kDestBlend = 20;
inline constexpr uint32_t kCullMode = 22;
inline constexpr uint32_t kZFunc = 23;
inline constexpr uint32_t kAlphaRef = 24;
inline constexpr uint32_t kAlphaFunc = 25;
inline constexpr uint32_t kAlphaBlendEnable = 27;
inline constexpr uint32_t kFogEnable = 28;
inline constexpr uint32_t kSpecularEnable = 29;
inline constexpr uint32_t kFogColor = 34;
inline constexpr uint32_t kFogStart = 36;
inline constexpr uint32_t kFogEnd = 37;
inline constexpr uint32_t kFogDensity = 38;
inline constexpr uint32_t kTextureFactor = 60;
inline constexpr uint32_t kLighting = 137;
inline constexpr uint32_t kAmbient = 139;
inline constexpr uint32_t kFogVertexMode = 140;
inline constexpr uint32_t kColorVertex = 141;
inline constexpr uint32_t kNormalizeNormals = 143;
inline constexpr uint32_t kDiffuseMaterialSource = 145;
inline constexpr uint32_t kSpecularMaterialSource = 146;
inline constexpr uint32_t kAmbientMaterialSource = 147;
inline constexpr uint32_t kEmissiveMaterialSource = 148;
inline constexpr uint32_t kPointSize = 154;
inline constexpr uint32_t kPointSizeMin = 155;
inline constexpr uint32_t kPointScaleA = 158;
inline constexpr uint32_t kPatchSegments = 164;
inline constexpr uint32_t kPointSizeMax = 166;
}  // namespace rs

// Render-state values.
inline constexpr uint32_t kCullNone = 1, kCullCw = 2, kCullCcw = 3;
inline constexpr uint32_t kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3;
inline constexpr uint32_t kShadeFlat = 1, kShadeGouraud = 2;
// Blend factors; the two "both" modes set the destination factor as well.
inline constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4,
                          kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7,
                          kBlendInvDestAlpha = 8, kBlendDestColor = 9, kBlendInvDestColor = 10,
                          kBlendSrcAlphaSat = 11, kBlendBothSrcAlpha = 12,
                          kBlendBothInvSrcAlpha = 13;
// Comparison functions of the depth and alpha tests.
inline constexpr uint32_t kCmpNever = 1, kCmpLess = 2, kCmpEqual = 3, kCmpLessEqual = 4,
                          kCmpGreater = 5, kCmpNotEqual = 6, kCmpGreaterEqual = 7, kCmpAlways = 8;
// Where lit vertices take a colour from: the material or the vertex's diffuse colour.
inline constexpr uint32_t kMaterialSource = 0, kColour1Source = 1;

// Texture-stage state types (stages 0 to 7).
namespace tss {
inline constexpr uint32_t kColorOp = 1;
inline constexpr uint32_t kColorArg1 = 2;
inline constexpr uint32_t kColorArg2 = 3;
inline constexpr uint32_t kAlphaOp = 4;
inline constexpr uint32_t kAlphaArg1 = 5;
inline constexpr uint32_t kAlphaArg2 = 6;
inline constexpr uint32_t kTexCoordIndex = 11;
inline constexpr uint32_t kAddressU = 13;
inline constexpr uint32_t kAddressV = 14;
inline constexpr uint32_t kBorderColor = 15;
inline constexpr uint32_t kMagFilter = 16;
inline constexpr uint32_t kMinFilter = 17;
inline constexpr uint32_t kMipFilter = 18;
inline constexpr uint32_t kMaxMipLevel = 20;
inline constexpr uint32_t kMaxAnisotropy = 21;
inline constexpr uint32_t kAddressW = 25;
inline constexpr uint32_t kColorArg0 = 26;
inline constexpr uint32_t kAlphaArg0 = 27;
inline constexpr uint32_t kResultArg = 28;
}  // namespace tss
inline constexpr uint32_t kMaxTextureStages = 8;

// Texture operations and arguments.
inline constexpr uint32_t kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4,
                          kTopModulate2x = 5, kTopModulate4x = 6, kTopAdd = 7, kTopAddSigned = 8,
                          kTopSubtract = 10, kTopAddSmooth = 11, kTopBlendDiffuseAlpha = 12,
                          kTopBlendTextureAlpha = 13, kTopBlendFactorAlpha = 14,
                          kTopBlendCurrentAlpha = 16;
// An argument: a register in the low four bits, and modifiers.
inline constexpr uint32_t kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3;
inline constexpr uint32_t kTaSelectMask = 0x0F, kTaComplement = 0x10, kTaAlphaReplicate = 0x20;
// Texture filters of the device (stage states) ...
inline constexpr uint32_t kTexfNone = 0, kTexfPoint = 1, kTexfLinear = 2;
// ... and image filters of texture creation from images.
inline constexpr uint32_t kFilterNone = 1, kFilterPoint = 2, kFilterLinear = 3;
// Texture addressing.
inline constexpr uint32_t kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3,
                          kAddressBorder = 4, kAddressMirrorOnce = 5;

// Transform states.
enum class TransformState : uint32_t { View = 2, Projection = 3, World = 256 };

// Clear flags.
inline constexpr uint32_t kClearTarget = 1, kClearZBuffer = 2;

// The one vertex format the device draws: position, diffuse colour, one texture pair.
inline constexpr uint32_t kFvfXyzDiffuseTex1 = 0x142;

enum class PrimitiveType : uint32_t { TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };

// Memory pools of textures.
enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2 };

// Swap effect and presentation interval codes.
inline constexpr uint32_t kSwapEffectDiscard = 1;
inline constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

// Device creation flags and type.
inline constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
inline constexpr uint32_t kCreateMixedVertexProcessing = 0x80;
inline constexpr uint32_t kDeviceTypeHal = 1;

// 4x4 matrix, row-major, row vectors (a point p becomes p * M), translation in row 4.
struct Matrix {
    float m[4][4];
};

struct Vector3 {
    float x, y, z;
};

struct ColorValue {
    float r, g, b, a;
};

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type;
    ColorValue diffuse, specular, ambient;
    Vector3 position, direction;
    float range, falloff, attenuation0, attenuation1, attenuation2, theta, phi;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power;
};

struct Viewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

// Display mode of the desktop.
struct DisplayMode {
    uint32_t width, height, refreshRate;
    Format format;
};

// Presentation parameters (13 fields), kept by the caller for reset.
struct PresentParameters {
    uint32_t backBufferWidth;   // 0 in a window: the client area's
    uint32_t backBufferHeight;  // 0 in a window: the client area's
    Format backBufferFormat;    // Unknown in a window: the desktop's
    uint32_t backBufferCount;
    uint32_t multiSampleType;
    uint32_t swapEffect;
    void* deviceWindow;
    int32_t windowed;
    int32_t enableAutoDepthStencil;
    Format autoDepthStencilFormat;
    uint32_t flags;
    uint32_t fullScreenRefreshRate;
    uint32_t presentationInterval;
};

// Level description of a texture.
struct SurfaceDesc {
    Format format;
    uint32_t width, height;
};

// A locked texture level: the first pixel and the bytes per row.
struct LockedRect {
    int32_t pitch;
    void* bits;
};

}  // namespace gfx
