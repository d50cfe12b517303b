// One frame of the game: input and the controls, the world's step, then the picture drawn
// back to front and the status lines.

#include <cmath>
#include <ctime>
#include <string>

#include "game/angles.h"
#include "game/frame_steps.h"
#include "game/game.h"
#include "game/labels.h"
#include "game/match_hud.h"
#include "game/screenshot_saver.h"
#include "game/whole.h"

namespace shellcast {

namespace {

// Key codes of the controls.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;
constexpr int32_t kKeyDown = 208;
constexpr int32_t kKeyR = 19;
constexpr int32_t kKeyScreenshot = 88;  // F12
constexpr int32_t kKeyM = 50;

// HUD sprite slots.
constexpr int32_t kPointerDotSlot = 0;
constexpr int32_t kShellSlot = 6;

// Edge scrolling: the margin the pointer has to enter, and the speeds in pixels per second.
constexpr int32_t kScrollMargin = 40;
constexpr float kScrollSpeedX = 160.0f;
constexpr float kScrollSpeedY = 144.0f;

// A match's camera: the pan to the active combatant, and how fast the view follows a shell.
constexpr float kPanSeconds = 1.0f;
constexpr float kFollowRate = 6.0f;  // share of the distance closed per second
// A headless match ends by itself this long after its result.
constexpr float kHeadlessResultSeconds = 3.0f;

// Lines of the status text in a match: below one another, on a dark backing.
constexpr int32_t kStatusX = 520;
constexpr int32_t kStatusY = 4;
constexpr int32_t kStatusLine = 13;
constexpr int32_t kStatusLines = 7;
constexpr int32_t kStatusWidth = 116;

// The view that puts map point (x, y) in the middle of the screen.
View centredOn(float x, float y) {
    return {static_cast<float>(Game::kScreenWidth) / 2.0f - x,
            static_cast<float>(Game::kScreenHeight) / 2.0f - y};
}

}  // namespace

void Game::markFrameStart() const {
    if (timing_ != nullptr) timing_->frameStarted();
}

void Game::markPhaseDone(FramePhase phase) const {
    if (timing_ != nullptr) timing_->phaseDone(phase);
}

// Scrolls the view while the pointer is within the margin of an edge; not while it is outside
// the window.
void Game::scrollAtEdges(int32_t mx, int32_t my) {
    if (mx < 0 || my < 0 || mx >= kScreenWidth || my >= kScreenHeight) return;
    if (mx > kScreenWidth - kScrollMargin) view_.x -= kScrollSpeedX * frameTime_;
    if (mx < kScrollMargin) view_.x += kScrollSpeedX * frameTime_;
    if (my > kScreenHeight - kScrollMargin) view_.y -= kScrollSpeedY * frameTime_;
    if (my < kScrollMargin) view_.y += kScrollSpeedY * frameTime_;
    if (world_.battlefield().loaded()) Battlefield::clampView(view_.x, view_.y);
}

Controls Game::readControls(int32_t mx, int32_t my) {
    if (input_.IsKeyPressed(kKeyEscape)) quitPosted_ = true;
    Controls controls;
    controls.newWind = input_.IsKeyPressed(kKeyEnter);
    controls.driveLeft = input_.IsKeyDown(kKeyLeft);
    controls.driveRight = input_.IsKeyDown(kKeyRight);
    controls.aimUp = input_.IsKeyDown(kKeyUp);
    controls.aimDown = input_.IsKeyDown(kKeyDown);
    controls.chargeStarted = input_.IsKeyPressed(kKeySpace);
    controls.chargeHeld = input_.IsKeyDown(kKeySpace);
    controls.carve = input_.IsMouseButtonDown(0);
    controls.pointerX = mx;
    controls.pointerY = my;
    controls.viewX = static_cast<int32_t>(view_.x);
    controls.viewY = static_cast<int32_t>(view_.y);
    return controls;
}

void Game::runFrame() {
    markFrameStart();
    if (!graphics_.BeginFrame()) {
        recoverDevice();
        return;
    }
    graphics_.Clear(0xFF000000);
    markPhaseDone(FramePhase::BeginAndClear);

    input_.Update();
    frameTime_ = harness_.frameTime(graphics_);
    camera_.CamFollowY(10.0f, 10.0f, 0.0f, 0.0f, -50.0f, 0.0f, 0.0f);
    graphics_.SetWorldTranslation(0.0f, 0.0f, 0.0f);
    camera_.SetOrtho(1.0f);
    graphics_.SetTextureStageState(0, gfx::tss::kAlphaOp, gfx::kTopModulate);
    const int32_t mx = input_.mouseX;
    const int32_t my = input_.mouseY;
    scrollAtEdges(mx, my);
    const Controls controls = readControls(mx, my);
    const bool screenshot = input_.IsKeyPressed(kKeyScreenshot);
    markPhaseDone(FramePhase::Input);

    if (match_) {
        playMatch(controls);
    } else {
        forEachWorldStep(frameTime_, controls, [this](float dt, const Controls& stepControls) {
            if (stepObserver_ != nullptr) stepObserver_->stepTaken(dt, stepControls);
            world_.step(dt, stepControls);
        });
    }
    if (input_.IsKeyPressed(kKeyM)) feedback_.toggleMute();
    feedback_.afterStep(harness_.frame(), world_, match_ ? &match_->events() : nullptr, frameTime_,
                        soundView());
    markPhaseDone(FramePhase::Step);

    drawScene();
    graphics_.EndFrame();
    if (screenshot) saveScreenshotOfFrame();
    graphics_.Flip();
    markPhaseDone(FramePhase::Present);
}

// A match's step: the active combatant's controls, the world's step, the rules, the camera.
// R starts a new match once this one is over; a headless match ends by itself. A long frame
// is played as several steps (see frame_steps.h), each with the rules and the camera; R and the
// headless end are looked at once, after them.
void Game::playMatch(const Controls& keyboard) {
    forEachWorldStep(frameTime_, keyboard, [this](float dt, const Controls& stepKeyboard) {
        const Controls controls = match_->controlsFor(stepKeyboard, dt);
        if (stepObserver_ != nullptr) stepObserver_->stepTaken(dt, controls);
        world_.step(dt, controls);
        match_->afterStep(dt);
        steerCamera(dt);
    });
    if (match_->over()) {
        if (input_.IsKeyPressed(kKeyR)) {
            restartMatch();
        } else if (harness_.options().headless &&
                   match_->secondsSinceResult() >= kHeadlessResultSeconds) {
            quitPosted_ = true;
        }
    }
}

// At the start of a turn the view pans to the active combatant; while a shell flies, it
// follows the shell.
void Game::steerCamera(float dt) {
    if (match_->events().turnStarted) {
        panFrom_ = view_;
        panSeconds_ = 0.0f;
    }
    const Shot& shot = world_.players().shot();
    if (panSeconds_ >= 0.0f) {
        panSeconds_ += dt;
        const float t = std::fmin(1.0f, panSeconds_ / kPanSeconds);
        const float eased = t * t * (3.0f - 2.0f * t);
        View target;
        if (const Player* active = match_->activePlayer()) {
            target = centredOn(active->x, active->y - kScreenHeight / 6.0f);
        }
        Battlefield::clampView(target.x, target.y);
        view_.x = panFrom_.x + (target.x - panFrom_.x) * eased;
        view_.y = panFrom_.y + (target.y - panFrom_.y) * eased;
        if (t >= 1.0f) panSeconds_ = -1.0f;
    } else if (shot.active) {
        const View target = centredOn(shot.x, shot.y);
        const float share = std::fmin(1.0f, kFollowRate * dt);
        view_.x += (target.x - view_.x) * share;
        view_.y += (target.y - view_.y) * share;
    }
    Battlefield::clampView(view_.x, view_.y);
}

// F12: the picture just drawn, into the player's pictures directory; the log says where.
void Game::saveScreenshotOfFrame() {
    std::string error;
    const std::filesystem::path file = saveScreenshot(
        graphics_.GetDevice()->backBuffer(), screenshotDirectory(), std::time(nullptr), &error);
    if (file.empty()) {
        log_.Warning("Não foi possível salvar a captura de tela: %s", error.c_str());
    } else {
        log_.Write("Captura de tela salva em %s.", file.c_str());
    }
}

// The scene as the step left it: terrain, players and shell, labels, particles, the pointer
// The world pixels on screen, where sounds are heard from.
kzt::SoundView Game::soundView() const {
    return {-view_.x, -view_.y, static_cast<float>(kScreenWidth),
            static_cast<float>(kScreenHeight)};
}

// and the status lines.
void Game::drawScene() {
    const WorldScene& scene = world_.scene();
    Battlefield& battlefield = world_.battlefield();
    // A shake moves the picture, not the view the game keeps.
    View drawn{view_.x + static_cast<float>(feedback_.shakeX()),
               view_.y + static_cast<float>(feedback_.shakeY())};
    battlefield.drawBackground(drawn.x, drawn.y);
    graphics_.SetPointFilter(0);
    battlefield.drawTiles(drawn.x, drawn.y);
    battlefield.paintCraters();
    graphics_.SetTextureFilter(textureFilter_, 0);
    markPhaseDone(FramePhase::Terrain);

    const auto vx = static_cast<int32_t>(drawn.x);
    const auto vy = static_cast<int32_t>(drawn.y);
    int32_t drawnPlayers = 0;
    for (const Player& player : scene.players) {
        if (player.outOfPlay && !player.wreck) continue;
        if (playerSprites_.draw(player, scene.wobble, vx, vy, hudSprites_)) ++drawnPlayers;
    }
    if (scene.shellSeen) {
        hudSprites_.draw(kShellSlot, wholePixel(scene.shellX) + vx, wholePixel(scene.shellY) + vy,
                         0, 0, 0xFFFFFFFFu, scene.shellAngle - kHalfPi, 255, 0.5f, 0.8f, true);
    }
    markPhaseDone(FramePhase::PlayersAndShell);

    graphics_.SetPointFilter(0);
    drawLabels(scene, vx, vy, hudSprites_, font_);
    if (match_) {
        drawMatchOverlay(*match_, vx, vy, hudSprites_, font_, feedback_.shakes());
        // The backing of the status lines, drawn while sprites still go to the screen.
        drawBox(hudSprites_, kStatusX - 4, kStatusY, kStatusWidth, kStatusLine * kStatusLines + 6,
                0xA0000000u);
    }
    markPhaseDone(FramePhase::Labels);
    const int32_t particleCount = particleSprites_.draw(scene.particles, vx, vy);
    markPhaseDone(FramePhase::Particles);

    const int32_t mx = input_.mouseX;
    const int32_t my = input_.mouseY;
    hudSprites_.setFrameSize(kPointerDotSlot, 2, 2);
    hudSprites_.draw(kPointerDotSlot, mx, my, 0, 0, 0xFFFFFFFF, 0.0f, 255, 0.0f, 0.0f, false);
    camera_.SetPerspective();
    markPhaseDone(FramePhase::Pointer);

    if (match_) {
        drawMatchStatus(drawnPlayers, particleCount);
    } else {
        drawStatus(mx, my, drawnPlayers, particleCount);
    }
    markPhaseDone(FramePhase::Text);
}

// The status lines in the system font; the pointer's line says "COL" over solid ground.
void Game::drawStatus(int32_t mx, int32_t my, int32_t drawnPlayers, int32_t particleCount) {
    const WorldScene& scene = world_.scene();
    gdiFont_.drawText(1, 1, 0xFF808080, "FPS: %d", graphics_.GetFps());
    if (scene.groundUnderPointer) {
        gdiFont_.drawText(mx, my, 0xFF000000, "COL");
    } else {
        gdiFont_.drawText(mx, my, 0xFF000000, "%d,%d", mx, my);
    }
    const Environment& environment = world_.environment();
    gdiFont_.drawText(1, 18, 0xFFFFFFFF, "Ang: %d",
                      static_cast<int32_t>(world_.players().aimAngle(kHumanName, -1)));
    gdiFont_.drawText(1, 28, 0xFFFFFFFF, "Str: %d", static_cast<int32_t>(world_.strength()));
    gdiFont_.drawText(1, 48, 0xFFFFFFFF, "Vento....: %d",
                      static_cast<int32_t>(environment.windAngle));
    gdiFont_.drawText(1, 58, 0xFFFFFFFF, "Gravidade: %d",
                      static_cast<int32_t>(environment.gravity));
    gdiFont_.drawText(1, 80, 0xFFFFFFFF, "Jogadores.: %d", drawnPlayers);
    gdiFont_.drawText(1, 95, 0xFFFFFFFF, "Particulas: %d", particleCount);
}

}  // namespace shellcast

namespace shellcast {

// A match's status lines: one below the other at the top right, on a dark backing; the angle
// and strength are the active combatant's. No pointer line: the pointer does not carve in a
// match.
void Game::drawMatchStatus(int32_t drawnPlayers, int32_t particleCount) {
    const Environment& environment = world_.environment();
    const char* actor = world_.actor().c_str();
    int32_t y = kStatusY + 2;
    const auto line = [&](uint32_t colour, const char* format, int32_t value) {
        gdiFont_.drawText(kStatusX, y, colour, format, value);
        y += kStatusLine;
    };
    line(0xFFC0C0C0, "FPS: %d", graphics_.GetFps());
    line(0xFFFFFFFF, "Ang: %d", static_cast<int32_t>(world_.players().aimAngle(actor, -1)));
    line(0xFFFFFFFF, "Str: %d", static_cast<int32_t>(world_.strength()));
    line(0xFFFFFFFF, "Vento: %d", static_cast<int32_t>(environment.windAngle));
    line(0xFFFFFFFF, "Gravidade: %d", static_cast<int32_t>(environment.gravity));
    line(0xFFFFFFFF, "Jogadores: %d", drawnPlayers);
    line(0xFFFFFFFF, "Particulas: %d", particleCount);
}

}  // namespace shellcast
