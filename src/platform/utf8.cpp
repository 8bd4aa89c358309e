/*
 * Converts between UTF-8 bytes and code points, one character per call. Decoding reports malformed
 * input as kNotUtf8 with length 1, so a caller can step over one byte and try again.
 */
#include "platform/utf8.h"

namespace kb::platform {

Utf8Char DecodeUtf8(std::string_view text) {
  // Reads the first byte unconditionally: text must not be empty.
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  const Utf8Char bad{kNotUtf8, 1};
  std::size_t length = 0;
  char32_t cp = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) {
    // least is the smallest code point that needs this length; the final test uses it to refuse
    // overlong forms, such as C0 80 for 0.
    length = 2, cp = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07u, least = 0x10000;
  } else {
    return bad;
  }
  if (text.size() < length) return bad;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if ((c & 0xC0) != 0x80) return bad;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (c & 0x3Fu);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return bad;
  return {cp, length};
}

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // 0xE9 becomes C3 A9: the upper bits (3) go into the lead byte, the low six (0x29) into the
    // next.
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

}  // namespace kb::platform
