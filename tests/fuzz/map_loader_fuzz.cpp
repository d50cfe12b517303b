// The map loader on packages built around a fuzzed member. The first byte picks what the rest
// of the input becomes: one of the 15 tiles, the background or the mask of an otherwise valid
// map, or the whole map file. A map that loads gets a crater carved and painted into its
// tiles, which works on whatever picture sizes the members had.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/battlefield.h"
#include "platform/gfx/device.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/gfx/ref.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/common/canvas.h"
#include "tools/common/image_io.h"
#include "tools/common/map_package.h"
#include "tools/common/package_writer.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kSmallPicture = 8;  // side of the valid members' pictures
// Choices 0..14 are the tiles, 15 the background, 16 the mask, 17 the whole map file.
constexpr int kWholeFile = 17;
constexpr int kChoices = kWholeFile + 1;
constexpr int kShortMask = 4 * 1280;  // a mask may be shorter than the map: the rest is free
constexpr int kCraterRadius = 40;

// A software device on a headless target, made once for the process.
class HeadlessDevice {
  public:
    HeadlessDevice() : presenter_(kScreenWidth, kScreenHeight) {
        d3d_ = gfx::Ref<gfx::Direct3D>::adopt(gfx::direct3DCreate(220));
        gfx::PresentParameters parameters{};
        parameters.windowed = 1;
        parameters.swapEffect = gfx::kSwapEffectDiscard;
        parameters.backBufferCount = 1;
        if (d3d_->createDevice(0, gfx::kDeviceTypeHal, &presenter_,
                               gfx::kCreateSoftwareVertexProcessing, &parameters,
                               device_.put()) != gfx::kOk) {
            __builtin_trap();
        }
    }
    gfx::Device* get() { return device_.get(); }

  private:
    gfx::HeadlessPresenter presenter_;
    gfx::Ref<gfx::Direct3D> d3d_;
    gfx::Ref<gfx::Device> device_;
};

// The members of a small valid map: member i is tile i + 1 for i < 15, then the background
// and the mask (ground in the lower rows it covers).
std::vector<tools::PackageMember> validMembers() {
    std::vector<tools::PackageMember> members;
    const std::string picture =
        tools::encodeTga(tools::Canvas(kSmallPicture, kSmallPicture, tools::rgb(0x806040)));
    for (int tile = 0; tile < tools::kTileCount; ++tile) {
        members.push_back({tools::tileMemberName(tile), picture});
    }
    members.push_back({"fundo.tga", picture});
    std::string mask(kShortMask, static_cast<char>(tools::kMaskAir));
    std::fill(mask.begin() + kShortMask / 2, mask.end(), static_cast<char>(tools::kMaskGround));
    members.push_back({"mask.raw", mask});
    return members;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeadlessDevice device;
    static const std::vector<tools::PackageMember> valid = validMembers();
    if (size == 0) return 0;
    fuzz::keepLogSmall();

    const int choice = data[0] % kChoices;
    const std::string bytes(fuzz::asText(data + 1, size - 1));
    std::string package = bytes;
    if (choice != kWholeFile) {
        std::vector<tools::PackageMember> members = valid;
        members[static_cast<size_t>(choice)].bytes = bytes;
        std::string error;
        if (!tools::buildPackage(members, &package, &error)) return 0;
    }
    const std::string directory = fuzz::scratchDirectory().string() + "/";
    fuzz::writeScratchFile("fuzz.map", package);

    shellcast::Battlefield field;
    if (!field.init(kScreenWidth, kScreenHeight, device.get())) __builtin_trap();
    if (!field.load("fuzz.map", directory.c_str(), gfx::Format::A1R5G5B5, gfx::kFilterPoint,
                    gfx::Format::R5G6B5)) {
        return 0;
    }
    field.carveCrater(0, 0, shellcast::Battlefield::kWidth / 2, shellcast::Battlefield::kHeight / 2,
                      kCraterRadius);
    field.paintCraters();
    return 0;
}
