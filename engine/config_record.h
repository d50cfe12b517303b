#pragma once
// The settings file "config.cfg": an optional 36-byte binary file in the working directory
// that can switch the display to full screen and change its size and colour depth.

#include <cstdint>

namespace kzt {

#pragma pack(push, 1)
// The 20 bytes that follow the file's 16-byte magic, as stored (little-endian).
struct ConfigRecord {
    int32_t width;         // display width in pixels (default 640)
    int32_t height;        // display height in pixels (default 480)
    int8_t bpp;            // colour depth in full screen, 16 or 32; 0 = the desktop's
    uint8_t reserved0;     // not interpreted (default 0)
    uint8_t fullscreen;    // nonzero: full screen (default 0)
    uint8_t reserved1;     // not interpreted (default 0)
    uint8_t reserved2[7];  // not interpreted (default 1 each)
    uint8_t reserved3;     // not interpreted (default 0)
};
#pragma pack(pop)
static_assert(sizeof(ConfigRecord) == 20, "ConfigRecord must match the file's 20 bytes");

// The display mode the graphics device is asked for.
struct DisplayRequest {
    bool fullscreen;
    int32_t width;
    int32_t height;
    int32_t bpp;  // 0: the desktop's format
};

// Fills `record` with the defaults, reads "config.cfg" from the working directory and applies
// it to `request`. A missing file leaves `request` alone silently; a file with a wrong magic
// or a read error is logged as a warning and leaves `request` alone too.
void readConfigFile(ConfigRecord& record, DisplayRequest& request);

}  // namespace kzt
