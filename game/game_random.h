#pragma once
// The game's random numbers: the sequence of the C library's rand() on this platform (an
// additive lagged-Fibonacci generator over 34 seeded words), kept in an object so that every
// game, and every test, has its own and seeding one never disturbs another.

#include <array>
#include <cstdint>

namespace shellcast {

class GameRandom {
  public:
    explicit GameRandom(uint32_t seed = 1) { reseed(seed); }

    // Starts the sequence anew, as srand(seed) does.
    void reseed(uint32_t seed);
    // The next number, 0 to 32767.
    int32_t next();

  private:
    // Draws one full 31-bit number of the sequence.
    int32_t nextWide();

    static constexpr int kLag = 31;  // the longer lag; the shorter is 3
    std::array<uint32_t, kLag> state_{};
    int front_ = 3;  // index of the word three steps behind the one written next
    int rear_ = 0;
};

}  // namespace shellcast
