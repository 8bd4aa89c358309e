// Turning terminal input into the 16-bit BIOS key codes of a US PC keyboard
// (scan code high, character low). Pure mappings: the terminal reads the
// input, these say what it means. 0 means "no key of the PC's".
#pragma once

#include <span>
#include <string_view>

namespace kb::platform {

// A function, cursor or editing key as ncurses' keypad mode reports it
// (KEY_UP, KEY_F(1), KEY_BACKSPACE, ...).
int DecodeCursesKey(int curses_key);

// A key reported through an extended terminfo name: kLFT5, kUP3, kDC5 and so
// on (the base name of the key, then the xterm modifier digit: 2 Shift,
// 3 Alt, 5 Ctrl, ...).
int DecodeKeyName(std::string_view name);

// A typed character (a Unicode code point): printable characters with their
// key's scan code, control characters as Ctrl+letter, Backspace as 127 or 8,
// and the characters of code page 437's upper half with scan code 0.
int DecodeChar(char32_t ch);

// Alt held with the key that types ch (Esc prefix or meta bit); capitals give
// the same code as small letters. 0 when the PC has no Alt code for it.
int DecodeAltChar(char32_t ch);

// Input sequences of common terminals for keys that a terminal description
// may lack (Home and End of xterm inside tmux, for one). The terminal defines
// those that its description does not already know.
struct KeySequence {
  const char* bytes;
  int code;  // BIOS code
};
std::span<const KeySequence> FallbackSequences();

// Every extended terminfo key name that DecodeKeyName knows.
std::span<const std::string_view> ExtendedKeyNames();

}  // namespace kb::platform
