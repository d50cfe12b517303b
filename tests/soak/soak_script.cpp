#include "tests/soak/soak_script.h"

#include <array>
#include <random>
#include <sstream>

namespace soak {

namespace {

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
// The pointer ranges this far beyond the screen on every side, so it also leaves the window.
constexpr int32_t kBeyondScreen = 60;
// An action lasts this many frames at most (a key or the button held, the pointer still).
constexpr int32_t kLongestAction = 90;

constexpr std::array<const char*, 6> kKeys = {"LEFT", "RIGHT", "UP", "DOWN", "SPACE", "RETURN"};

}  // namespace

std::string randomScript(int64_t frames, uint32_t seed) {
    std::mt19937 random(seed);
    const auto between = [&random](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    std::ostringstream script;
    int64_t frame = 0;
    while (frame < frames) {
        const int64_t end = frame + between(1, kLongestAction);
        switch (between(0, 3)) {
            case 0: {  // a key held for a while (Space fires on release, Enter blows a wind)
                const char* key = kKeys[static_cast<size_t>(between(0, kKeys.size() - 1))];
                script << frame << " key down " << key << "\n" << end << " key up " << key << "\n";
                break;
            }
            case 1:  // the pointer somewhere, also in a margin or out of the window
                script << frame << " mouse "
                       << between(-kBeyondScreen, kScreenWidth + kBeyondScreen) << ' '
                       << between(-kBeyondScreen, kScreenHeight + kBeyondScreen) << "\n";
                break;
            default:  // carving: the button held while the pointer moves over the screen
                script << frame << " button down 0\n";
                for (int64_t f = frame + 1; f < end; f += between(1, 10)) {
                    script << f << " mouse " << between(0, kScreenWidth - 1) << ' '
                           << between(0, kScreenHeight - 1) << "\n";
                }
                script << end << " button up 0\n";
                break;
        }
        frame = end;
    }
    return script.str();
}

}  // namespace soak
