#pragma once
// Sound output: effects decoded from WAV files in memory and played on a fixed set of
// channels, each with its own volume and stereo pan. The SDL_mixer backend is the only code
// that includes SDL_mixer; the interface lets the engine's player run without a device.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    // Decodes a WAV file held in `bytes` into a sound of this output and returns its number;
    // -1 with `error` set to the decoder's reason when it cannot be used.
    virtual int32_t loadWav(const std::string& bytes, std::string* error) = 0;
    virtual int32_t channelCount() const = 0;
    // Starts `sound` on `channel`, replacing whatever plays there, at `volume` (0 to 1) and
    // `pan` (-1 left, 0 centre, 1 right). A looping sound repeats until stopped and fades in.
    virtual void play(int32_t channel, int32_t sound, float volume, float pan, bool loop) = 0;
    // Changes the volume and pan of what plays on `channel`.
    virtual void place(int32_t channel, float volume, float pan) = 0;
    // Stops `channel` with a short fade, so nothing clicks.
    virtual void stop(int32_t channel) = 0;
    // Silences every channel at once.
    virtual void stopAll() = 0;
};

// SDL_mixer on the default audio device with `channels` channels. Null, with `error` set to
// SDL's reason, when no device can be opened.
std::unique_ptr<AudioOutput> openMixerOutput(int32_t channels, std::string* error);

}  // namespace platform
