#include "game/game.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "game/gfx_pictures.h"
#include "platform/process/quit_signals.h"

namespace shellcast {

namespace {

constexpr kzt::LogWriter log;

constexpr int32_t kHudSlots = 10;
// While the window is inactive the loop sleeps in the event wait, waking at least this often.
constexpr int32_t kInactiveWaitMs = 100;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // start-up failed or an output file could not be written

constexpr char kGfxPackagePath[] = "Data/gfx.kpf";

}  // namespace

bool Game::createWindow() {
    platform::WindowOptions options;
    options.clientWidth = kScreenWidth;
    options.clientHeight = kScreenHeight;
    options.windowWidth = harness_.options().windowWidth;
    options.windowHeight = harness_.options().windowHeight;
    options.scaling = harness_.options().scaling;
    if (harness_.options().headless) {
        window_ = platform::Window::createHeadless(options);
    } else {
        std::string error;
        window_ = platform::Window::createSdl(options, &error);
        if (window_ == nullptr) {
            failStartup("", "no display could be opened (" + error +
                                "); run with --headless to play without a window");
        }
    }
    return window_ != nullptr;
}

// Close quits; activation switches the frames on and off and re-acquires the input devices.
// Keys and the mouse are read by the input devices.
void Game::handleWindowEvent(const platform::WindowEvent& event) {
    switch (event.type) {
        case platform::EventType::Quit:
            quitPosted_ = true;
            break;
        case platform::EventType::Activate:
            active_ = (event.activation & 0xFFFF) != 0;
            input_.Reacquire();
            break;
        default:
            break;
    }
}

// The window, the graphics and input devices, the system font, the camera and the render
// states the game draws with.
bool Game::startDevices() {
    if (!createWindow()) return false;
    window_->show();

    harness_.useClock(graphics_);
    if (!graphics_.Init(window_.get(), false, kScreenWidth, kScreenHeight, 0, 10.0f, true)) {
        return failStartup("", "the graphics device could not be started");
    }
    gfx::Device* device = graphics_.GetDevice();

    harness_.useInput(input_, window_.get());
    input_.Init(window_.get(), nullptr);
    input_.SetScreenSize(kScreenWidth, kScreenHeight);

    gdiFont_.create(device, 16, 1, 0, 0, 1, "Verdana");

    camera_.SetDevice(device);
    camera_.SetScreen(kScreenWidth, kScreenHeight, 500.0f);

    graphics_.SetTextureFilter(textureFilter_, 0);
    graphics_.SetRenderState(gfx::rs::kLighting, 0);
    return true;
}

bool Game::loadStartupTexture(const char* name, gfx::Format format) {
    return textures_.load(name, "", 0, format, textureFilter_, 1, kzt::TextureSource::Package,
                          &gfxPackage_, kMaxGfxPictureSide);
}

// Shows the loading picture once, before the rest of the textures load.
void Game::showLoadingPicture() {
    graphics_.BeginFrame();
    graphics_.Clear(0xFFFFFFFF);
    camera_.SetOrtho(1.0f);
    hudSprites_.draw(1, 256, 224, 0, 0, 0xFFFFFFFF, 0.0f, 255, 0.0f, 0.0f, false);
    graphics_.EndFrame();
    graphics_.Flip();
}

// The interface pictures and the font from the graphics package, the loading picture shown
// as soon as it is there. False when a picture is missing.
bool Game::loadInterface(gfx::Device* device) {
    textures_.setDevice(device);

    hudSprites_.createVertexBuffer(device, kScreenWidth, kScreenHeight);
    hudSprites_.createSprites(kHudSlots);
    hudSprites_.setSprite(0, nullptr, 1, 1, 128, 128);

    std::string packageFailure;  // why gfx.kpf did not open; empty when it did
    if (!gfxPackage_.open("gfx.kpf", "Data\\")) {
        std::error_code ignored;
        packageFailure = std::filesystem::exists(kGfxPackagePath, ignored)
                             ? "not a readable graphics package"
                             : "not found";
    }

    if (!loadStartupTexture("mensagens01.tga", textureFormat_)) {
        log.Warning("Faltando arquivo mensagens01.tga no arquivo de gfx %s.",
                    gfxPackage_.path().c_str());
        return failStartup(kGfxPackagePath, packageFailure.empty()
                                                ? "mensagens01.tga is missing or does not decode"
                                                : packageFailure);
    }
    hudSprites_.setSprite(1, textures_.find("mensagens01.tga", true), 1, 4, 0, 0);
    showLoadingPicture();

    const struct {
        const char* name;
        gfx::Format format;
    } kStartupTextures[] = {
        {"diversos.tga", textureFormat_},       {"novamira.tga", gfx::Format::A4R4G4B4},
        {"tiros.tga", textureFormat_},          {"vento.tga", gfx::Format::A4R4G4B4},
        {"fonte01.tga", gfx::Format::A4R4G4B4},
    };
    for (const auto& texture : kStartupTextures) {
        if (!loadStartupTexture(texture.name, texture.format)) {
            log.Warning("Faltando arquivo no arquivo de gfx %s.", gfxPackage_.path().c_str());
            return failStartup(kGfxPackagePath,
                               std::string(texture.name) + " is missing or does not decode");
        }
    }

    font_.createVertexBuffer(device, kScreenWidth, kScreenHeight);
    font_.setTexture(textures_.find("fonte01.tga", true));
    font_.loadGlyphSizes("fonte01.dat", "", kzt::TextureSource::Package, &gfxPackage_);

    gfxPackage_.close();

    hudSprites_.setSprite(2, textures_.find("diversos.tga", true), 4, 4, 0, 0);
    hudSprites_.setSprite(3, textures_.find("novamira.tga", true), 2, 2, 0, 0);
    hudSprites_.setSprite(4, textures_.find("tiros.tga", true), 4, 4, 0, 0);
    hudSprites_.setSprite(5, textures_.find("vento.tga", true), 1, 1, 0, 0);
    hudSprites_.setSprite(6, textures_.find("tiros.tga", true), 4, 4, 0, 0);
    return true;
}

// The particles, the players and the battlefield with its map. Without the players'
// pictures start-up goes on to the map, and the loop then ends before its first frame; a map
// that cannot be used ends start-up.
bool Game::startWorld(gfx::Device* device) {
    particleSprites_.init(kScreenWidth, kScreenHeight, device, textureFormat_, textureFilter_);
    if (!playerSprites_.init(kScreenWidth, kScreenHeight, device, textureFormat_, textureFilter_)) {
        failStartup(kGfxPackagePath, "a picture of the vehicles or characters is missing");
        quitPosted_ = true;
    }
    world_.addRoster();

    world_.battlefield().init(kScreenWidth, kScreenHeight, device);
    if (!loadMap()) {
        return failStartup("Data/Mapas/" + harness_.options().map + ".map",
                           world_.battlefield().loadFailure());
    }
    if (harness_.options().match) startMatch();
    return true;
}

bool Game::loadMap() {
    return world_.battlefield().load((harness_.options().map + ".map").c_str(), "Data\\Mapas\\",
                                     textureFormat_, textureFilter_, gfx::Format::R5G6B5);
}

void Game::startMatch() {
    match_.emplace(world_, harness_.options().matchSettings);
    match_->begin();
}

// A new match: a new roster on the map reloaded without its craters.
void Game::restartMatch() {
    world_.players().clear();
    world_.addRoster();
    loadMap();
    startMatch();
}

// The audio device opens after the window; a headless run started muted has none.
void Game::startFeedback() {
    const RunOptions& options = harness_.options();
    FeedbackSettings settings;
    settings.openDevice = !(options.headless && options.mute);
    settings.muted = options.mute;
    settings.volume = static_cast<int32_t>(options.volume);
    settings.shake = !options.noShake;
    feedback_.start(settings);
}

bool Game::writeSoundLog() const {
    const std::string& path = harness_.options().dumpSounds;
    std::string error;
    if (path.empty() || feedback_.writeSoundLog(path, &error)) return true;
    std::fprintf(stderr, "shellcast: cannot write the sound log %s\n", error.c_str());
    return false;
}

bool Game::start() {
    world_.random().reseed(static_cast<uint32_t>(harness_.seed()));
    if (!startDevices()) return false;
    startFeedback();
    gfx::Device* device = graphics_.GetDevice();
    if (!loadInterface(device)) return false;
    return startWorld(device);
}

bool Game::failStartup(std::string file, std::string reason) {
    startupFailure_ = {std::move(file), std::move(reason)};
    return false;
}

// Run instead of a frame while the device is lost.
void Game::recoverDevice() {
    gdiFont_.onDeviceReset();
    lights_.RestoreLights();
    graphics_.SetRenderState(gfx::rs::kLighting, 0);
}

int Game::run() {
    // From here on an interrupt or a termination request is a quit request.
    const platform::QuitSignals quitSignals;
    if (!start()) {
        reportStartupFailure(*startupFailure_, window_.get());
        return kExitFailure;
    }
    // Window events first; a frame whenever none waits and the window is active. While it is
    // inactive the loop sleeps until an event arrives. A quit request ends the loop once every
    // event queued before it is handled.
    for (;;) {
        if (quitSignals.requested()) quitPosted_ = true;
        platform::WindowEvent event;
        const bool arrived =
            active_ ? window_->pollEvent(&event) : window_->waitEvent(&event, kInactiveWaitMs);
        if (arrived) {
            handleWindowEvent(event);
        } else if (quitPosted_) {
            break;
        } else if (active_) {
            harness_.beforeFrame(graphics_, *window_);
            runFrame();
            if (harness_.afterFrame(*window_)) quitPosted_ = true;
        }
    }
    graphics_.LogFrameRateStats();
    const bool dumped = harness_.writeExitDumps(world_, view_, match());
    const bool soundLogged = writeSoundLog();
    const bool recorded = harness_.writeRecording();
    if (startupFailure_) {
        reportStartupFailure(*startupFailure_, window_.get());
        return kExitFailure;
    }
    const bool written = dumped && soundLogged && recorded && !harness_.outputFailed();
    return written ? kExitSuccess : kExitFailure;
}

}  // namespace shellcast
