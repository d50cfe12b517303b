/*
 * Saves a picture as a PNG named after the local time, in a pictures directory chosen from the
 * environment. saveScreenshot picks the first free name, adding -2 to -100 for shots taken in the
 * same second. It writes a hidden temporary file and renames it into place, returning the path, or
 * an empty path with error set.
 */
#include "game/screenshot_saver.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/gfx/headless_presenter.h"

namespace shellcast {

namespace fs = std::filesystem;

namespace {

// Names are tried in turn until a free one is found; a second has room for this many.
constexpr int kMaxShotsPerSecond = 100;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string timeStamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

}  // namespace

fs::path screenshotDirectory() {
    // XDG_PICTURES_DIR wins over HOME/Pictures; an empty path means neither is set, which
    // saveScreenshot then reports.
    if (const std::string pictures = environment("XDG_PICTURES_DIR"); !pictures.empty()) {
        return fs::path(pictures) / "shellcast";
    }
    if (const std::string home = environment("HOME"); !home.empty()) {
        return fs::path(home) / "Pictures" / "shellcast";
    }
    return {};
}

fs::path saveScreenshot(const gfx::Device::BackBuffer& picture, const fs::path& dir,
                        std::time_t when, std::string* error) {
    if (dir.empty()) {
        *error = "no pictures directory (neither XDG_PICTURES_DIR nor HOME is set)";
        return {};
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        *error = dir.string() + ": " + ec.message();
        return {};
    }
    const std::string stem = "shellcast-" + timeStamp(when);
    fs::path target;
    // The loop stops at the first name that does not exist; a failing existence check also counts
    // as free.
    for (int n = 1; n <= kMaxShotsPerSecond && target.empty(); ++n) {
        const std::string suffix = n == 1 ? "" : std::string("-").append(std::to_string(n));
        fs::path candidate = dir / (stem + suffix + ".png");
        if (!fs::exists(candidate, ec)) target = std::move(candidate);
    }
    if (target.empty()) {
        *error = (dir / (stem + ".png")).string() + ": too many screenshots in one second";
        return {};
    }
    // The process id keeps two running instances from sharing one temporary file, and the picture
    // gets its final name only once it is fully written.
    const fs::path temporary = dir / ("." + stem + ".png." + std::to_string(::getpid()) + ".tmp");
    if (!gfx::writePngFile(temporary.string(), picture.pixels, picture.width, picture.height,
                           picture.pitch)) {
        fs::remove(temporary, ec);
        *error = temporary.string() + ": cannot write the picture";
        return {};
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        *error = target.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return {};
    }
    return target;
}

}  // namespace shellcast
