#pragma once
// The game: the engine objects it draws and reads input with, built and destroyed in a fixed
// order (so the log reads the same on every run), the world it simulates, and the values of a
// session (window, activity, formats, view). main builds one and runs it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/camera.h"
#include "engine/debug_log.h"
#include "engine/gdi_font.h"
#include "engine/graphics_device.h"
#include "engine/input_devices.h"
#include "engine/light_set.h"
#include "engine/package_file.h"
#include "engine/sprite_batch.h"
#include "engine/texture_list.h"
#include "game/controls.h"
#include "game/feedback.h"
#include "game/frame_timing.h"
#include "game/match.h"
#include "game/particle_sprites.h"
#include "game/player_sprites.h"
#include "game/run_harness.h"
#include "game/startup_failure.h"
#include "game/world.h"
#include "platform/window/window.h"

namespace shellcast {

// Sees every step the game takes: its duration and the controls it acted on (recording a
// session, tests that replay it).
class StepObserver {
  public:
    virtual ~StepObserver() = default;
    virtual void stepTaken(float dt, const Controls& controls) = 0;
};

class Game {
  public:
    static constexpr int32_t kScreenWidth = 640;
    static constexpr int32_t kScreenHeight = 480;

    // The game of one run; `harness` (the run's options, clock and script) outlives it.
    explicit Game(RunHarness& harness) : harness_(harness) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Start-up, the message loop, shut-down and the exit dumps. Returns the exit status: 0,
    // or 1 when start-up failed (told on standard error and, with a display, in a message
    // box) or an output file could not be written. SIGINT and SIGTERM quit as Escape does.
    int run();

    // Receives the time of each phase of every frame (null: none).
    void setTimingRecorder(FrameTimingRecorder* recorder) { timing_ = recorder; }
    // Sees every step of the world (null: none).
    void setStepObserver(StepObserver* observer) { stepObserver_ = observer; }
    const World& world() const { return world_; }
    // The match under way; null in the beta.
    const Match* match() const { return match_ ? &*match_ : nullptr; }

  private:
    bool start();
    bool startDevices();
    bool loadInterface(gfx::Device* device);
    void showLoadingPicture();
    bool loadStartupTexture(const char* name, gfx::Format format);
    bool startWorld(gfx::Device* device);
    // Records why start-up failed; returns false.
    bool failStartup(std::string file, std::string reason);
    bool loadMap();
    void startMatch();
    void restartMatch();
    bool createWindow();
    void handleWindowEvent(const platform::WindowEvent& event);
    void recoverDevice();
    void startFeedback();
    bool writeSoundLog() const;
    kzt::SoundView soundView() const;

    // One frame (frame.cpp): input, controls, the world's step, then drawing.
    void runFrame();
    void scrollAtEdges(int32_t mx, int32_t my);
    Controls readControls(int32_t mx, int32_t my);
    void playMatch(const Controls& keyboard);
    void steerCamera(float dt);
    void drawScene();
    void saveScreenshotOfFrame();
    void drawStatus(int32_t mx, int32_t my, int32_t drawnPlayers, int32_t particleCount);
    void drawMatchStatus(int32_t drawnPlayers, int32_t particleCount);
    void markFrameStart() const;
    void markPhaseDone(FramePhase phase) const;

    RunHarness& harness_;
    FrameTimingRecorder* timing_ = nullptr;
    StepObserver* stepObserver_ = nullptr;

    // The engine objects, in their order of construction (destroyed in reverse).
    kzt::GraphicsDevice graphics_;
    kzt::InputDevices input_;
    kzt::GdiFont gdiFont_;
    kzt::LightSet lights_;
    kzt::PackageFile gfxPackage_;
    kzt::Camera camera_;
    kzt::DebugLog log_;
    kzt::SpriteBatch hudSprites_;
    kzt::TextureList textures_;
    PlayerSprites playerSprites_;
    World world_;
    ParticleSprites particleSprites_;
    kzt::BitmapFont font_;
    std::unique_ptr<platform::Window> window_;
    std::optional<Match> match_;
    Feedback feedback_;  // sounds and the screen's shake

    // The values of the session.
    bool active_ = true;  // frames run only while the window is active
    bool quitPosted_ = false;
    std::optional<StartupFailure> startupFailure_;
    gfx::Format textureFormat_ = gfx::Format::A1R5G5B5;
    uint32_t textureFilter_ = 2;
    float frameTime_ = 0.0f;
    View view_;
    View panFrom_;              // where the view was when the turn's pan began
    float panSeconds_ = -1.0f;  // time into the pan; negative when none is under way
};

}  // namespace shellcast
