#pragma once
// Keyboard codes of the engine: the DirectInput scan codes (1 Escape, 28 Enter, 57 Space,
// 200 Up, 203 Left, 205 Right, 208 Down, ...), and their translation from SDL scancodes.

#include <cstdint>
#include <string_view>

namespace platform {

namespace key {
inline constexpr uint8_t kEscape = 0x01;
inline constexpr uint8_t k1 = 0x02;  // digits 1..9 are 0x02..0x0A, 0 is 0x0B
inline constexpr uint8_t k0 = 0x0B;
inline constexpr uint8_t kMinus = 0x0C;
inline constexpr uint8_t kEquals = 0x0D;
inline constexpr uint8_t kBack = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kQ = 0x10;
inline constexpr uint8_t kW = 0x11;
inline constexpr uint8_t kE = 0x12;
inline constexpr uint8_t kR = 0x13;
inline constexpr uint8_t kT = 0x14;
inline constexpr uint8_t kY = 0x15;
inline constexpr uint8_t kU = 0x16;
inline constexpr uint8_t kI = 0x17;
inline constexpr uint8_t kO = 0x18;
inline constexpr uint8_t kP = 0x19;
inline constexpr uint8_t kLBracket = 0x1A;
inline constexpr uint8_t kRBracket = 0x1B;
inline constexpr uint8_t kReturn = 0x1C;
inline constexpr uint8_t kLControl = 0x1D;
inline constexpr uint8_t kA = 0x1E;
inline constexpr uint8_t kS = 0x1F;
inline constexpr uint8_t kD = 0x20;
inline constexpr uint8_t kF = 0x21;
inline constexpr uint8_t kG = 0x22;
inline constexpr uint8_t kH = 0x23;
inline constexpr uint8_t kJ = 0x24;
inline constexpr uint8_t kK = 0x25;
inline constexpr uint8_t kL = 0x26;
inline constexpr uint8_t kSemicolon = 0x27;
inline constexpr uint8_t kApostrophe = 0x28;
inline constexpr uint8_t kGrave = 0x29;
inline constexpr uint8_t kLShift = 0x2A;
inline constexpr uint8_t kBackslash = 0x2B;
inline constexpr uint8_t kZ = 0x2C;
inline constexpr uint8_t kX = 0x2D;
inline constexpr uint8_t kC = 0x2E;
inline constexpr uint8_t kV = 0x2F;
inline constexpr uint8_t kB = 0x30;
inline constexpr uint8_t kN = 0x31;
inline constexpr uint8_t kM = 0x32;
inline constexpr uint8_t kComma = 0x33;
inline constexpr uint8_t kPeriod = 0x34;
inline constexpr uint8_t kSlash = 0x35;
inline constexpr uint8_t kRShift = 0x36;
inline constexpr uint8_t kMultiply = 0x37;  // keypad *
inline constexpr uint8_t kLAlt = 0x38;
inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kCapsLock = 0x3A;
inline constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kNumLock = 0x45;
inline constexpr uint8_t kScrollLock = 0x46;
inline constexpr uint8_t kNumpad7 = 0x47;
inline constexpr uint8_t kNumpad8 = 0x48;
inline constexpr uint8_t kNumpad9 = 0x49;
inline constexpr uint8_t kSubtract = 0x4A;  // keypad -
inline constexpr uint8_t kNumpad4 = 0x4B;
inline constexpr uint8_t kNumpad5 = 0x4C;
inline constexpr uint8_t kNumpad6 = 0x4D;
inline constexpr uint8_t kAdd = 0x4E;  // keypad +
inline constexpr uint8_t kNumpad1 = 0x4F;
inline constexpr uint8_t kNumpad2 = 0x50;
inline constexpr uint8_t kNumpad3 = 0x51;
inline constexpr uint8_t kNumpad0 = 0x52;
inline constexpr uint8_t kDecimal = 0x53;  // keypad .
inline constexpr uint8_t kOem102 = 0x56;   // the extra key left of Z on 102-key keyboards
inline constexpr uint8_t kF11 = 0x57;
inline constexpr uint8_t kF12 = 0x58;
inline constexpr uint8_t kF13 = 0x64;
inline constexpr uint8_t kF14 = 0x65;
inline constexpr uint8_t kF15 = 0x66;
inline constexpr uint8_t kNumpadEquals = 0x8D;
inline constexpr uint8_t kNumpadEnter = 0x9C;
inline constexpr uint8_t kRControl = 0x9D;
inline constexpr uint8_t kMute = 0xA0;
inline constexpr uint8_t kVolumeDown = 0xAE;
inline constexpr uint8_t kVolumeUp = 0xB0;
inline constexpr uint8_t kNumpadComma = 0xB3;
inline constexpr uint8_t kDivide = 0xB5;  // keypad /
inline constexpr uint8_t kSysRq = 0xB7;
inline constexpr uint8_t kRAlt = 0xB8;
inline constexpr uint8_t kPause = 0xC5;
inline constexpr uint8_t kHome = 0xC7;
inline constexpr uint8_t kUp = 0xC8;
inline constexpr uint8_t kPageUp = 0xC9;
inline constexpr uint8_t kLeft = 0xCB;
inline constexpr uint8_t kRight = 0xCD;
inline constexpr uint8_t kEnd = 0xCF;
inline constexpr uint8_t kDown = 0xD0;
inline constexpr uint8_t kPageDown = 0xD1;
inline constexpr uint8_t kInsert = 0xD2;
inline constexpr uint8_t kDelete = 0xD3;
inline constexpr uint8_t kLWin = 0xDB;
inline constexpr uint8_t kRWin = 0xDC;
inline constexpr uint8_t kApps = 0xDD;
inline constexpr uint8_t kPower = 0xDE;
inline constexpr uint8_t kSleep = 0xDF;
}  // namespace key

// The key code of an SDL scancode (an SDL_Scancode value); 0 when the key has none.
uint8_t keyCodeFromScancode(int scancode);

// The key code named in an input script: ESCAPE, RETURN, SPACE, LEFT, RIGHT, UP, DOWN,
// A-Z, 0-9, F1-F12 (any letter case), or a decimal code 0-255. -1 when not a key.
int keyCodeFromName(std::string_view name);

}  // namespace platform
