#pragma once
// The game's sound effects: loaded from a package, started where something happens in the
// world, placed by the view (volume and pan), limited so that the channels together never
// exceed full scale (when the placed sounds would, all of them are turned down alike), and
// logged. The player keeps time by the game's clock, not the device's,
// so what it starts, and its log, are the same with or without a device and muted or not.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sound_placement.h"
#include "engine/wave_info.h"
#include "platform/audio/audio_output.h"

namespace kzt {

class SoundPlayer {
  public:
    using Warn = std::function<void(const std::string& message)>;

    static constexpr int32_t kHeldSlots = 2;  // channels 0 and 1: sounds the game holds and stops
    static constexpr int32_t kChannels = 8;   // the held ones and six for one-shots
    // The sum of every playing channel's volume times its sound's peak stays at or below
    // this, so the mix never clips (the margin covers the device's resampling).
    static constexpr float kHeadroom = 0.95f;

    // `output` may be null (no device): everything but the sound itself still happens.
    // `warn` receives one message per sound that cannot be used.
    SoundPlayer(platform::AudioOutput* output, Warn warn);
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Loads `members` of the package `directory` + `fileName`. A missing package, a missing
    // member or one that is not a usable WAV file is reported by name and stays silent.
    void load(const char* fileName, const char* directory, const std::vector<std::string>& members);

    void setMasterVolume(float volume);  // 0 to 1, applied on the device only
    void setMuted(bool muted);
    bool muted() const { return muted_; }
    void setView(const SoundView& view) { view_ = view; }
    // The frame being played and the game time at its start, in seconds. Channels whose sound
    // has run out by then are free again.
    void setTime(int64_t frame, double seconds);

    // Starts the sound of `member` (logged as `name`) for something at world point (x, y).
    void play(const std::string& name, const std::string& member, float x, float y);
    // The same on the channel of held slot `slot` (0 to kHeldSlots - 1), replacing what it
    // plays; a looping sound repeats until stopHeld.
    void playHeld(int32_t slot, const std::string& name, const std::string& member, float x,
                  float y, bool loop);
    // Follows a held sound's source as it moves (not logged).
    void moveHeld(int32_t slot, float x, float y);
    void stopHeld(int32_t slot);
    bool isHeldPlaying(int32_t slot) const;

    // One line per effect started: "<frame> <name> <volume 0..1> <pan -1..1>".
    const std::vector<std::string>& log() const { return log_; }

  private:
    struct Sound {
        WaveInfo info;
        int32_t outputSound = -1;  // number of the decoded sound on the device, -1: none
    };
    struct Channel {
        bool busy = false;
        const Sound* sound = nullptr;  // null while busy: a sound that could not be loaded
        double end = 0;                // game time the sound runs out (infinite for a loop)
        SoundPlacement placed;         // where the game puts it
        float volume = 0;              // placed.volume after the limiter
        bool loop = false;
        float placedLevel() const {
            return sound != nullptr ? placed.volume * sound->info.peak : 0;
        }
    };

    const Sound* find(const std::string& member) const;
    int32_t freeEffectChannel() const;
    // Scales every busy channel's placed volume alike so that together they fit the headroom,
    // and tells the device of each volume that changed (except `starting`'s, not yet sent).
    void limit(int32_t starting);
    void start(int32_t channel, const std::string& name, const std::string& member, float x,
               float y, bool loop);
    void sendToDevice(int32_t channel);
    void release(int32_t channel);

    platform::AudioOutput* output_;
    Warn warn_;
    std::unordered_map<std::string, Sound> sounds_;  // by folded member name
    Channel channels_[kChannels];
    SoundView view_;
    float master_ = 1;
    bool muted_ = false;
    int64_t frame_ = 0;
    double now_ = 0;
    std::vector<std::string> log_;
};

}  // namespace kzt
