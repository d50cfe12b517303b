#pragma once
// WAV files for the tools: 16-bit PCM, mono, as the game's sound effects are stored.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A complete RIFF/WAVE file ("fmt " and "data" chunks) holding `samples` at `sampleRate`.
std::string encodeWav(const std::vector<int16_t>& samples, int32_t sampleRate);

}  // namespace tools
