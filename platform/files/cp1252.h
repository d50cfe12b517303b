#pragma once
// Windows-1252, the code page of every text the game writes to its log and its bitmap font.

#include <string>
#include <string_view>

namespace platform {

// Converts UTF-8 text (our source files) to Windows-1252 bytes. Characters that the code
// page cannot hold become '?'; malformed UTF-8 bytes pass through unchanged.
std::string utf8ToCp1252(std::string_view utf8);

// Converts Windows-1252 bytes to UTF-8 (for terminals and tools). Bytes 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D, which the code page leaves undefined, become U+FFFD.
std::string cp1252ToUtf8(std::string_view cp1252);

}  // namespace platform
