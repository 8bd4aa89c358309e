// The text forms of image entries, shared by the two converters.
#pragma once

#include <string>
#include <string_view>

#include "model/program_data.h"

namespace kb::image_text {

// Two uppercase hexadecimal digits.
inline EepEntry Hex(unsigned value) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  return {digits[(value >> 4) & 0x0F], digits[value & 0x0F]};
}

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The entry read as a hexadecimal number up to its first non-digit (0 for none).
inline int HexValue(const EepEntry& e) {
  int value = 0;
  for (char c : e) {
    int d = HexDigit(c);
    if (d < 0) break;
    value = value * 16 + d;
  }
  return value;
}

// The same with decimal digits.
inline int DecimalValue(const EepEntry& e) {
  int value = 0;
  for (char c : e) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The nibble character of a value: "0".."9", then ":" to "?" for 10..15.
inline char Digit(int value) { return static_cast<char>('0' + value); }

// The entry as a text: its characters up to a NUL.
inline std::string Text(const EepEntry& e) {
  std::string s(e.begin(), e.end());
  return s.substr(0, s.find('\0'));
}

}  // namespace kb::image_text
