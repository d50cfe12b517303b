#pragma once
// The choices of a match, from the command line.

#include <cstdint>

namespace shellcast {

enum class Difficulty : uint8_t { Easy, Normal, Hard };

struct MatchSettings {
    Difficulty difficulty = Difficulty::Normal;
    int32_t humans = 1;          // the first N combatants are people sharing the keyboard
    bool computersOnly = false;  // a computer plays every combatant
};

}  // namespace shellcast
