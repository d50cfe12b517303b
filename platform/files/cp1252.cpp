/*
 * Converts text between UTF-8 and Windows-1252 by way of Unicode code points. Bytes outside
 * 0x80-0x9F are their own code points, and bytes inside it go through the 32-entry table, where 0
 * marks no character. utf8ToCp1252 decodes one UTF-8 sequence at a time and asks fromUnicode for
 * its byte. cp1252ToUtf8 maps each byte with toUnicode and encodes the result with appendUtf8.
 */
#include "platform/files/cp1252.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

// Unicode code points of the bytes 0x80-0x9F; 0 marks the five undefined bytes.
constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only the 32 bytes from 0x80 to 0x9F need the table; every other byte keeps its value as a code
// point.
char32_t toUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHighControlRange[byte - 0x80];
    return byte;
}

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int fromUnicode(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
    // A linear search of the 32 entries; zero entries never match, so an undefined byte is never
    // produced.
    for (size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] != 0 && kHighControlRange[i] == code) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// One, two or three bytes, which covers every code point a Windows-1252 byte yields; U+FFFD, for
// example, becomes EF BF BD.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Length of the UTF-8 sequence started by `lead`, or 0 when `lead` cannot start one.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = sequenceLength(lead);
        bool wellFormed = length > 0 && i + length <= utf8.size();
        // The lead byte's payload bits: the mask 0x7F >> length keeps 5 bits for a 2-byte lead, 4
        // for a 3-byte lead and 3 for a 4-byte lead. Example: C3 A9 gives 0x03, then (0x03 << 6) |
        // 0x29 = 0xE9, a byte the code page holds as is.
        char32_t code = length == 1 ? lead : (lead & (0x7F >> length));
        for (size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // A truncated sequence or a bad continuation byte copies only the lead byte, and decoding
        // starts again at the next byte.
        if (!wellFormed) {
            out += utf8[i];
            ++i;
            continue;
        }
        // Four-byte sequences decode above 0xFFFF, which fromUnicode never finds, so they become
        // '?'.
        const int byte = fromUnicode(code);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += length;
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 4);
    for (char c : cp1252) {
        const char32_t code = toUnicode(static_cast<unsigned char>(c));
        appendUtf8(out, code == 0 ? char32_t{0xFFFD} : code);
    }
    return out;
}

}  // namespace platform
