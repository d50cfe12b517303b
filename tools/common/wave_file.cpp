/*
 * Builds a 44-byte RIFF/WAVE header for mono 16-bit PCM followed by the samples, all
 * little-endian.
 */
#include "tools/common/wave_file.h"

namespace tools {

namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint32_t kFmtChunkSize = 16;
constexpr uint32_t kBytesPerFrame = kChannels * kBitsPerSample / 8;

void putLe32(std::string& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(v >> shift));
}

void putLe16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string encodeWav(const std::vector<int16_t>& samples, int32_t sampleRate) {
    const auto dataSize = static_cast<uint32_t>(samples.size() * kBytesPerFrame);
    std::string out;
    out.reserve(44 + dataSize);
    out += "RIFF";
    // The RIFF size counts everything after its own field: 1000 samples give 2000 data bytes and
    // 36 + 2000 = 2036, in a 2044-byte file.
    putLe32(out, 4 + (8 + kFmtChunkSize) + (8 + dataSize));
    out += "WAVEfmt ";
    putLe32(out, kFmtChunkSize);
    putLe16(out, kPcmFormat);
    putLe16(out, kChannels);
    putLe32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second: 22050 Hz times 2 bytes per frame is 44100.
    putLe32(out, static_cast<uint32_t>(sampleRate) * kBytesPerFrame);
    putLe16(out, kBytesPerFrame);
    putLe16(out, kBitsPerSample);
    out += "data";
    putLe32(out, dataSize);
    // The cast keeps the two's-complement bits, so -1 is written as FF FF.
    for (int16_t s : samples) putLe16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace tools
