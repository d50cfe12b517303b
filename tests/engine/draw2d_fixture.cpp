/*
 * Builds the headless software device and the image inputs that the 2-D drawing tests use.
 * TestDevice creates a device on its own HeadlessPresenter and sets a half-pixel orthographic
 * projection, alpha blending and point-sampled texture modulation. It reads back pixels and writes
 * PNGs. makeTexture fills level 0 of a new texture from an ARGB callback, packing each pixel into
 * the chosen format. makeTga and makeTgaHeaderOnly build uncompressed 32-bit TGA files in memory,
 * the second with fewer pixels than its header claims.
 */
#include "tests/engine/draw2d_fixture.h"

#include <stdexcept>

#include "platform/gfx/math3d.h"

namespace draw2d_test {

// presenter_ is declared before d3d_ and device_, so it is built before the device that uses it
// and destroyed after it.
TestDevice::TestDevice(uint32_t width, uint32_t height)
    : width_(width), height_(height), presenter_(width, height) {
    d3d_ = gfx::Ref<gfx::Direct3D>::adopt(gfx::direct3DCreate(220));
    // Both creation steps throw instead of returning, so a test never holds a TestDevice without a
    // working device.
    if (!d3d_) throw std::runtime_error("no graphics platform");
    gfx::PresentParameters params{};
    params.backBufferCount = 1;
    params.swapEffect = gfx::kSwapEffectDiscard;
    params.windowed = 1;
    params.presentationInterval = gfx::kPresentIntervalImmediate;
    if (!gfx::succeeded(d3d_->createDevice(0, gfx::kDeviceTypeHal, &presenter_,
                                           gfx::kCreateSoftwareVertexProcessing, &params,
                                           device_.put())))
        throw std::runtime_error("device creation failed");

    // Pixel centres lie on whole screen coordinates; shifting the view by half a pixel puts
    // them on half-pixel world coordinates, so a quad from world x to x + w covers w whole
    // pixels and samples its texels at their centres, never on their edges.
    const gfx::Matrix projection =
        gfx::matrixOrthoOffCenterLH(0.5f, static_cast<float>(width) + 0.5f, -0.5f,
                                    static_cast<float>(height) - 0.5f, 0.0f, 10.0f);
    device_->setTransform(gfx::TransformState::Projection, &projection);
    // Lighting and depth testing are off, so vertex colours and draw order alone decide the
    // result; each later quad blends over earlier ones by its source alpha.
    device_->setRenderState(gfx::rs::kLighting, 0);
    device_->setRenderState(gfx::rs::kZEnable, 0);
    device_->setRenderState(gfx::rs::kAlphaBlendEnable, 1);
    device_->setRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
    device_->setRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    // Colour and alpha are both texel times vertex colour. Point filtering without mipmaps keeps
    // every pixel equal to a single texel.
    device_->setTextureStageState(0, gfx::tss::kColorOp, gfx::kTopModulate);
    device_->setTextureStageState(0, gfx::tss::kColorArg1, gfx::kTaTexture);
    device_->setTextureStageState(0, gfx::tss::kColorArg2, gfx::kTaDiffuse);
    device_->setTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopModulate);
    device_->setTextureStageState(0, gfx::tss::kAlphaArg1, gfx::kTaTexture);
    device_->setTextureStageState(0, gfx::tss::kAlphaArg2, gfx::kTaDiffuse);
    device_->setTextureStageState(0, gfx::tss::kMagFilter, gfx::kTexfPoint);
    device_->setTextureStageState(0, gfx::tss::kMinFilter, gfx::kTexfPoint);
    device_->setTextureStageState(0, gfx::tss::kMipFilter, gfx::kTexfNone);
    // The back buffer starts as all zero, so reads are defined even before the first draw.
    clear(0);
}

void TestDevice::clear(uint32_t colour) {
    device_->clear(0, nullptr, gfx::kClearTarget, colour, 1.0f, 0);
}

uint32_t TestDevice::rgb(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(width_) || y >= static_cast<int32_t>(height_))
        return 0xDEADBEEF;
    const gfx::Device::BackBuffer bb = device_->backBuffer();
    // pitch is counted in pixels here, since it indexes the pixel array directly; the top byte is
    // dropped because the device leaves it unspecified.
    return bb.pixels[static_cast<size_t>(y) * bb.pitch + static_cast<size_t>(x)] & 0x00FFFFFFu;
}

bool TestDevice::writePng(const std::string& path) const {
    const gfx::Device::BackBuffer bb = device_->backBuffer();
    return gfx::writePngFile(path, bb.pixels, bb.width, bb.height, bb.pitch);
}

gfx::Ref<gfx::Texture> makeTexture(gfx::Device* device, uint32_t width, uint32_t height,
                                   gfx::Format format,
                                   const std::function<uint32_t(uint32_t x, uint32_t y)>& argb) {
    gfx::Ref<gfx::Texture> texture;
    if (!gfx::succeeded(
            device->createTexture(width, height, 1, 0, format, gfx::Pool::Managed, texture.put())))
        throw std::runtime_error("texture creation failed");
    gfx::LockedRect locked{};
    if (!gfx::succeeded(texture->lockRect(0, &locked))) throw std::runtime_error("lock failed");
    for (uint32_t y = 0; y < height; ++y) {
        // Rows advance by the locked pitch in bytes, which may exceed width times pixel size.
        uint8_t* row = static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(locked.pitch) * y;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = argb(x, y);
            const uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
            switch (format) {
                case gfx::Format::A8R8G8B8:
                case gfx::Format::X8R8G8B8:
                    reinterpret_cast<uint32_t*>(row)[x] = c;
                    break;
                case gfx::Format::A1R5G5B5:
                    // Keeps the top bit of alpha and the top five bits of each colour; for example
                    // 0xFF8040C0 packs to 0x8000 | 0x4000 | 0x0100 | 0x18 = 0xC118.
                    reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(
                        (a & 0x80) << 8 | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
                    break;
                case gfx::Format::A4R4G4B4:
                    // Keeps the top four bits of each channel; 0xFF8040C0 packs to 0xF000 | 0x0800
                    // | 0x0040 | 0x0C = 0xF84C.
                    reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(
                        (a & 0xF0) << 8 | (r & 0xF0) << 4 | (g & 0xF0) | b >> 4);
                    break;
                case gfx::Format::R5G6B5:
                    // Alpha is dropped and green keeps six bits; 0xFF8040C0 packs to 0x8000 |
                    // 0x0200 | 0x18 = 0x8218.
                    reinterpret_cast<uint16_t*>(row)[x] =
                        static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
                    break;
                default:
                    throw std::runtime_error("format not handled by the test helper");
            }
        }
    }
    // The texture is unlocked only after every row has been written; if a format is refused, the
    // throw leaves the lock in place.
    texture->unlockRect(0);
    return texture;
}

namespace {

std::string tgaHeader(uint32_t width, uint32_t height) {
    std::string tga(18, '\0');
    // Byte 2 is image type 2, uncompressed true colour, in the TGA format.
    tga[2] = 2;
    // Width and height are stored as 16-bit little-endian values, so width 300 gives bytes 44 and
    // 1, and sizes above 65535 wrap.
    tga[12] = static_cast<char>(width & 255);
    tga[13] = static_cast<char>(width >> 8);
    tga[14] = static_cast<char>(height & 255);
    tga[15] = static_cast<char>(height >> 8);
    tga[16] = 32;
    // The descriptor byte sets 32 bits per pixel with 8 alpha bits and the top-left origin, which
    // is what makes rows run from the top.
    tga[17] = 0x28;
    return tga;
}

}  // namespace

std::string makeTga(uint32_t width, uint32_t height,
                    const std::function<uint32_t(uint32_t x, uint32_t y)>& argb) {
    std::string tga = tgaHeader(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = argb(x, y);
            // TGA stores each pixel as B, G, R, A, so 0x80FF4020 becomes the bytes 0x20, 0x40,
            // 0xFF, 0x80.
            tga.push_back(static_cast<char>(c & 255));
            tga.push_back(static_cast<char>((c >> 8) & 255));
            tga.push_back(static_cast<char>((c >> 16) & 255));
            tga.push_back(static_cast<char>(c >> 24));
        }
    }
    return tga;
}

std::string makeTgaHeaderOnly(uint32_t width, uint32_t height, uint32_t pixelsWritten) {
    std::string tga = tgaHeader(width, height);
    // Writes pixelsWritten pixels of filler no matter what the header claims, so a reader that
    // trusts the header runs past the data.
    tga.append(static_cast<size_t>(pixelsWritten) * 4, '\x7F');
    return tga;
}

}  // namespace draw2d_test
