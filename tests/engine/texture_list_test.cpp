// The texture list: loads from files, built-in images and packages, names folded to lower
// case, lookups and their bounds, refused images, releasing, and the package walk.

#include "engine/texture_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/package_file.h"
#include "platform/gfx/stb_bridge.h"
#include "tests/engine/draw2d_fixture.h"
#include "tests/support/test_support.h"
#include "tools/common/package_writer.h"

namespace {

using draw2d_test::makeTga;
using draw2d_test::TestDevice;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::writeFile;

// Builds a TGA of the given size with every pixel set to argb.
std::string solidTga(uint32_t w, uint32_t h, uint32_t argb) {
    return makeTga(w, h, [=](uint32_t, uint32_t) { return argb; });
}

// Describes mip level 0; the call's result is ignored, so a failed call returns the zeroed
// description.
gfx::SurfaceDesc describe(gfx::Texture* texture) {
    gfx::SurfaceDesc desc{};
    texture->getLevelDesc(0, &desc);
    return desc;
}

// A directory with Data/pacote.kpf holding `members`, opened. (The working directory stays
// where the debug log is.)
struct PackageScene {
    // dir is declared first, so the directory exists before the package opens, and the package is
    // destroyed before the directory is.
    TempDir dir;
    kzt::PackageFile package;
    explicit PackageScene(const std::vector<tools::PackageMember>& members) {
        std::string bytes, error;
        // Builds the package bytes in memory; a build error is printed with the failed
        // expectation.
        EXPECT_TRUE(tools::buildPackage(members, &bytes, &error)) << error;
        writeFile(dir / "Data" / "pacote.kpf", bytes);
        // The package is opened by file name plus its directory with a trailing backslash.
        EXPECT_TRUE(package.open("pacote.kpf", ((dir / "Data").string() + "\\").c_str()));
    }
};

class TextureListTest : public ::testing::Test {
  protected:
    // A 16 x 16 software device that owns every texture these tests make.
    TestDevice device{16, 16};
};

TEST_F(TextureListTest, ALoadWithoutDeviceIsRefusedWhileAListWithOneLoads) {
    LogCapture capture;
    kzt::TextureList list;
    kzt::TextureList withDevice;
    withDevice.setDevice(device.device());
    // The first argument names the file, package member or built-in image; for a built-in image
    // the second is the name it is listed and logged under. With no device set, load refuses and
    // warns.
    EXPECT_FALSE(list.load("xadrez", "Xadrez", 0, gfx::Format::A1R5G5B5, 2, 1,
                           kzt::TextureSource::Resource, nullptr));
    EXPECT_TRUE(withDevice.load("xadrez", "Xadrez", 0, gfx::Format::A1R5G5B5, 2, 1,
                                kzt::TextureSource::Resource, nullptr));
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  ">WARNING: Tentativa de carregar textura sem setar direct3d device.",
                  "> Textura Xadrez carregada com sucesso."}));
    // The refused load adds no entry to its list.
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(withDevice.count(), 1u);
}

TEST_F(TextureListTest, FileNamesAreFoundInAnyCaseAndReportedAsGiven) {
    TempDir dir;
    writeFile(dir / "Imagens" / "Sprite.TGA", solidTga(5, 3, 0xFF00FF00));
    // Files are located as this directory string plus the file name, so it ends in a separator.
    const std::string images = dir.path().string() + "\\Imagens\\";
    LogCapture capture;
    kzt::TextureList list;
    list.setDevice(device.device());
    ASSERT_TRUE(list.load("Sprite.TGA", images.c_str(), 0, gfx::Format::A1R5G5B5, 2, 1,
                          kzt::TextureSource::File, nullptr));
    EXPECT_TRUE(capture.contains("> Textura Sprite.TGA carregada com sucesso."));
    // The list stores the lower-cased name while the log line keeps the name as given.
    EXPECT_EQ(list.entries()[0].name, "sprite.tga");
    gfx::Texture* texture = list.getByIndex(0);
    ASSERT_NE(texture, nullptr);
    // find folds its argument the same way, so any casing matches.
    EXPECT_EQ(list.find("sprite.tga", true), texture);
    EXPECT_EQ(list.find("SPRITE.TGA", true), texture);
    EXPECT_EQ(list.find("sPrItE.tGa", true), texture);
    const gfx::SurfaceDesc desc = describe(texture);
    EXPECT_EQ(desc.format, gfx::Format::A1R5G5B5);
    EXPECT_EQ(desc.width, 8u);  // the next powers of two of 5 x 3
    EXPECT_EQ(desc.height, 4u);
    // Asking for 1 level gives exactly one, with no mip chain.
    EXPECT_EQ(texture->levelCount(), 1u);

    // A missing file is refused with a warning naming the full path, and the list keeps its one
    // entry.
    EXPECT_FALSE(list.load("nada.tga", images.c_str(), 0, gfx::Format::A1R5G5B5, 2, 1,
                           kzt::TextureSource::File, nullptr));
    EXPECT_TRUE(capture.contains(">WARNING: Arquivo " + images + "nada.tga não existe."));
    EXPECT_EQ(list.count(), 1u);
}

TEST_F(TextureListTest, LookupsOnEmptyAndFilledLists) {
    kzt::TextureList list;
    list.setDevice(device.device());
    {
        LogCapture capture;
        // On an empty list find returns null without warning even when asked to warn, and index 0
        // is out of range.
        EXPECT_EQ(list.find("qualquer", true), nullptr);
        EXPECT_EQ(list.getByIndex(0), nullptr);
        EXPECT_TRUE(capture.lines().empty());
    }
    // Loading under a name already listed adds a separate entry with its own texture: three loads,
    // three entries.
    for (const char* name : {"Um", "Dois", "Um"})
        ASSERT_TRUE(list.load("xadrez", name, 0, gfx::Format::A4R4G4B4, 2, 1,
                              kzt::TextureSource::Resource, nullptr));
    EXPECT_EQ(list.count(), 3u);
    // Index 3 is one past the last of three entries.
    EXPECT_EQ(list.getByIndex(3), nullptr);
    EXPECT_EQ(list.getByIndex(2), list.entries()[2].texture.get());
    EXPECT_NE(list.getByIndex(2), list.getByIndex(0));
    EXPECT_EQ(list.find("UM", false), list.getByIndex(0));  // a name loaded twice: the first
    EXPECT_EQ(list.find("dois", false), list.getByIndex(1));

    LogCapture capture;
    // With the flag true a miss is warned about, even for the empty name, which leaves two spaces
    // in the message; with false it is silent, hence a single Tres line.
    EXPECT_EQ(list.find("", true), nullptr);
    EXPECT_EQ(list.find("Tres", false), nullptr);
    EXPECT_EQ(list.find("Tres", true), nullptr);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   ">WARNING: Textura  não encontrada na lista de texturas.",
                                   ">WARNING: Textura Tres não encontrada na lista de texturas."}));
}

TEST_F(TextureListTest, BuiltInImagesAreListedUnderTheSecondName) {
    LogCapture capture;
    kzt::TextureList list;
    list.setDevice(device.device());
    // The built-in image is found under the upper-case XADREZ and listed under Quadriculado.
    ASSERT_TRUE(list.load("XADREZ", "Quadriculado", 0, gfx::Format::A8R8G8B8, 2, 0,
                          kzt::TextureSource::Resource, nullptr));
    EXPECT_TRUE(capture.contains("> Textura Quadriculado carregada com sucesso."));
    gfx::Texture* texture = list.find("quadriculado", false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(describe(texture).width, 8u);
    EXPECT_EQ(texture->levelCount(), 4u);  // 0 levels: the full chain of 8 x 8
    gfx::LockedRect locked{};
    // Level 0 is locked to read two texels of the built-in pattern, and must be unlocked
    // afterwards.
    ASSERT_TRUE(gfx::succeeded(texture->lockRect(0, &locked)));
    const auto* texels = static_cast<const uint32_t*>(locked.bits);
    EXPECT_EQ(texels[0], 0xFFFFFFFFu);
    EXPECT_EQ(texels[2], 0xFF808080u);
    texture->unlockRect(0);

    // An unknown built-in name fails with the generic error naming the listed name, and the count
    // stays at one.
    EXPECT_FALSE(list.load("nenhuma", "Fundo", 0, gfx::Format::A8R8G8B8, 2, 1,
                           kzt::TextureSource::Resource, nullptr));
    EXPECT_TRUE(capture.contains(">WARNING: Erro inesperado ao carregar textura Fundo."));
    EXPECT_EQ(list.count(), 1u);
}

TEST_F(TextureListTest, PackageMembersAndTheirColourKey) {
    // Member pixel 0 equals the colour key passed below and pixel 1 does not.
    PackageScene scene({{"Chave.tga", makeTga(2, 1, [](uint32_t x, uint32_t) {
                             return x == 0 ? 0xFFFF00FFu : 0xFF123456u;
                         })}});
    LogCapture capture;
    kzt::TextureList list;
    list.setDevice(device.device());
    // Package loads take the member name and an empty directory; the third argument is the colour
    // key.
    ASSERT_TRUE(list.load("CHAVE.TGA", "", 0xFFFF00FF, gfx::Format::A8R8G8B8, 2, 1,
                          kzt::TextureSource::Package, &scene.package));
    EXPECT_TRUE(capture.contains("> Textura CHAVE.TGA carregada com sucesso."));
    gfx::Texture* texture = list.find("chave.tga", false);
    ASSERT_NE(texture, nullptr);
    gfx::LockedRect locked{};
    ASSERT_TRUE(gfx::succeeded(texture->lockRect(0, &locked)));
    EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[0], 0u);  // the key: transparent black
    // Pixels that differ from the key keep their colour and alpha.
    EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[1], 0xFF123456u);
    texture->unlockRect(0);
}

TEST_F(TextureListTest, AMissingMemberLeavesOnlyThePackageReadersWarning) {
    PackageScene scene({{"a.tga", solidTga(1, 1, 0xFFFFFFFF)}});
    LogCapture capture;
    kzt::TextureList list;
    list.setDevice(device.device());
    // The member is absent, so the package reader logs the one warning naming b.tga, and the list
    // adds neither its own message nor an entry.
    EXPECT_FALSE(list.load("b.tga", "", 0, gfx::Format::A1R5G5B5, 2, 1, kzt::TextureSource::Package,
                           &scene.package));
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("b.tga"), std::string::npos);
    EXPECT_EQ(list.count(), 0u);
}

TEST_F(TextureListTest, ImagesThatCannotBeTexturesAreRefusedAndTheListStaysAsItWas) {
    // One good image, then text, a header with zero size, and headers 8193 wide or 8193 tall,
    // beyond the loader's 4096-pixel bound.
    PackageScene scene({{"boa.tga", solidTga(4, 4, 0xFFFFFFFF)},
                        {"texto.tga", "isto nao e uma imagem"},
                        {"vazia.tga", draw2d_test::makeTgaHeaderOnly(0, 0, 0)},
                        {"larga.tga", draw2d_test::makeTgaHeaderOnly(8193, 1, 8193)},
                        {"alta.tga", draw2d_test::makeTgaHeaderOnly(1, 8193, 8193)}});
    kzt::TextureList list;
    list.setDevice(device.device());
    // The good image makes the count 1, which every refusal below must leave unchanged.
    ASSERT_TRUE(list.load("boa.tga", "", 0, gfx::Format::A1R5G5B5, 2, 1,
                          kzt::TextureSource::Package, &scene.package));
    struct Case {
        const char* name;
        const char* headerRefusal;  // the line that refuses it from its header, if any
    };
    const Case cases[] = {
        {"texto.tga", nullptr},
        {"vazia.tga", nullptr},
        {"larga.tga", "Imagem larga.tga de 8193x1 pixels excede o limite de 4096 pixels por lado."},
        {"alta.tga", "Imagem alta.tga de 1x8193 pixels excede o limite de 4096 pixels por lado."},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so each case's lines are compared alone.
        LogCapture capture;
        EXPECT_FALSE(list.load(c.name, "", 0, gfx::Format::A1R5G5B5, 2, 1,
                               kzt::TextureSource::Package, &scene.package));
        // Oversized headers log the size refusal first; every refused image then gets the generic
        // load error, and undecodable or empty ones get only that.
        std::vector<std::string> expected;
        if (c.headerRefusal != nullptr)
            expected.push_back(std::string(">WARNING: ") + c.headerRefusal);
        expected.push_back(std::string(">WARNING: Erro inesperado ao carregar textura ") + c.name +
                           ".");
        EXPECT_EQ(capture.lines(), expected);
        EXPECT_EQ(list.count(), 1u);
        EXPECT_EQ(list.find(c.name, false), nullptr);
    }
    // No package at all fails like any load.
    EXPECT_FALSE(list.load("boa.tga", "", 0, gfx::Format::A1R5G5B5, 2, 1,
                           kzt::TextureSource::Package, nullptr));
    // A source value outside the enumeration also fails and adds nothing.
    EXPECT_FALSE(list.load("boa.tga", "", 0, gfx::Format::A1R5G5B5, 2, 1,
                           static_cast<kzt::TextureSource>(7), &scene.package));
    EXPECT_EQ(list.count(), 1u);
}

// The caller's bound is checked in the header, before decoding, from every source; the
// loader's own bound (4096) holds whatever the caller asks.
TEST_F(TextureListTest, PicturesOverTheBoundAreRefusedFromTheirHeader) {
    // Only a header claiming 4097 x 4097, so the refusal must come from the header, as there is no
    // picture to decode.
    const std::string bomb = draw2d_test::makeTgaHeaderOnly(4097, 4097, 0);  // 18 bytes
    PackageScene scene({{"grande.tga", solidTga(300, 2, 0xFF00FF00)}, {"bomba.tga", bomb}});
    // The same 300 x 2 image also sits on disk beside Data for the File source, found through a
    // directory ending in a forward slash.
    writeFile(scene.dir / "grande.tga", solidTga(300, 2, 0xFF00FF00));
    const std::string directory = scene.dir.path().string() + "/";
    struct Case {
        const char* name;
        kzt::TextureSource source;
        uint32_t maxSide;
        const char* refusal;  // null: loads
    };
    // 300 x 2 is refused at a bound of 256 from either source but loads at 300, so a side equal to
    // the bound passes; asking for 8192 does not lift the loader's 4096 bound.
    const Case cases[] = {
        {"grande.tga", kzt::TextureSource::Package, 256,
         "Imagem grande.tga de 300x2 pixels excede o limite de 256 pixels por lado."},
        {"grande.tga", kzt::TextureSource::File, 256,
         "Imagem grande.tga de 300x2 pixels excede o limite de 256 pixels por lado."},
        {"grande.tga", kzt::TextureSource::Package, 300, nullptr},
        {"bomba.tga", kzt::TextureSource::Package, 8192,
         "Imagem bomba.tga de 4097x4097 pixels excede o limite de 4096 pixels por lado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.maxSide));
        // A fresh list per case, so no case sees another's entry.
        kzt::TextureList list;
        list.setDevice(device.device());
        LogCapture capture;
        // The last argument is the caller's bound on each side.
        const bool loaded = list.load(c.name, directory.c_str(), 0, gfx::Format::A8R8G8B8, 2, 1,
                                      c.source, &scene.package, c.maxSide);
        EXPECT_EQ(loaded, c.refusal == nullptr);
        if (c.refusal != nullptr) {
            EXPECT_EQ(
                capture.lines(),
                (std::vector<std::string>{
                    std::string(">WARNING: ") + c.refusal,
                    std::string(">WARNING: Erro inesperado ao carregar textura ") + c.name + "."}));
        }
    }
}

// The decoder is picked from the bytes: a JPEG under a .tga name decodes as a JPEG.
TEST_F(TextureListTest, AJpegUnderATgaNameDecodes) {
    testing_support::TempDir scratch;
    // An 8 x 8 grey RGB image written as a JPEG at quality 90, then stored in the package under a
    // .tga name.
    const std::vector<uint8_t> rgb(8 * 8 * 3, 0x80);
    ASSERT_TRUE(gfx::stb::writeJpeg((scratch / "x.jpg").string(), rgb.data(), 8, 8, 90));
    PackageScene scene({{"foto.tga", testing_support::readFile(scratch / "x.jpg")}});
    kzt::TextureList list;
    list.setDevice(device.device());
    ASSERT_TRUE(list.load("foto.tga", "", 0, gfx::Format::A8R8G8B8, 2, 1,
                          kzt::TextureSource::Package, &scene.package));
    // The decoded width of 8 shows the JPEG decoder read the member.
    EXPECT_EQ(describe(list.find("foto.tga", false)).width, 8u);
}

TEST_F(TextureListTest, OutOfTextureMemoryHasItsOwnMessage) {
    const size_t budget = gfx::textureMemoryBudget();
    // Leaves only 64 bytes of texture memory free, less than the 8 x 8 built-in image needs at
    // four bytes a texel.
    gfx::setTextureMemoryBudget(gfx::textureMemoryInUse() + 64);
    LogCapture capture;
    kzt::TextureList list;
    list.setDevice(device.device());
    const bool loaded = list.load("xadrez", "Grande", 0, gfx::Format::A8R8G8B8, 2, 1,
                                  kzt::TextureSource::Resource, nullptr);
    // The budget is restored before any check, so this limit never reaches later tests.
    gfx::setTextureMemoryBudget(budget);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(capture.contains(
        ">WARNING: Sem memoria de video suficiente para carregar textura Grande."));
    // The failed load leaves no entry behind.
    EXPECT_EQ(list.count(), 0u);
}

TEST_F(TextureListTest, ReleaseAllEmptiesTheListAndFreesTheTextures) {
    // Memory in use is taken before loading so the release can be checked against it.
    const size_t before = gfx::textureMemoryInUse();
    kzt::TextureList list;
    list.setDevice(device.device());
    ASSERT_TRUE(list.load("xadrez", "A", 0, gfx::Format::A1R5G5B5, 2, 1,
                          kzt::TextureSource::Resource, nullptr));
    ASSERT_TRUE(list.load("xadrez", "B", 0, gfx::Format::A1R5G5B5, 2, 1,
                          kzt::TextureSource::Resource, nullptr));
    EXPECT_GT(gfx::textureMemoryInUse(), before);
    list.releaseAll();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.find("a", true), nullptr);
    EXPECT_EQ(list.getByIndex(0), nullptr);
    // Releasing brings memory in use back exactly to the starting amount.
    EXPECT_EQ(gfx::textureMemoryInUse(), before);
    list.releaseAll();  // twice is harmless
    // The list stays usable after being emptied.
    ASSERT_TRUE(list.load("xadrez", "C", 0, gfx::Format::A1R5G5B5, 2, 1,
                          kzt::TextureSource::Resource, nullptr));
    EXPECT_EQ(list.count(), 1u);
    EXPECT_NE(list.find("c", false), nullptr);
}

TEST_F(TextureListTest, LoadAllFromPackageTakesTheImagesAndSkipsTheRest) {
    const std::string tga = solidTga(2, 2, 0xFF336699);
    // B.BMP, c.jpg and d.png all hold TGA bytes, pg has no extension, and quebrada.tga holds text.
    PackageScene scene({{"a.tga", tga},
                        {"mask.raw", std::string(64, '\0')},
                        {"B.BMP", tga},  // decoded by content
                        {"fonte01.dat", std::string(256, '\x10')},
                        {"quebrada.tga", "sem imagem"},
                        {"c.jpg", tga},
                        {"d.png", tga},
                        {"pg", tga}});
    LogCapture capture;
    kzt::TextureList list;
    list.setDevice(device.device());
    // Returns true though quebrada.tga fails: the broken image is warned about and skipped,
    // leaving a.tga, B.BMP and c.jpg. d.png and pg are not taken, and mask.raw and fonte01.dat are
    // passed over without any log line.
    EXPECT_TRUE(list.loadAllFromPackage(&scene.package, 0, gfx::Format::A1R5G5B5, 1, 2));
    EXPECT_EQ(list.count(), 3u);
    EXPECT_NE(list.find("a.tga", false), nullptr);
    EXPECT_NE(list.find("b.bmp", false), nullptr);
    EXPECT_NE(list.find("c.jpg", false), nullptr);
    EXPECT_EQ(list.find("d.png", false), nullptr);
    EXPECT_TRUE(capture.contains(">WARNING: Erro inesperado ao carregar textura quebrada.tga."));
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.find("mask.raw"), std::string::npos) << line;
        EXPECT_EQ(line.find("fonte01.dat"), std::string::npos) << line;
    }

    // A default-constructed package was never opened; loading from it fails with a warning and
    // leaves the three entries.
    kzt::PackageFile closed;
    EXPECT_FALSE(list.loadAllFromPackage(&closed, 0, gfx::Format::A1R5G5B5, 1, 2));
    EXPECT_TRUE(
        capture.contains(">WARNING: Tentativa de ler todas texturas do pacote sem abri-lo."));
    EXPECT_EQ(list.count(), 3u);
}

}  // namespace
