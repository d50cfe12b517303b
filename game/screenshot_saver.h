#pragma once
// F12's screenshots: the picture of the frame as a PNG in the player's pictures directory,
// named after the local date and time, written whole or not at all.

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/gfx/device.h"

namespace shellcast {

// $XDG_PICTURES_DIR/shellcast, else $HOME/Pictures/shellcast; empty when neither is set.
std::filesystem::path screenshotDirectory();

// Writes `picture` as <dir>/shellcast-YYYY-MM-DD_HH-MM-SS.png for the local time `when`
// (with -2, -3, ... when that name is taken), creating the directory. The PNG is written to
// a temporary file in the same directory and renamed into place, so the file is never seen
// half written. Returns the file's path; empty with `error` set when it fails.
std::filesystem::path saveScreenshot(const gfx::Device::BackBuffer& picture,
                                     const std::filesystem::path& dir, std::time_t when,
                                     std::string* error);

}  // namespace shellcast
