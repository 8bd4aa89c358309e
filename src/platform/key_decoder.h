// Turning terminal input into the 16-bit BIOS key codes of a US PC keyboard
// (scan code high, character low). Pure mappings: the terminal reads the
// input, these say what it means. 0 means "no key of the PC's".
#pragma once

#include <cstddef>
#include <optional>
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

// What the characters after an Esc make, when the terminal library has not
// made a key of them. A control sequence (CSI: Esc [, SS3: Esc O, then
// parameters and a final character) is taken whole, up to its final
// character: the key of the PC's that it stands for in xterm, the VT220
// family, rxvt or the Linux console, or no key (code 0), so that nothing of
// it is typed. Esc with another character is Alt with that character's key;
// with nothing after it (or another Esc), Esc alone.
struct EscapeKey {
  std::size_t length = 0;  // characters of `after` taken; the rest are keys of their own
  int code = 0;            // BIOS code; 0 for a sequence that is no key of the PC's
};
// nullopt while `after` is the start of a sequence that may still go on.
// ended: no more characters are coming, so a sequence cut short is taken as
// far as it came (Esc [ or Esc O alone is Alt with that character).
std::optional<EscapeKey> DecodeEscape(std::u32string_view after, bool ended);

// The key of one complete sequence (Esc included); 0 when it is none.
int DecodeSequence(std::string_view bytes);

// Sequences of common terminals for keys that a terminal description may
// lack (Home and End of xterm inside tmux, for one); the terminal defines
// those that its description does not already know, so that they arrive
// whole even when the terminal sends them in pieces.
std::span<const std::string_view> FallbackSequences();

// Every extended terminfo key name that DecodeKeyName knows.
std::span<const std::string_view> ExtendedKeyNames();

}  // namespace kb::platform
