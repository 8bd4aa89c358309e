/*
 * Converts between UTF-8 host text and code page 437 screen bytes, one character at a time. Host
 * text is walked with DecodeAt, whose length moves the loops on and whose values keep bad bytes
 * apart from real characters.
 */
#include "ui/screen_text.h"

#include <vector>

#include "platform/cp437.h"

namespace kb {

// i must not be past the end, or substr throws. A bad byte 0xFF becomes 0x1100FF, above the last
// Unicode character, 0x10FFFF.
platform::Utf8Char DecodeAt(std::string_view s, std::size_t i) {
  platform::Utf8Char d = platform::DecodeUtf8(s.substr(i));
  if (d.code_point == platform::kNotUtf8) d.code_point = kBadByte + static_cast<unsigned char>(s[i]);
  return d;
}

std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto d = DecodeAt(s, i);
    out.push_back(d.code_point);
    i += d.length;
  }
  return out;
}

int ScreenByte(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  if (cp >= kBadByte) return -1;
  return platform::UnicodeToCp437(cp);
}

// Each character gives exactly one byte, so the result's size is its width in cells.
std::string ScreenName(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  for (std::size_t i = 0; i < host.size();) {
    auto d = DecodeAt(host, i);
    int b = ScreenByte(d.code_point);
    out += b >= 0 ? static_cast<char>(b) : kStandIn;
    i += d.length;
  }
  return out;
}

std::string HostText(std::string_view screen) {
  std::string out;
  out.reserve(screen.size());
  for (char c : screen) {
    // Where char is signed, bytes from 0x80 up would be negative without this.
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      platform::AppendUtf8(platform::Cp437ToUnicode(b), out);
    }
  }
  return out;
}

}  // namespace kb
