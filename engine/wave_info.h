#pragma once
// What the sound player needs to know of a WAV file before any device plays it: that it is
// 16-bit PCM, how long it lasts and how loud its loudest sample is.

#include <cstdint>
#include <string>

namespace kzt {

struct WaveInfo {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int64_t frames = 0;  // samples per channel
    float peak = 0;      // largest magnitude, as a fraction of full scale

    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0; }
};

// Reads the RIFF header, "fmt " and "data" chunks of a 16-bit PCM WAV file (mono or stereo).
// False with `error` saying what is wrong when the bytes are not such a file.
bool readWaveInfo(const std::string& bytes, WaveInfo* info, std::string* error);

}  // namespace kzt
