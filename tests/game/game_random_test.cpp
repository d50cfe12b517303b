// The game's random numbers: the C library's rand() sequence, one independent generator per
// object.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/game_random.h"

using shellcast::GameRandom;

namespace {

constexpr int kDraws = 20000;

// The first `count` numbers of the C library's generator after srand(seed), cut to the 15 bits
// the game uses.
std::vector<int32_t> libraryNumbers(uint32_t seed, int count) {
    std::srand(seed);
    std::vector<int32_t> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(std::rand() & 0x7FFF);
    return numbers;
}

std::vector<int32_t> gameNumbers(GameRandom& random, int count) {
    std::vector<int32_t> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(random.next());
    return numbers;
}

}  // namespace

TEST(GameRandom, FollowsTheLibrarySequenceForEverySeed) {
    const uint32_t seeds[] = {0u,          1u,          2u,          7u,          42u,
                              12345u,      127773u,     2147483646u, 2147483647u, 2147483648u,
                              2147483649u, 3000000000u, 4294967294u, 4294967295u};
    for (const uint32_t seed : seeds) {
        SCOPED_TRACE(seed);
        GameRandom random(seed);
        EXPECT_EQ(gameNumbers(random, kDraws), libraryNumbers(seed, kDraws));
    }
    // Without a seed, as the library before any srand: seed 1.
    GameRandom unseeded;
    EXPECT_EQ(gameNumbers(unseeded, kDraws), libraryNumbers(1, kDraws));
}

TEST(GameRandom, NumbersStayWithinFifteenBits) {
    GameRandom random(99);
    int32_t lowest = 0x7FFF, highest = 0;
    for (int i = 0; i < kDraws; ++i) {
        const int32_t n = random.next();
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 0x7FFF);
}

TEST(GameRandom, ReseedingStartsTheSequenceAnew) {
    GameRandom random(5);
    const std::vector<int32_t> first = gameNumbers(random, 500);
    random.reseed(77);
    random.next();
    random.reseed(5);
    EXPECT_EQ(gameNumbers(random, 500), first);
}

TEST(GameRandom, GeneratorsDoNotDisturbEachOther) {
    const std::vector<int32_t> expectedA = libraryNumbers(5, 1000);
    const std::vector<int32_t> expectedB = libraryNumbers(9, 1000);
    // Two generators drawn alternately, with the library's own generator reseeded and drawn in
    // between: each keeps its own sequence.
    GameRandom a(5);
    GameRandom b(9);
    std::vector<int32_t> drawnA, drawnB;
    std::srand(123);
    for (int i = 0; i < 1000; ++i) {
        drawnA.push_back(a.next());
        static_cast<void>(std::rand());
        drawnB.push_back(b.next());
        if (i == 500) {
            GameRandom third(5);  // seeding a new one leaves the others alone
            third.next();
        }
    }
    EXPECT_EQ(drawnA, expectedA);
    EXPECT_EQ(drawnB, expectedB);

    // Reseeding one leaves the other where it was.
    GameRandom c(11);
    GameRandom d(11);
    c.next();
    d.next();
    c.reseed(11);
    const std::vector<int32_t> library = libraryNumbers(11, 101);
    EXPECT_EQ(gameNumbers(d, 100), std::vector<int32_t>(library.begin() + 1, library.end()));
    EXPECT_EQ(gameNumbers(c, 101), library);
}
