/*
 * Turns outside text into text a message can show, one decoded character at a time. A shared walk
 * swaps controls, bidirectional controls and undecodable bytes for escapes and hands each result
 * to a callback, which can end the walk. One caller collects everything, the other stops when its
 * room is used up.
 */
#include "platform/visible_text.h"

#include <array>
#include <cstdio>

#include "platform/utf8.h"

namespace kb::platform {
namespace {

constexpr std::string_view kCut = "\u2026";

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
    Utf8Char seq = DecodeUtf8(text.substr(i));
    std::string shown;
    if (seq.code_point == kNotUtf8) {
      // The unsigned cast keeps a byte such as 9B from being sign-extended to FFFFFF9B.
      shown = Escape("\\x%02x", static_cast<unsigned char>(text[i]));
    } else if (seq.code_point == '\n') {
      shown = "\\n";
    } else if (seq.code_point == '\r') {
      shown = "\\r";
    } else if (seq.code_point == '\t') {
      shown = "\\t";
    } else if (seq.code_point < 0x80 && IsControl(seq.code_point)) {
      shown = Escape("\\x%02x", static_cast<unsigned>(seq.code_point));
    } else if (IsControl(seq.code_point) || IsBidiControl(seq.code_point)) {
      shown = Escape("\\u%04x", static_cast<unsigned>(seq.code_point));
    } else {
      shown = std::string(text.substr(i, seq.length));
    }
    if (!put(shown)) return;
    i += seq.length;
  }
}

}  // namespace

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

bool IsBidiControl(char32_t cp) {
  return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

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
    // With 58 characters out, \x1b would make 62, so the cut mark takes its place. The mark itself
    // is not counted, and a text of exactly 60 passes uncut.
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
