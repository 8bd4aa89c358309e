#include "ui/screen_text.h"

#include <vector>

#include "platform/cp437.h"

namespace kb {

Decoded DecodeAt(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const Decoded bad{kBadByte + b, 1};
  if (b < 0x80) return {b, 1};
  std::size_t n = 0;
  char32_t cp = 0, least = 0;
  if ((b & 0xE0) == 0xC0) {
    n = 2, cp = b & 0x1Fu, least = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, cp = b & 0x0Fu, least = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, cp = b & 0x07u, least = 0x10000;
  } else {
    return bad;
  }
  if (i + n > s.size()) return bad;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return bad;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return bad;
  return {cp, n};
}

std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto d = DecodeAt(s, i);
    out.push_back(d.cp);
    i += d.len;
  }
  return out;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int ScreenByte(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  if (cp >= kBadByte) return -1;
  return platform::UnicodeToCp437(cp);
}

std::string ScreenName(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  for (std::size_t i = 0; i < host.size();) {
    auto d = DecodeAt(host, i);
    int b = ScreenByte(d.cp);
    out += b >= 0 ? static_cast<char>(b) : kStandIn;
    i += d.len;
  }
  return out;
}

std::string HostText(std::string_view screen) {
  std::string out;
  out.reserve(screen.size());
  for (char c : screen) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      Encode(platform::Cp437ToUnicode(b), out);
    }
  }
  return out;
}

}  // namespace kb
