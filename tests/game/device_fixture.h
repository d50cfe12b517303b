#pragma once
// A software graphics device on a headless 640x480 target, set up for the game's 2-D drawing,
// and package files made in code: map packages and a small graphics package.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/headless_presenter.h"
#include "platform/gfx/ref.h"
#include "tools/common/canvas.h"

namespace game_fixtures {

class Device {
  public:
    Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    gfx::Device* get() { return device_.get(); }
    // Starts a frame cleared to `colour`, with the orthographic 640x480 projection (world y
    // up from the bottom edge), alpha blending and texture alpha modulated into the sprites'.
    void beginFrame(uint32_t colour);
    void endFrame();
    // The back buffer's pixel (X8R8G8B8).
    uint32_t pixel(int32_t x, int32_t y);

  private:
    gfx::HeadlessPresenter presenter_;
    gfx::Ref<gfx::Direct3D> d3d_;
    gfx::Ref<gfx::Device> device_;
};

// Colour channels within `tolerance` of each other (16-bit textures widen to 8 bits).
bool sameColour(uint32_t a, uint32_t b, int tolerance = 8);
uint32_t toArgb(tools::Rgba c);

// The members of a map package. Tile t is opaque in `tileColour(t)` on the ground rows of the
// 1280x768 map and transparent above them; the mask says the same. The background is 64x64
// with four quadrants of backgroundQuadrant(0..3) (top-left, top-right, bottom-left,
// bottom-right).
struct MapLayout {
    std::map<std::string, std::string> members;  // name -> bytes
};
tools::Rgba tileColour(int tile);
tools::Rgba backgroundQuadrant(int quadrant);
// `groundFrom`: first ground row (everything below it is ground); 768: no ground.
MapLayout mapLayout(int32_t groundFrom);
// Writes the package to `path`.
void writeMap(const std::filesystem::path& path, const MapLayout& layout);

// Writes "Data/gfx.kpf" under `root` with the players' and the particles' pictures (p1..p8,
// mobile01..mobile10, explosao.tga), each a small opaque picture, leaving out `omit`.
void writeGfxPackage(const std::filesystem::path& root, const std::string& omit = "");

}  // namespace game_fixtures
