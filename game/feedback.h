#pragma once
// The game's sound and screen shake: the audio device and the sound player, the events of
// each frame turned into sounds, the shake of the drawn picture, mute, and the sound log.
// None of it changes anything simulated.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/sound_player.h"
#include "game/match.h"
#include "game/screen_shake.h"
#include "game/sound_board.h"
#include "game/world.h"
#include "platform/audio/audio_output.h"

namespace shellcast {

struct FeedbackSettings {
    bool openDevice = true;  // false: no audio device at all (a muted headless run)
    bool muted = false;
    int32_t volume = 80;  // master volume, 0 to 100
    bool shake = true;
};

class Feedback {
  public:
    Feedback() = default;
    Feedback(const Feedback&) = delete;
    Feedback& operator=(const Feedback&) = delete;

    // Opens the audio device (when asked) and loads Data\sfx.kpf. Without a device the game
    // plays on silently after one warning; an unusable sound is named in a warning.
    void start(const FeedbackSettings& settings);
    // A landing is heard when the player fell at least this fast (the short hops of driving
    // over bumps are not).
    static constexpr float kLandingSpeed = 10.0f;

    // After the world's step of frame `frame`, which lasted `frameTime` seconds, with `view`
    // (the world pixels on screen): the step's events, and the match's when one is played,
    // start and stop sounds and may shake the picture.
    void afterStep(int64_t frame, const World& world, const MatchEvents* match, float frameTime,
                   const kzt::SoundView& view);
    void toggleMute();

    // Whether hits are felt: the shake, and the pop of a match's damage numbers.
    bool shakes() const { return settings_.shake; }
    // Offset of the drawn picture, whole pixels (0 without shaking).
    int32_t shakeX() const { return settings_.shake ? shake_.offsetX() : 0; }
    int32_t shakeY() const { return settings_.shake ? shake_.offsetY() : 0; }

    // Writes the sound log (one line per effect started) through a temporary file renamed
    // into place; false with `error` naming the file and the reason when it cannot be written.
    bool writeSoundLog(const std::string& path, std::string* error) const;

  private:
    void play(const World& world, const kzt::SoundView& view);
    void playMatch(const MatchEvents& match, const kzt::SoundView& view);

    FeedbackSettings settings_;
    std::unique_ptr<platform::AudioOutput> output_;  // before the player, which uses it
    std::unique_ptr<kzt::SoundPlayer> player_;
    std::unique_ptr<SoundBoard> board_;
    ScreenShake shake_;
    double time_ = 0;  // game seconds at the start of the frame
};

}  // namespace shellcast
