// UTF-8, the encoding of host text, names and the terminal's characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kb::platform {

// The code point DecodeUtf8 gives for a byte that starts no valid sequence;
// above every code point, so it stands for no character.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

struct Utf8Char {
  char32_t code_point = kNotUtf8;
  std::size_t length = 0;  // bytes taken; 1 for a byte that is not UTF-8
};

// The character text (not empty) starts with. Strict, as Unicode has it:
// overlong forms, surrogates, code points past 10FFFF and sequences cut
// short are not UTF-8, and only their first byte is taken, so that the
// next character starts at the byte after it.
Utf8Char DecodeUtf8(std::string_view text);

// Appends the bytes of a code point (up to 10FFFF) to out.
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace kb::platform
