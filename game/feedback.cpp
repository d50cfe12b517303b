/*
 * Drives the game's sound: start opens an optional mixer output, loads the effects and sets volume
 * and mute, then afterStep, called once per frame, turns the world's and the match's events into
 * sound-board calls and advances the screen shake and the sound clock. The sound player and the
 * board exist only after start, so every later call checks or relies on that.
 */
#include "game/feedback.h"

#include <cstdio>
#include <string>

#include "platform/files/output_file.h"

namespace shellcast {

namespace {

void warn(const std::string& message) {
    std::fprintf(stderr, "shellcast: warning: %s\n", message.c_str());
}

}  // namespace

void Feedback::start(const FeedbackSettings& settings) {
    settings_ = settings;
    if (settings.openDevice) {
        std::string error;
        output_ = platform::openMixerOutput(kzt::SoundPlayer::kChannels, &error);
        // A missing device is only warned about: the sound player is still created, with a null
        // output, so the rest of the game carries on.
        if (output_ == nullptr) warn("no audio device (" + error + "); the game plays silently");
    }
    player_ = std::make_unique<kzt::SoundPlayer>(output_.get(), warn);
    player_->load("sfx.kpf", "Data\\", SoundBoard::members());
    // The setting is a percentage: 50 becomes a master volume of 0.5.
    player_->setMasterVolume(static_cast<float>(settings.volume) / 100.0f);
    player_->setMuted(settings.muted);
    board_ = std::make_unique<SoundBoard>(*player_);
}

void Feedback::afterStep(int64_t frame, const World& world, const MatchEvents* match,
                         float frameTime, const kzt::SoundView& view) {
    // Before start nothing happens, not even the clock advancing.
    if (player_ == nullptr) return;
    // The clock moves on only after playing, so this step's sounds carry the time at which the
    // step began.
    player_->setTime(frame, time_);
    player_->setView(view);
    play(world, view);
    if (match != nullptr) playMatch(*match, view);
    shake_.advance(frameTime);
    time_ += frameTime;
}

// The charge is the player's own sound: it is heard from the middle of the screen.
void Feedback::play(const World& world, const kzt::SoundView& view) {
    const WorldEvents& events = world.events();
    const Shot& shot = world.players().shot();
    if (events.chargeStarted) {
        board_->chargeStarted(view.left + view.width / 2, view.top + view.height / 2);
    }
    if (events.chargeEnded) board_->chargeEnded();
    if (events.fired) board_->shotFired(shot.x, shot.y, events.strength);
    // The flying sound follows the shell while it is active; its end plays only on the step it
    // struck or was lost.
    if (shot.active) {
        board_->shellFlying(shot.x, shot.y);
    } else if (events.impact || events.shellLost) {
        board_->shellEnded();
    }
    if (events.impact) {
        board_->impact(events.impactX, events.impactY);
        shake_.explosion(events.impactX, events.impactY, view);
    }
    for (const WorldEvents::Landing& landing : events.landings) {
        const Player* player = world.players().playerAt(landing.player);
        // Landings slower than kLandingSpeed make no sound.
        if (player != nullptr && landing.fallSpeed >= kLandingSpeed) {
            board_->landed(player->x, player->y);
        }
    }
}

// The turn's chime and the result are the match's voice: heard from the middle of the screen.
void Feedback::playMatch(const MatchEvents& match, const kzt::SoundView& view) {
    const float x = view.left + view.width / 2, y = view.top + view.height / 2;
    if (match.turnStarted) board_->turnChanged(x, y);
    if (match.ended) board_->matchEnded(x, y);
}

void Feedback::toggleMute() {
    if (player_ != nullptr) player_->setMuted(!player_->muted());
}

bool Feedback::writeSoundLog(const std::string& path, std::string* error) const {
    std::string text;
    if (player_ != nullptr) {
        // Without a sound player the log file is still written, empty.
        for (const std::string& line : player_->log()) text += line + '\n';
    }
    return platform::writeOutputFile(path, text, error);
}

}  // namespace shellcast
