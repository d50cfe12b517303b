// Carving a crater of radius 30 into the terrain, as the game does: the disc is painted clear
// into every 256x256 A1R5G5B5 tile it touches (lock, fill, unlock) and written into the
// collision mask. Craters inside one tile and craters over tile corners (up to four tiles) are
// timed in CPU time of this thread; each figure is the median of several rounds of repeated
// carves at one place. The last line is
//   carve r=30: median M us, worst W us
// with M the median over places inside a tile and W the worst over places near tile corners.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/disc.h"
#include "engine/paint_tex.h"
#include "platform/clock/clock.h"
#include "platform/gfx/device.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/gfx/ref.h"

namespace {

constexpr int32_t kTileSize = 256, kTileColumns = 3, kTileRows = 3;
constexpr int32_t kMapWidth = kTileSize * kTileColumns, kMapHeight = kTileSize * kTileRows;
constexpr int32_t kRadius = 30;
constexpr int kCarvesPerRound = 200, kRounds = 7;

double threadSeconds() {
    return static_cast<double>(platform::threadCpuNanoseconds()) * 1e-9;
}

class Terrain {
  public:
    Terrain() : window_(64, 64), mask_(static_cast<size_t>(kMapWidth) * kMapHeight, 1) {
        d3d_ = gfx::Ref<gfx::Direct3D>::adopt(gfx::direct3DCreate(220));
        gfx::PresentParameters pp{};
        pp.windowed = 1;
        pp.swapEffect = gfx::kSwapEffectDiscard;
        pp.backBufferCount = 1;
        d3d_->createDevice(0, gfx::kDeviceTypeHal, &window_, gfx::kCreateMixedVertexProcessing, &pp,
                           device_.put());
        paint_.createList(kTileColumns * kTileRows, device_.get());
        for (int32_t t = 0; t < kTileColumns * kTileRows; ++t) {
            paint_.createTexture(t, kTileSize, kTileSize, gfx::Format::A1R5G5B5, 1);
            paint_.lock(t);
            paint_.fillRect(0, 0, kTileSize, kTileSize, 120, 90, 40, 255);
            paint_.unlock();
        }
    }
    bool ready() const { return device_ && paint_.count() == kTileColumns * kTileRows; }

    // The game's crater: every touched tile, then the mask.
    void carve(int32_t cx, int32_t cy) {
        for (int32_t m = 0; m < kTileRows; ++m) {
            for (int32_t k = 0; k < kTileColumns; ++k) {
                const int32_t left = kTileSize * k, top = kTileSize * m;
                const bool touched = cx + kRadius >= left && cx - kRadius <= left + kTileSize &&
                                     cy + kRadius >= top && cy - kRadius <= top + kTileSize;
                if (!touched || !paint_.lock(kTileColumns * m + k)) continue;
                paint_.fillCircle(cx - left, cy - top, kRadius, 0, 0, 0, 0);
                paint_.unlock();
            }
        }
        kzt::fillDiscBytes(mask_.data(), kMapWidth, kMapHeight, kMapWidth, cx, cy, kRadius, 0);
    }

  private:
    gfx::HeadlessPresenter window_;
    gfx::Ref<gfx::Direct3D> d3d_;
    gfx::Ref<gfx::Device> device_;
    kzt::PaintTex paint_;
    std::vector<uint8_t> mask_;
};

// Microseconds of one carve at (x, y): the median over rounds.
double carveMicroseconds(Terrain& terrain, int32_t x, int32_t y) {
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        const double start = threadSeconds();
        for (int i = 0; i < kCarvesPerRound; ++i) terrain.carve(x, y);
        rounds.push_back((threadSeconds() - start) / kCarvesPerRound * 1e6);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int main() {
    Terrain terrain;
    if (!terrain.ready()) {
        std::fprintf(stderr, "carve_bench: no device or tiles\n");
        return 1;
    }
    // Inside the middle tile, clear of its edges.
    std::vector<double> inside;
    for (int32_t y = 256 + 40; y <= 512 - 40; y += 44) {
        for (int32_t x = 256 + 40; x <= 512 - 40; x += 44) {
            inside.push_back(carveMicroseconds(terrain, x, y));
        }
    }
    // On and around the four corners of the middle tile.
    double worst = 0;
    for (const int32_t cornerY : {256, 512}) {
        for (const int32_t cornerX : {256, 512}) {
            for (const int32_t d : {-10, 0, 10}) {
                worst = std::max(worst, carveMicroseconds(terrain, cornerX + d, cornerY + d));
            }
        }
    }
    std::sort(inside.begin(), inside.end());
    std::printf(
        "crater radius %d on %dx%d A1R5G5B5 tiles; CPU time of this thread, %d carves "
        "per round, median of %d rounds per place\n",
        kRadius, kTileSize, kTileSize, kCarvesPerRound, kRounds);
    std::printf("inside a tile: %zu places, corners: 12 places\n", inside.size());
    std::printf("carve r=%d: median %.1f us, worst %.1f us\n", kRadius, inside[inside.size() / 2],
                worst);
    return 0;
}
