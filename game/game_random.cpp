#include "game/game_random.h"

namespace shellcast {

namespace {

constexpr int64_t kModulus = 2147483647;  // 2^31 - 1
constexpr int64_t kMultiplier = 16807;
constexpr int kDiscarded = 310;  // words drawn and thrown away after seeding

}  // namespace

void GameRandom::reseed(uint32_t seed) {
    // The first words follow a multiplicative congruential sequence from the seed (0 acts as 1).
    int64_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
    state_[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < kLag; ++i) {
        // word * 16807 mod (2^31 - 1), by Schrage's method so that no product overflows.
        const int64_t hi = word / 127773;
        const int64_t lo = word % 127773;
        word = kMultiplier * lo - 2836 * hi;
        if (word < 0) word += kModulus;
        state_[i] = static_cast<uint32_t>(word);
    }
    front_ = 3;
    rear_ = 0;
    for (int i = 0; i < kDiscarded; ++i) nextWide();
}

int32_t GameRandom::nextWide() {
    state_[front_] += state_[rear_];
    const auto result = static_cast<int32_t>(state_[front_] >> 1);
    front_ = (front_ + 1) % kLag;
    rear_ = (rear_ + 1) % kLag;
    return result;
}

int32_t GameRandom::next() {
    return nextWide() & 0x7FFF;
}

}  // namespace shellcast
