/*
 * Converts memory bytes to two-character entries and back, the form deciding the alphabet. Hex and
 * decimal reading share one parser that stops at a bad character, while nibble text is masked
 * character by character. EntryValue reports no error, so a caller that must tell "00" from
 * garbage has to ask EntryWellFormed as well.
 */
#include "model/image_text.h"

namespace kb {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Starting at base makes an unknown character fail the final test just like a digit too large: "A"
// gives 10 in base 16 but -1 in base 10.
int DigitValue(char c, unsigned base) {
  unsigned v = base;
  if (c >= '0' && c <= '9') v = static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') v = static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') v = static_cast<unsigned>(c - 'a' + 10);
  return v < base ? static_cast<int>(v) : -1;
}

// Keeps what was read before a bad character: in hex "1G" gives 1 and "G1" gives 0.
std::uint8_t Parse(const EepEntry& entry, unsigned base) {
  unsigned value = 0;
  for (char c : entry) {
    int d = DigitValue(c, base);
    if (d < 0) break;
    value = value * base + static_cast<unsigned>(d);
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace

EepEntry EntryText(Encoding form, std::uint8_t value) {
  switch (form) {
    case Encoding::Hex:
      return {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
    case Encoding::Decimal: {
      unsigned v = value % 100u;
      return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    }
    case Encoding::Nibble:
      break;
  }
  return {Digit(value >> 4), Digit(value & 0x0F)};
}

std::uint8_t EntryValue(Encoding form, const EepEntry& entry) {
  switch (form) {
    case Encoding::Hex: return Parse(entry, 16);
    case Encoding::Decimal: return Parse(entry, 10);
    case Encoding::Nibble: break;
  }
  return static_cast<std::uint8_t>(((entry[0] & 0x0F) << 4) | (entry[1] & 0x0F));
}

std::string EntryString(const EepEntry& e) {
  std::string s(e.begin(), e.end());
  return s.substr(0, s.find('\0'));
}

bool IsNibbleCharacter(char c) { return (c >= '0' && c <= '?') || c == '_'; }

bool EntryWellFormed(Encoding form, const EepEntry& entry) {
  for (char c : entry) {
    bool ok = form == Encoding::Hex       ? DigitValue(c, 16) >= 0
              : form == Encoding::Decimal ? DigitValue(c, 10) >= 0
                                          : IsNibbleCharacter(c);
    if (!ok) return false;
  }
  return true;
}

std::string PlaceText(unsigned addr) {
  EntryPlace place = PlaceOf(addr);
  std::string where = place.channel == 0              ? "header"
                      : place.channel == kChannelSlots ? "spare record"
                      : place.channel < 0             ? "memory"
                                                      : "channel " + std::to_string(place.channel);
  return where + ", " + std::string(place.field);
}

}  // namespace kb
