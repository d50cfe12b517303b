/*
 * Maps between SDL scancodes, key names and DirectInput key codes. kScancodeKeys lists the pairs,
 * and buildTable spreads them into an array indexed by scancode, built once on the first
 * keyCodeFromScancode call, with 0 for scancodes that have no key. keyCodeFromName reads a
 * case-insensitive name as one of a few words, a letter, F1 to F12, a single digit or a decimal
 * code from 0 to 255, and gives -1 for anything else.
 */
#include "platform/input/key_codes.h"

#include <SDL.h>

#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace platform {
namespace {

// SDL scancodes (USB usage ids) to DirectInput key codes; every key the DirectInput table has.
struct ScancodeKey {
    SDL_Scancode scancode;
    uint8_t key;
};

// Order does not matter, and one key code may appear for several scancodes (backslash and non-US
// hash, mute and audio mute, print screen and sysreq). A scancode listed twice would keep its last
// entry, since buildTable overwrites.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, key::kEscape},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, key::k0},
    {SDL_SCANCODE_MINUS, key::kMinus},
    {SDL_SCANCODE_EQUALS, key::kEquals},
    {SDL_SCANCODE_BACKSPACE, key::kBack},
    {SDL_SCANCODE_TAB, key::kTab},
    {SDL_SCANCODE_Q, key::kQ},
    {SDL_SCANCODE_W, key::kW},
    {SDL_SCANCODE_E, key::kE},
    {SDL_SCANCODE_R, key::kR},
    {SDL_SCANCODE_T, key::kT},
    {SDL_SCANCODE_Y, key::kY},
    {SDL_SCANCODE_U, key::kU},
    {SDL_SCANCODE_I, key::kI},
    {SDL_SCANCODE_O, key::kO},
    {SDL_SCANCODE_P, key::kP},
    {SDL_SCANCODE_LEFTBRACKET, key::kLBracket},
    {SDL_SCANCODE_RIGHTBRACKET, key::kRBracket},
    {SDL_SCANCODE_RETURN, key::kReturn},
    {SDL_SCANCODE_LCTRL, key::kLControl},
    {SDL_SCANCODE_A, key::kA},
    {SDL_SCANCODE_S, key::kS},
    {SDL_SCANCODE_D, key::kD},
    {SDL_SCANCODE_F, key::kF},
    {SDL_SCANCODE_G, key::kG},
    {SDL_SCANCODE_H, key::kH},
    {SDL_SCANCODE_J, key::kJ},
    {SDL_SCANCODE_K, key::kK},
    {SDL_SCANCODE_L, key::kL},
    {SDL_SCANCODE_SEMICOLON, key::kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, key::kApostrophe},
    {SDL_SCANCODE_GRAVE, key::kGrave},
    {SDL_SCANCODE_LSHIFT, key::kLShift},
    {SDL_SCANCODE_BACKSLASH, key::kBackslash},
    {SDL_SCANCODE_NONUSHASH, key::kBackslash},
    {SDL_SCANCODE_Z, key::kZ},
    {SDL_SCANCODE_X, key::kX},
    {SDL_SCANCODE_C, key::kC},
    {SDL_SCANCODE_V, key::kV},
    {SDL_SCANCODE_B, key::kB},
    {SDL_SCANCODE_N, key::kN},
    {SDL_SCANCODE_M, key::kM},
    {SDL_SCANCODE_COMMA, key::kComma},
    {SDL_SCANCODE_PERIOD, key::kPeriod},
    {SDL_SCANCODE_SLASH, key::kSlash},
    {SDL_SCANCODE_RSHIFT, key::kRShift},
    {SDL_SCANCODE_KP_MULTIPLY, key::kMultiply},
    {SDL_SCANCODE_LALT, key::kLAlt},
    {SDL_SCANCODE_SPACE, key::kSpace},
    {SDL_SCANCODE_CAPSLOCK, key::kCapsLock},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, key::kF10},
    {SDL_SCANCODE_NUMLOCKCLEAR, key::kNumLock},
    {SDL_SCANCODE_SCROLLLOCK, key::kScrollLock},
    {SDL_SCANCODE_KP_7, key::kNumpad7},
    {SDL_SCANCODE_KP_8, key::kNumpad8},
    {SDL_SCANCODE_KP_9, key::kNumpad9},
    {SDL_SCANCODE_KP_MINUS, key::kSubtract},
    {SDL_SCANCODE_KP_4, key::kNumpad4},
    {SDL_SCANCODE_KP_5, key::kNumpad5},
    {SDL_SCANCODE_KP_6, key::kNumpad6},
    {SDL_SCANCODE_KP_PLUS, key::kAdd},
    {SDL_SCANCODE_KP_1, key::kNumpad1},
    {SDL_SCANCODE_KP_2, key::kNumpad2},
    {SDL_SCANCODE_KP_3, key::kNumpad3},
    {SDL_SCANCODE_KP_0, key::kNumpad0},
    {SDL_SCANCODE_KP_PERIOD, key::kDecimal},
    {SDL_SCANCODE_NONUSBACKSLASH, key::kOem102},
    {SDL_SCANCODE_F11, key::kF11},
    {SDL_SCANCODE_F12, key::kF12},
    {SDL_SCANCODE_F13, key::kF13},
    {SDL_SCANCODE_F14, key::kF14},
    {SDL_SCANCODE_F15, key::kF15},
    {SDL_SCANCODE_KP_EQUALS, key::kNumpadEquals},
    {SDL_SCANCODE_KP_ENTER, key::kNumpadEnter},
    {SDL_SCANCODE_RCTRL, key::kRControl},
    {SDL_SCANCODE_MUTE, key::kMute},
    {SDL_SCANCODE_AUDIOMUTE, key::kMute},
    {SDL_SCANCODE_VOLUMEDOWN, key::kVolumeDown},
    {SDL_SCANCODE_VOLUMEUP, key::kVolumeUp},
    {SDL_SCANCODE_KP_COMMA, key::kNumpadComma},
    {SDL_SCANCODE_KP_DIVIDE, key::kDivide},
    {SDL_SCANCODE_PRINTSCREEN, key::kSysRq},
    {SDL_SCANCODE_SYSREQ, key::kSysRq},
    {SDL_SCANCODE_RALT, key::kRAlt},
    {SDL_SCANCODE_PAUSE, key::kPause},
    {SDL_SCANCODE_HOME, key::kHome},
    {SDL_SCANCODE_UP, key::kUp},
    {SDL_SCANCODE_PAGEUP, key::kPageUp},
    {SDL_SCANCODE_LEFT, key::kLeft},
    {SDL_SCANCODE_RIGHT, key::kRight},
    {SDL_SCANCODE_END, key::kEnd},
    {SDL_SCANCODE_DOWN, key::kDown},
    {SDL_SCANCODE_PAGEDOWN, key::kPageDown},
    {SDL_SCANCODE_INSERT, key::kInsert},
    {SDL_SCANCODE_DELETE, key::kDelete},
    {SDL_SCANCODE_LGUI, key::kLWin},
    {SDL_SCANCODE_RGUI, key::kRWin},
    {SDL_SCANCODE_APPLICATION, key::kApps},
    {SDL_SCANCODE_POWER, key::kPower},
    {SDL_SCANCODE_SLEEP, key::kSleep},
};

// The array starts value-initialised, so every scancode missing from kScancodeKeys maps to 0, the
// value SdlInputSource::readKeyboard skips.
std::array<uint8_t, SDL_NUM_SCANCODES> buildTable() {
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (const ScancodeKey& entry : kScancodeKeys) table[entry.scancode] = entry.key;
    return table;
}

// DirectInput codes of the function keys F1-F12.
constexpr uint8_t kFunctionKeys[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                       0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
// DirectInput codes of the letters A-Z (the keyboard's rows, not the alphabet, set them).
constexpr uint8_t kLetterKeys[26] = {key::kA, key::kB, key::kC, key::kD, key::kE, key::kF, key::kG,
                                     key::kH, key::kI, key::kJ, key::kK, key::kL, key::kM, key::kN,
                                     key::kO, key::kP, key::kQ, key::kR, key::kS, key::kT, key::kU,
                                     key::kV, key::kW, key::kX, key::kY, key::kZ};

}  // namespace

// The function-local static is built once, on first use, and C++ makes that initialisation
// thread-safe. Negative or too-large scancodes give 0, just like unmapped ones.
uint8_t keyCodeFromScancode(int scancode) {
    static const std::array<uint8_t, SDL_NUM_SCANCODES> table = buildTable();
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return table[static_cast<size_t>(scancode)];
}

// Each char is cast to unsigned char before std::toupper, which is undefined for negative values
// other than EOF. Surrounding spaces are not trimmed, so " A" falls through to the numeric parse
// and fails.
int keyCodeFromName(std::string_view name) {
    if (name.empty()) return -1;
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    if (upper == "ESCAPE") return key::kEscape;
    if (upper == "RETURN") return key::kReturn;
    if (upper == "SPACE") return key::kSpace;
    if (upper == "LEFT") return key::kLeft;
    if (upper == "RIGHT") return key::kRight;
    if (upper == "UP") return key::kUp;
    if (upper == "DOWN") return key::kDown;
    // Checked before the F-names, so a lone "F" is the letter key.
    if (upper.size() == 1 && upper[0] >= 'A' && upper[0] <= 'Z') return kLetterKeys[upper[0] - 'A'];
    // Every name of two or more characters that starts with F ends here, so none of them reaches
    // the numeric fallback. from_chars must consume the rest: "F10" gives kFunctionKeys[9], while
    // "F0", "F13", "F01" (refused by the leading-zero check), "F-1" and "FOO" all give -1.
    if (upper.size() >= 2 && upper[0] == 'F') {
        int n = 0;
        const auto [end, ec] = std::from_chars(upper.data() + 1, upper.data() + upper.size(), n);
        if (ec == std::errc() && end == upper.data() + upper.size() && n >= 1 && n <= 12 &&
            upper[1] != '0')
            return kFunctionKeys[n - 1];
        return -1;
    }
    // A single digit is the key of that digit; longer numbers are key codes.
    if (upper.size() == 1 && upper[0] >= '0' && upper[0] <= '9')
        return upper[0] == '0' ? key::k0 : key::k1 + (upper[0] - '1');
    // Any other name must be a whole decimal number: "30" gives code 30 and "007" gives 7, while
    // "256", "-5" and "1A" give -1. Single digits never get here: "5" became key::k1 + 4 above,
    // and "0" takes key::k0 on its own rather than k1 - 1.
    int code = -1;
    const auto [end, ec] = std::from_chars(upper.data(), upper.data() + upper.size(), code);
    if (ec != std::errc() || end != upper.data() + upper.size() || code < 0 || code > 255)
        return -1;
    return code;
}

}  // namespace platform
