#include "platform/visible_text.h"

#include <array>
#include <cstdio>

namespace kb::platform {
namespace {

constexpr std::string_view kCut = "\u2026";

// One character of the text: the bytes of a UTF-8 sequence (length 0 for a
// byte that starts none) and its code point.
struct Sequence {
  std::size_t length = 0;
  char32_t cp = 0;
};

// Only as much decoding as telling controls and stray bytes apart needs:
// overlong forms, surrogates and code points beyond U+10FFFF count as stray.
Sequence SequenceAt(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return {1, lead};
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4                          ? 4
                                                                               : 0;
  if (length == 0 || i + length > s.size()) return {};
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  constexpr std::array<char32_t, 5> kLeast{0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {length, cp};
}

std::string Escape(const char* format, unsigned value) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), format, value);
  return text.data();
}

// The characters of the visible text in turn, each handed to put as text;
// put returns false to stop.
template <class Put>
void EachVisible(std::string_view text, Put&& put) {
  for (std::size_t i = 0; i < text.size();) {
    Sequence seq = SequenceAt(text, i);
    std::string shown;
    if (seq.length == 0) {
      shown = Escape("\\x%02x", static_cast<unsigned char>(text[i]));
      seq.length = 1;
    } else if (seq.cp == '\n') {
      shown = "\\n";
    } else if (seq.cp == '\r') {
      shown = "\\r";
    } else if (seq.cp == '\t') {
      shown = "\\t";
    } else if (seq.cp < 0x80 && IsControl(seq.cp)) {
      shown = Escape("\\x%02x", static_cast<unsigned>(seq.cp));
    } else if (IsControl(seq.cp)) {
      shown = Escape("\\u%04x", static_cast<unsigned>(seq.cp));
    } else {
      shown = std::string(text.substr(i, seq.length));
    }
    if (!put(shown)) return;
    i += seq.length;
  }
}

}  // namespace

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  EachVisible(text, [&](const std::string& shown) {
    out += shown;
    return true;
  });
  return out;
}

std::string VisibleValue(std::string_view text) {
  std::string out;
  std::size_t characters = 0;
  EachVisible(text, [&](const std::string& shown) {
    // An escape counts as the characters it is written with, and is never split.
    std::size_t width = shown.size() > 1 && shown[0] == '\\' ? shown.size() : 1;
    if (characters + width > kValueRoom) {
      out += kCut;
      return false;
    }
    out += shown;
    characters += width;
    return true;
  });
  return out;
}

}  // namespace kb::platform
