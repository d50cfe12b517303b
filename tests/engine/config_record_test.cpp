/*
 * Checks readConfigFile, which reads config.cfg from the working directory into a ConfigRecord and
 * then rewrites the game's DisplayRequest from that record. A valid file opens with a 16-byte
 * magic, fifteen characters and a zero byte, followed by little-endian 32-bit width and height, a
 * signed bpp byte, a fullscreen byte and reserved bytes. The record mirrors file bytes 16 onward
 * exactly. Fields a short file lacks keep the record's defaults. A missing file leaves the request
 * as given, while a bad or short magic also logs one warning. Each case runs in its own temporary
 * directory, which is made the working directory only for the read.
 */
#include "engine/config_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/byte_strings.h"
#include "tests/support/test_support.h"

using testing_support::le32;
using testing_support::LogCapture;
using testing_support::ScopedWorkingDirectory;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

const std::string kMagic("[KZTCFGFileV10]\0", 16);

// The 36-byte file, reserved bytes as a writer would leave them.
std::string configFile(int32_t width, int32_t height, int8_t bpp, uint8_t fullscreen) {
    // Layout: magic at bytes 0..15, width 16..19, height 20..23, bpp 24, a zero at 25, fullscreen
    // 26, a zero at 27, seven 0x01 bytes at 28..34 and a final zero at 35.
    return kMagic + le32(width) + le32(height) + static_cast<char>(bpp) + '\0' +
           static_cast<char>(fullscreen) + '\0' + std::string(7, '\x01') + '\0';
}

bool sameRequest(const kzt::DisplayRequest& a, const kzt::DisplayRequest& b) {
    return a.fullscreen == b.fullscreen && a.width == b.width && a.height == b.height &&
           a.bpp == b.bpp;
}

std::string describe(const kzt::DisplayRequest& r) {
    return std::string(r.fullscreen ? "fullscreen " : "window ") + std::to_string(r.width) + "x" +
           std::to_string(r.height) + "x" + std::to_string(r.bpp);
}

const std::string kInvalid =
    ">WARNING: Erro ao ler arquivo de configurações \"config.cfg\". Arquivo inválido.";

}  // namespace

TEST(ConfigRecord, FileOverridesTheRequestedMode) {
    // The game's own request; distinct from the record's defaults so both can be told apart.
    const kzt::DisplayRequest game{false, 1024, 768, 32};
    struct Case {
        const char* what;
        std::optional<std::string> file;  // none: no config.cfg
        kzt::DisplayRequest expected;
        bool warns;
    };
    const std::string full = configFile(800, 600, 16, 1);
    // The record's defaults are a 640 x 480 window with bpp 0, so each case can tell whether a
    // value came from the file, the defaults or the game.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, game, false},
        {"fullscreen 16-bit 800x600", full, {true, 800, 600, 16}, false},
        {"windowed ignores bpp 32", configFile(1280, 720, 32, 0), {false, 1280, 720, 0}, false},
        {"any nonzero fullscreen byte",
         configFile(800, 600, 32, 0xFF),
         {true, 800, 600, 32},
         false},
        {"bpp is sign-extended", configFile(800, 600, -16, 1), {true, 800, 600, -16}, false},
        {"24 bytes keep the default bpp and window",
         full.substr(0, 24),
         {false, 800, 600, 0},
         false},
        {"magic only: every default", kMagic, {false, 640, 480, 0}, false},
        {"bad magic", "[KZTCFGFileV11]" + full.substr(15), game, true},
        {"magic without its zero byte", "[KZTCFGFileV10]x" + full.substr(16), game, true},
        {"shorter than the magic", kMagic.substr(0, 10), game, true},
        {"empty file", "", game, true},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.file) writeFile(dir / "config.cfg", *c.file);
        kzt::ConfigRecord record;
        // Filling the record with 0xAA first exposes any byte the reader leaves unset.
        std::memset(&record, 0xAA, sizeof record);
        kzt::DisplayRequest request = game;
        LogCapture log;
        {
            // The working directory is switched only around the read, because config.cfg is looked
            // up there.
            ScopedWorkingDirectory cwd(dir.path());
            kzt::readConfigFile(record, request);
        }
        EXPECT_TRUE(sameRequest(request, c.expected))
            << describe(request) << " instead of " << describe(c.expected);
        EXPECT_EQ(log.lines(),
                  c.warns ? std::vector<std::string>{kInvalid} : std::vector<std::string>{});
    }
}

TEST(ConfigRecord, RecordHoldsDefaultsAndWhatTheFileGives) {
    TempDir dir;
    kzt::ConfigRecord record;
    kzt::DisplayRequest request{false, 640, 480, 0};
    std::memset(&record, 0xAA, sizeof record);
    {
        ScopedWorkingDirectory cwd(dir.path());
        kzt::readConfigFile(record, request);
    }
    const uint8_t defaults[20] = {0x80, 2, 0, 0, 0xE0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0};
    // Even without a file, all 20 record bytes are overwritten with the defaults.
    EXPECT_EQ(std::memcmp(&record, defaults, sizeof defaults), 0);

    // Reserved bytes are kept as read, though nothing uses them.
    std::string file = configFile(320, 200, 16, 1);
    file[25] = '\x11';
    file[27] = '\x22';
    file[30] = '\x33';
    file[35] = '\x44';
    writeFile(dir / "config.cfg", file);
    {
        ScopedWorkingDirectory cwd(dir.path());
        kzt::readConfigFile(record, request);
    }
    // The whole record equals the file from byte 16 on, so its layout is the file's, with no
    // padding.
    EXPECT_EQ(std::memcmp(&record, file.data() + 16, sizeof record), 0);
    EXPECT_EQ(record.width, 320);
    EXPECT_EQ(record.height, 200);
    EXPECT_EQ(record.bpp, 16);
    // reserved0 is file byte 25, the byte after bpp.
    EXPECT_EQ(record.reserved0, 0x11);
}
