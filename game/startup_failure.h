#pragma once
// Telling a person that the game could not start: which file, why, and where the log is.

#include <string>

#include "platform/window/window.h"

namespace shellcast {

// Why start-up stopped: the file at fault (empty when none is) and the reason in a few words.
struct StartupFailure {
    std::string file;
    std::string reason;
};

// One line: "cannot start: <file>: <reason> (details in <log path>)", the log path absolute.
std::string describeStartupFailure(const StartupFailure& failure);

// Tells the failure on standard error and, when `window` is on a display, in a message box
// (never in a headless run). `window` may be null.
void reportStartupFailure(const StartupFailure& failure, platform::Window* window);

}  // namespace shellcast
