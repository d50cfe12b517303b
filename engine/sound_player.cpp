/*
 * Keeps eight channels on the game's clock. play and playHeld go through start, which releases the
 * channel, fills it with the sound found by folded name, its end time and its placement, runs
 * limit and logs the limited volume. setTime frees channels whose end has passed, and every
 * release re-runs limit, so the others may grow louder. The device only mirrors this state: place,
 * play and stop go out only with an output and while not muted. start stamps the log and the end
 * time with the frame and time last given to setTime.
 */
#include "engine/sound_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/package_file.h"

namespace kzt {

namespace {

// End time of a looping channel: no game time reaches it, so setTime never frees a loop; only
// stopHeld or a new start on its slot does.
constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

SoundPlayer::SoundPlayer(platform::AudioOutput* output, Warn warn)
    : output_(output), warn_(std::move(warn)) {}

void SoundPlayer::load(const char* fileName, const char* directory,
                       const std::vector<std::string>& members) {
    // The sounds' package is a quiet addition: the log reads as it does without it.
    PackageFile package;
    package.setLogOpening(false);
    // A package that cannot be opened gives one warning per requested member, so each silent sound
    // is named.
    if (!package.open(fileName, directory)) {
        for (const std::string& member : members) {
            warn_("sound " + member + " is silent: cannot open " + package.path());
        }
        return;
    }
    for (const std::string& member : members) {
        const int32_t index = package.findIndex(member.c_str(), false);
        uint8_t* data = nullptr;
        const int32_t size = index >= 0 ? package.readData(index, &data, false) : 0;
        if (size <= 0) {
            warn_("sound " + member + " is silent: not found in " + package.path());
            continue;
        }
        const std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
        // The bytes were copied into the string, so the buffer from readData is freed here and
        // later steps read the copy.
        std::free(data);
        Sound sound;
        std::string error;
        if (!readWaveInfo(bytes, &sound.info, &error)) {
            warn_("sound " + member + " is silent: not a usable WAV file (" + error + ")");
            continue;
        }
        // Without a device the sound is kept with outputSound -1, so its length still times its
        // channel.
        if (output_ != nullptr) {
            sound.outputSound = output_->loadWav(bytes, &error);
            if (sound.outputSound < 0) {
                warn_("sound " + member + " is silent: the mixer cannot decode it (" + error + ")");
                continue;
            }
        }
        // A member that folds to the same name as an earlier one replaces it.
        sounds_[foldName(member)] = sound;
    }
}

void SoundPlayer::setMasterVolume(float volume) {
    // Channel volumes stay as the limiter left them; the master multiplies in only when a volume
    // is sent to the device.
    master_ = std::clamp(volume, 0.0f, 1.0f);
    if (output_ == nullptr || muted_) return;
    for (int32_t c = 0; c < kChannels; ++c) {
        const Channel& channel = channels_[c];
        if (channel.busy) output_->place(c, channel.volume * master_, channel.placed.pan);
    }
}

void SoundPlayer::setMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    if (output_ == nullptr) return;
    if (muted_) {
        // Channels stay busy while muted, so end times, the limiter and the log go on as if heard.
        output_->stopAll();
        return;
    }
    // One-shots cut by the mute stay cut; loops carry on where the game still holds them.
    for (int32_t c = 0; c < kChannels; ++c) {
        // Each held loop is sent with play again, at its current placement and the present master
        // volume.
        if (channels_[c].loop && channels_[c].busy) sendToDevice(c);
    }
}

void SoundPlayer::setTime(int64_t frame, double seconds) {
    frame_ = frame;
    now_ = seconds;
    for (int32_t c = 0; c < kChannels; ++c) {
        // With <=, a sound that could not be loaded (its end equals its start time) is freed at
        // the next setTime.
        if (channels_[c].busy && channels_[c].end <= now_) release(c);
    }
}

void SoundPlayer::play(const std::string& name, const std::string& member, float x, float y) {
    start(freeEffectChannel(), name, member, x, y, false);
}

void SoundPlayer::playHeld(int32_t slot, const std::string& name, const std::string& member,
                           float x, float y, bool loop) {
    // An out-of-range slot is ignored without a warning.
    if (slot < 0 || slot >= kHeldSlots) return;
    start(slot, name, member, x, y, loop);
}

void SoundPlayer::moveHeld(int32_t slot, float x, float y) {
    if (!isHeldPlaying(slot)) return;
    Channel& channel = channels_[slot];
    channel.placed = placeSound(x, y, view_);
    // Passing the slot as starting keeps limit from sending it; the lines below send its new
    // volume and pan once.
    limit(slot);
    if (output_ != nullptr && !muted_) {
        output_->place(slot, channel.volume * master_, channel.placed.pan);
    }
}

void SoundPlayer::stopHeld(int32_t slot) {
    if (isHeldPlaying(slot)) release(slot);
}

bool SoundPlayer::isHeldPlaying(int32_t slot) const {
    return slot >= 0 && slot < kHeldSlots && channels_[slot].busy;
}

const SoundPlayer::Sound* SoundPlayer::find(const std::string& member) const {
    const auto it = sounds_.find(foldName(member));
    return it != sounds_.end() ? &it->second : nullptr;
}

// The first free one-shot channel; when all play, the one whose sound ends first.
int32_t SoundPlayer::freeEffectChannel() const {
    // Held channels are never taken for a one-shot; with strict <, a tie keeps the lower channel.
    int32_t soonest = kHeldSlots;
    for (int32_t c = kHeldSlots; c < kChannels; ++c) {
        if (!channels_[c].busy) return c;
        if (channels_[c].end < channels_[soonest].end) soonest = c;
    }
    return soonest;
}

void SoundPlayer::limit(int32_t starting) {
    float total = 0;
    for (const Channel& c : channels_) total += c.placedLevel();
    // Example: three busy channels placed at volume 1 with peak 0.5 sum to 1.5, over 0.95, so each
    // plays at about 0.633. Free channels add 0 because their sound is null.
    const float scale = total > kHeadroom ? kHeadroom / total : 1.0f;
    for (int32_t c = 0; c < kChannels; ++c) {
        Channel& channel = channels_[c];
        if (!channel.busy) continue;
        const float volume = channel.placed.volume * scale;
        const bool changed = volume != channel.volume;
        channel.volume = volume;
        if (changed && c != starting && output_ != nullptr && !muted_) {
            output_->place(c, volume * master_, channel.placed.pan);
        }
    }
}

void SoundPlayer::start(int32_t channel, const std::string& name, const std::string& member,
                        float x, float y, bool loop) {
    // Releasing first stops what the channel held and re-runs the limiter without it, so the old
    // level no longer counts.
    release(channel);
    // A sound that could not be loaded still holds its channel, so the game's held sounds
    // start and stop the same as when it is heard.
    Channel& c = channels_[channel];
    c.busy = true;
    c.sound = find(member);
    c.end = loop ? kForever : now_ + (c.sound != nullptr ? c.sound->info.seconds() : 0);
    c.placed = placeSound(x, y, view_);
    c.loop = loop;
    limit(channel);
    char line[160];
    std::snprintf(line, sizeof line, "%lld %s %.3f %.3f", static_cast<long long>(frame_),
                  name.c_str(), c.volume, c.placed.pan);
    log_.emplace_back(line);
    // While muted the channel is kept but not sent: a one-shot started now is never heard, and a
    // loop is sent on unmute.
    if (!muted_) sendToDevice(channel);
}

void SoundPlayer::sendToDevice(int32_t channel) {
    const Channel& c = channels_[channel];
    if (output_ == nullptr || c.sound == nullptr || c.sound->outputSound < 0) return;
    output_->play(channel, c.sound->outputSound, c.volume * master_, c.placed.pan, c.loop);
}

// Frees a channel; the others may be louder again. The device is told to stop too: when the
// game runs faster than real time the sound may still be playing there, and it must not add
// to the mix unseen.
void SoundPlayer::release(int32_t channel) {
    if (!channels_[channel].busy) return;
    channels_[channel] = Channel{};
    if (output_ != nullptr && !muted_) output_->stop(channel);
    limit(-1);
}

}  // namespace kzt
