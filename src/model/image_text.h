// The text forms of image entries: a memory byte as hex, decimal or nibble
// text, and back. The converters, the files and the radio link share them.
#pragma once

#include <cstdint>
#include <string>

#include "model/image_layout.h"
#include "model/program_data.h"

namespace kb {

// The entry text of a byte. Decimal text has two places: a value above 99
// keeps its last two digits.
EepEntry EntryText(Encoding form, std::uint8_t value);
// The byte an entry stands for. Hex and decimal text are read up to the
// first character that is not a digit of their base; each nibble-text
// character gives its low four bits.
std::uint8_t EntryValue(Encoding form, const EepEntry& entry);

// The nibble character of a value: "0".."9", then ":" to "?" for 10..15.
inline char Digit(int value) { return static_cast<char>('0' + value); }

// The entry as a text: its characters up to a NUL.
std::string EntryString(const EepEntry& e);

// A character of nibble text: "0" to "9", ":" to "?" (10 to 15), and "_"
// for an empty frequency digit.
bool IsNibbleCharacter(char c);
// Whether the entry is two characters of its form: two hex digits, two
// decimal digits, or two nibble characters.
bool EntryWellFormed(Encoding form, const EepEntry& entry);

// What the entry at an address belongs to, for a person: "channel 35,
// receive frequency", "header, serial number".
std::string PlaceText(unsigned addr);

}  // namespace kb
