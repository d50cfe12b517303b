// AudioOutput on SDL_mixer: the device opened for 44.1 kHz 16-bit stereo, effects decoded
// with SDL_mixer's WAV loader, each channel's volume and pan set through SDL_mixer.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

#include "platform/audio/audio_output.h"

namespace platform {

namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;
constexpr int kLoopFadeInMs = 60;
constexpr int kStopFadeMs = 80;
constexpr int kFullPan = 255;  // SDL_mixer's per-side panning gain for unity

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};

// Per-side gains of a pan: the centre keeps both sides whole, a pan towards one side turns
// the other down, so no side is ever louder than the sound itself.
void setPan(int channel, float pan) {
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const auto side = [](float gain) {
        return static_cast<Uint8>(kFullPan * std::min(gain, 1.0f) + 0.5f);
    };
    Mix_SetPanning(channel, side(1.0f - p), side(1.0f + p));
}

int mixerVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

class MixerOutput final : public AudioOutput {
  public:
    explicit MixerOutput(int32_t channels) : channels_(channels) { Mix_AllocateChannels(channels); }
    ~MixerOutput() override {
        Mix_HaltChannel(-1);
        sounds_.clear();  // chunks are freed while the device is still open
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    int32_t loadWav(const std::string& bytes, std::string* error) override {
        SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        Mix_Chunk* chunk = source != nullptr ? Mix_LoadWAV_RW(source, 1) : nullptr;
        if (chunk == nullptr) {
            *error = Mix_GetError();
            return -1;
        }
        sounds_.emplace_back(chunk);
        return static_cast<int32_t>(sounds_.size() - 1);
    }

    int32_t channelCount() const override { return channels_; }

    void play(int32_t channel, int32_t sound, float volume, float pan, bool loop) override {
        if (!validChannel(channel) || sound < 0 || static_cast<size_t>(sound) >= sounds_.size()) {
            return;
        }
        Mix_HaltChannel(channel);
        place(channel, volume, pan);
        Mix_Chunk* chunk = sounds_[static_cast<size_t>(sound)].get();
        if (loop) {
            Mix_FadeInChannel(channel, chunk, -1, kLoopFadeInMs);
        } else {
            Mix_PlayChannel(channel, chunk, 0);
        }
    }

    void place(int32_t channel, float volume, float pan) override {
        if (!validChannel(channel)) return;
        Mix_Volume(channel, mixerVolume(volume));
        setPan(channel, pan);
    }

    void stop(int32_t channel) override {
        if (validChannel(channel)) Mix_FadeOutChannel(channel, kStopFadeMs);
    }

    void stopAll() override { Mix_HaltChannel(-1); }

  private:
    bool validChannel(int32_t channel) const { return channel >= 0 && channel < channels_; }

    int32_t channels_;
    std::vector<std::unique_ptr<Mix_Chunk, ChunkDeleter>> sounds_;
};

}  // namespace

std::unique_ptr<AudioOutput> openMixerOutput(int32_t channels, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) != 0) {
        *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerOutput>(channels);
}

}  // namespace platform
