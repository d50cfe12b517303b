#pragma once
// Byte strings for tests that build or compare binary files by hand: little-endian integers,
// a picture that declares far more than it holds, and the smallest complete package file.

#include <cstdint>
#include <string>

namespace testing_support {

// `v` as four bytes, lowest first.
inline std::string le32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// `v` as two bytes, lowest first.
inline std::string le16(uint16_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// A run-length TGA of 20 bytes declaring a square of `side`: one packet where millions of
// pixels are declared.
inline std::string tinyRleTga(uint16_t side) {
    std::string tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    tga += le16(side) + le16(side);
    tga += {32, 0x28, '\xFF', 0};
    return tga;
}

// A package with one member, "a.txt" holding "abc": 32 bytes.
inline const std::string kExamplePackage(
    "[KZTPKGFILE]"
    "\x64"
    "\x01\x00\x00\x00"
    "\x1D\x00"
    "\x03\x00\x00\x00"
    "\x05"
    "a.txt"
    "abc",
    32);

}  // namespace testing_support
