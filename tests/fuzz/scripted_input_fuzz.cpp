// The scripted-input parser on arbitrary text, then the first frames of the parsed script
// played through the input source. Traps when an accepted script is not sorted by frame.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/scripted_input.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
constexpr int kFramesPlayed = 8;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<platform::ScriptEvent> events;
    std::string error;
    if (!platform::parseInputScript(fuzz::asText(data, size), "fuzz", &events, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (size_t i = 1; i < events.size(); ++i) {
        if (events[i].frame < events[i - 1].frame) __builtin_trap();
    }
    platform::ScriptedInputSource source(std::move(events), nullptr);
    uint8_t keys[256];
    platform::MouseSample mouse{};
    int32_t x = 0, y = 0;
    for (int frame = 0; frame < kFramesPlayed; ++frame) {
        source.beginSample();
        source.readKeyboard(keys);
        source.readMouse(&mouse);
        source.cursorPosition(&x, &y);
    }
    return 0;
}
