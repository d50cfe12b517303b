/*
 * Builds the one-line start-up failure message and sends it to standard error and, where a display
 * exists, to a message box.
 */
#include "game/startup_failure.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace shellcast {

namespace {

constexpr char kLogName[] = "debug.log";
constexpr char kCaption[] = "KZT Shellcast beta";

}  // namespace

std::string describeStartupFailure(const StartupFailure& failure) {
    // The non-throwing overload keeps a failing working-directory lookup from throwing out of the
    // report; the log path then comes out empty.
    std::error_code ignored;
    const std::filesystem::path log = std::filesystem::absolute(kLogName, ignored);
    std::string text = "cannot start: ";
    if (!failure.file.empty()) text += failure.file + ": ";
    return text + failure.reason + " (details in " + log.string() + ")";
}

void reportStartupFailure(const StartupFailure& failure, platform::Window* window) {
    const std::string text = describeStartupFailure(failure);
    std::fprintf(stderr, "shellcast: %s\n", text.c_str());
    if (window != nullptr && !window->isHeadless()) window->messageBox(kCaption, text.c_str());
}

}  // namespace shellcast
