// Code page 437, the PC's character set, and its Unicode equivalents.
#pragma once

#include <cstdint>

namespace kb::platform {

// The character the PC shows for byte c (control codes as their glyphs,
// 0x00 as a space).
char32_t Cp437ToUnicode(std::uint8_t c);
// A plain ASCII stand-in for byte c, for terminals without Unicode.
char Cp437ToAscii(std::uint8_t c);
// The byte that shows u, or -1 when code page 437 has none (a space is 0x20).
int UnicodeToCp437(char32_t u);

}  // namespace kb::platform
