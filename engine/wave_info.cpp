/*
 * Parses a WAV file held in memory: readWaveInfo walks the RIFF chunks, readFormat checks and
 * stores the format chunk, and readSamples counts frames and measures the peak of the data chunk.
 * The format chunk must come before the data chunk, because frame counting divides by the channel
 * count it sets; the walk stops at the first data chunk and skips chunks of any other id.
 */
#include "engine/wave_info.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace kzt {

namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr size_t kRiffHeaderSize = 12;  // "RIFF", size, "WAVE"
constexpr size_t kChunkHeaderSize = 8;  // id, size
constexpr size_t kFmtSize = 16;
constexpr float kFullScale = 32768.0f;

// Little-endian read of 4 bytes starting at `at`; each byte goes through uint8_t first so values
// above 0x7F are not sign-extended. The caller must ensure the 4 bytes exist.
uint32_t le32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

uint16_t le16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

bool fail(std::string* error, const char* reason) {
    *error = reason;
    return false;
}

bool readFormat(std::string_view chunk, WaveInfo* info, std::string* error) {
    // The 16 bytes are the fixed PCM part; a longer chunk is accepted and its extra bytes are
    // ignored.
    if (chunk.size() < kFmtSize) return fail(error, "the format chunk is too short");
    if (le16(chunk, 0) != kPcmFormat) return fail(error, "not PCM");
    const uint16_t channels = le16(chunk, 2);
    if (channels != 1 && channels != 2) return fail(error, "neither mono nor stereo");
    if (le16(chunk, 14) != kBitsPerSample) return fail(error, "not 16 bits per sample");
    const uint32_t rate = le32(chunk, 4);
    if (rate == 0 || rate > 192000) return fail(error, "an impossible sample rate");
    info->sampleRate = static_cast<int32_t>(rate);
    info->channels = channels;
    return true;
}

void readSamples(std::string_view data, WaveInfo* info) {
    // An odd trailing byte is dropped and frames are whole: a stereo chunk of 10 bytes holds 5
    // samples and so 2 frames.
    const size_t samples = data.size() / 2;
    info->frames = static_cast<int64_t>(samples) / info->channels;
    int32_t largest = 0;
    for (size_t i = 0; i < samples; ++i) {
        // The sample is widened to int32_t before abs, so -32768 gives 32768 and a peak of exactly
        // 1.0, while 16384 gives 0.5.
        largest = std::max(largest,
                           std::abs(static_cast<int32_t>(static_cast<int16_t>(le16(data, 2 * i)))));
    }
    info->peak = static_cast<float>(largest) / kFullScale;
}

}  // namespace

bool readWaveInfo(const std::string& bytes, WaveInfo* info, std::string* error) {
    const std::string_view b(bytes);
    if (b.size() < kRiffHeaderSize || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        return fail(error, "not a RIFF/WAVE file");
    }
    *info = WaveInfo{};
    bool haveFormat = false;
    // A chunk is read only when its whole 8-byte header fits; trailing bytes shorter than that end
    // the walk.
    for (size_t at = kRiffHeaderSize; at + kChunkHeaderSize <= b.size();) {
        const std::string_view id = b.substr(at, 4);
        const size_t size = le32(b, at + 4);
        const size_t body = at + kChunkHeaderSize;
        // Written as a subtraction so that a huge declared size cannot overflow body + size; the
        // loop condition keeps body within b.size().
        if (size > b.size() - body) return fail(error, "a chunk runs past the end of the file");
        const std::string_view chunk = b.substr(body, size);
        if (id == "fmt ") {
            if (!readFormat(chunk, info, error)) return false;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail(error, "the data comes before the format");
            readSamples(chunk, info);
            return true;
        }
        // A chunk of size 3 puts the next header at body + 4; if the final padding byte is
        // missing, the loop condition ends the walk.
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    return fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace kzt
