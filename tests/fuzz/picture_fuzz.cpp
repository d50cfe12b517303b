// Fuzz target: picture bytes through the texture path, every format the loader accepts (the
// format is told from the content), with the header read on its own as well.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/device.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/gfx/image_loader.h"
#include "platform/gfx/ref.h"

namespace {

// One small headless device for the whole run.
gfx::Device* device() {
    static gfx::HeadlessPresenter presenter(8, 8);
    static gfx::Direct3D* direct3D = gfx::direct3DCreate(220);
    static gfx::Device* created = [] {
        gfx::PresentParameters parameters{};
        parameters.windowed = 1;
        parameters.swapEffect = gfx::kSwapEffectDiscard;
        parameters.backBufferCount = 1;
        gfx::Device* d = nullptr;
        direct3D->createDevice(0, gfx::kDeviceTypeHal, &presenter,
                               gfx::kCreateMixedVertexProcessing, &parameters, &d);
        return d;
    }();
    return created;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gfx::ImageInfo header{};
    const bool hasHeader = gfx::succeeded(gfx::getImageInfoFromMemory(data, size, &header));

    gfx::Ref<gfx::Texture> texture;
    gfx::ImageInfo decoded{};
    const gfx::Result result = gfx::createTextureFromMemoryEx(
        device(), data, size, 0, 0, gfx::Format::A4R4G4B4, gfx::Pool::Managed, gfx::kFilterLinear,
        gfx::kFilterLinear, 0xFF000000u, &decoded, texture.put());
    if (gfx::succeeded(result)) {
        // A picture that decodes has the size its header declared, within the bound.
        if (!hasHeader || decoded.width != header.width || decoded.height != header.height ||
            decoded.width > gfx::kMaxImageSide || decoded.height > gfx::kMaxImageSide) {
            __builtin_trap();
        }
    } else if (texture || result == gfx::kInvalidCall) {
        __builtin_trap();
    }
    return 0;
}
