// Writes the seed corpus of every fuzz target from the build's own data: small packages made
// of real members of Data/gfx.kpf, its glyph-size table, real pictures, a settings file and a
// script with every kind of event.
//
//   make_fuzz_seeds <build directory with Data/> <corpus directory>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/config_record.h"
#include "engine/package_file.h"
#include "tools/common/canvas.h"
#include "tools/common/file_io.h"
#include "tools/common/image_io.h"
#include "tools/common/map_package.h"
#include "tools/common/package_writer.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", message.c_str());
    std::exit(1);
}

// Every member of a package by name, read with the engine's reader.
std::map<std::string, std::string> readMembers(const fs::path& path) {
    kzt::PackageFile reader;
    if (!reader.open(path.c_str(), "")) fail(path.string() + ": the package reader refuses it");
    std::map<std::string, std::string> members;
    for (int32_t i = 0; i < reader.count(); ++i) {
        const kzt::PackageEntry& entry = reader.entry(i);
        std::string& bytes = members[entry.name];
        if (entry.size == 0) continue;
        uint8_t* buffer = nullptr;
        if (reader.readData(i, &buffer, true) != entry.size) fail("cannot read " + entry.name);
        bytes.assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(entry.size));
        std::free(buffer);
    }
    return members;
}

// Members of gfx.kpf up to this size make up the small seed packages.
constexpr size_t kSmallMember = 2048;
constexpr int kSeedPictureSide = 32;
constexpr size_t kMaskSeed = 4096;

void writeSeed(const fs::path& corpus, const std::string& target, const std::string& name,
               const std::string& bytes) {
    fs::create_directories(corpus / target);
    std::string error;
    if (!tools::writeFileAtomically((corpus / target / name).string(), bytes, &error)) fail(error);
}

std::string package(const std::vector<tools::PackageMember>& members) {
    std::string bytes, error;
    if (!tools::buildPackage(members, &bytes, &error)) fail(error);
    return bytes;
}

std::string settingsFile(int32_t width, int32_t height, int8_t bpp, bool fullscreen) {
    std::string bytes("[KZTCFGFileV10]", 16);
    kzt::ConfigRecord record{
        width, height, bpp, 0, static_cast<uint8_t>(fullscreen), 0, {1, 1, 1, 1, 1, 1, 1}, 0};
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return bytes;
}

// A 32x32 corner of a picture, as a run-length TGA.
std::string smallPicture(const std::string& bytes) {
    tools::Canvas picture;
    std::string error;
    if (!tools::decodeImage(bytes, &picture, &error)) fail(error);
    return tools::encodeTga(picture.crop(0, 0, kSeedPictureSide, kSeedPictureSide));
}

// A terrain of the map's size, ground below a sloping line: run-length TGA of a few KiB.
std::string smallTerrain() {
    tools::Canvas terrain(tools::kMapWidth, tools::kMapHeight);
    for (int y = 0; y < tools::kMapHeight; ++y) {
        for (int x = 0; x < tools::kMapWidth; ++x) {
            if (y > 400 + x / 8) terrain.at(x, y) = tools::rgb(0x806040);
        }
    }
    return tools::encodeTga(terrain);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fuzz_seeds BUILD_DIR CORPUS_DIR\n");
        return 2;
    }
    const fs::path build = argv[1];
    const fs::path corpus = argv[2];
    const std::map<std::string, std::string> gfx = readMembers(build / "Data" / "gfx.kpf");

    std::vector<tools::PackageMember> small;
    for (const auto& [name, bytes] : gfx) {
        if (bytes.size() <= kSmallMember) small.push_back({name, bytes});
    }
    std::sort(small.begin(), small.end(),
              [](const auto& a, const auto& b) { return a.bytes.size() < b.bytes.size(); });
    small.resize(std::min<size_t>(small.size(), 3));
    const std::string glyphSizes = gfx.at("fonte01.dat");

    for (const char* target : {"package_file_fuzz", "kpf_fuzz"}) {
        writeSeed(corpus, target, "small.kpf", package(small));
        writeSeed(corpus, target, "empty_member.kpf", package({{"vazio.txt", ""}, small[0]}));
        writeSeed(corpus, target, "glyph_sizes.kpf", package({{"fonte01.dat", glyphSizes}}));
    }
    writeSeed(corpus, "glyph_sizes_fuzz", "fonte01.dat", glyphSizes);
    writeSeed(corpus, "glyph_sizes_fuzz", "short.dat", glyphSizes.substr(0, 100));

    writeSeed(corpus, "config_record_fuzz", "defaults.cfg", settingsFile(640, 480, 0, false));
    writeSeed(corpus, "config_record_fuzz", "fullscreen.cfg", settingsFile(800, 600, 32, true));
    writeSeed(corpus, "config_record_fuzz", "short.cfg",
              settingsFile(1024, 768, 16, true).substr(0, 24));

    writeSeed(corpus, "scripted_input_fuzz", "all_events.txt",
              "# every kind of event\n"
              "0 mouse 320 240\n"
              "1 key down RIGHT\n"
              "2 key up right\r\n"
              "3\tkey down 57\n"
              "3 key down F12  # comment\n"
              "4 button down 0\n"
              "5 button up 3\n"
              "6 mouse -5 1000000\n"
              "7 quit\n");
    writeSeed(corpus, "scripted_input_fuzz", "unsorted.txt", "5 key down A\n2 quit\n5 key up A\n");

    for (const char* name : {"vento.tga", "novamira.tga"}) {
        const std::string corner = smallPicture(gfx.at(name));
        writeSeed(corpus, "mapmaker_fuzz", std::string(name) + ".tga", corner);
        tools::Canvas picture;
        std::string error;
        if (!tools::decodeImage(corner, &picture, &error)) fail(name + (": " + error));
        writeSeed(corpus, "mapmaker_fuzz", std::string(name) + ".png", tools::encodePng(picture));
    }
    writeSeed(corpus, "mapmaker_fuzz", "terrain.tga", smallTerrain());

    // The map loader's input: a choice byte (0..14 a tile, 15 the background, 16 the mask,
    // 17 the whole file), then the bytes; real members of the test map, cut small.
    const std::map<std::string, std::string> map =
        readMembers(build / "Data" / "Mapas" / "Mapa Teste.map");
    const std::string tile = smallPicture(map.at("01.tga"));
    writeSeed(corpus, "map_loader_fuzz", "tile.bin", '\x00' + tile);
    writeSeed(corpus, "map_loader_fuzz", "background.bin",
              '\x0f' + smallPicture(map.at("fundo.tga")));
    writeSeed(corpus, "map_loader_fuzz", "mask.bin",
              '\x10' + map.at("mask.raw").substr(0, kMaskSeed));
    std::vector<tools::PackageMember> members;
    for (int t = 0; t < tools::kTileCount; ++t) members.push_back({tools::tileMemberName(t), tile});
    members.push_back({"fundo.tga", tile});
    members.push_back({"mask.raw", map.at("mask.raw").substr(0, kMaskSeed)});
    writeSeed(corpus, "map_loader_fuzz", "whole.bin", '\x11' + package(members));
    return 0;
}
