/*
 * Finds the scan code of a typed character by checking five special keys, then a table of the US
 * layout, then the control characters that stand for letters. The order matters because some
 * control characters belong both to a key of their own and to a Ctrl+letter pair.
 */
#include "platform/keycodes.h"

#include <array>

namespace kb::platform {
namespace {

// Scan codes of the US keyboard's keys, by the character each types
// unshifted and shifted.
struct KeyRow {
  unsigned char scan;
  char plain, shifted;
};
constexpr std::array<KeyRow, 47> kKeys{{
    {0x02, '1', '!'},  {0x03, '2', '@'},  {0x04, '3', '#'},  {0x05, '4', '$'},
    {0x06, '5', '%'},  {0x07, '6', '^'},  {0x08, '7', '&'},  {0x09, '8', '*'},
    {0x0A, '9', '('},  {0x0B, '0', ')'},  {0x0C, '-', '_'},  {0x0D, '=', '+'},
    {0x10, 'q', 'Q'},  {0x11, 'w', 'W'},  {0x12, 'e', 'E'},  {0x13, 'r', 'R'},
    {0x14, 't', 'T'},  {0x15, 'y', 'Y'},  {0x16, 'u', 'U'},  {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},  {0x19, 'p', 'P'},  {0x1A, '[', '{'},  {0x1B, ']', '}'},
    {0x1E, 'a', 'A'},  {0x1F, 's', 'S'},  {0x20, 'd', 'D'},  {0x21, 'f', 'F'},
    {0x22, 'g', 'G'},  {0x23, 'h', 'H'},  {0x24, 'j', 'J'},  {0x25, 'k', 'K'},
    {0x26, 'l', 'L'},  {0x27, ';', ':'},  {0x28, '\'', '"'}, {0x29, '`', '~'},
    {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'},  {0x2D, 'x', 'X'},  {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'},  {0x32, 'm', 'M'},
    {0x33, ',', '<'},  {0x34, '.', '>'},  {0x35, '/', '?'},
}};

}  // namespace

int ScanCodeOf(unsigned char c) {
  switch (c) {
    case ' ': return 0x39;
    // These come before the Ctrl+letter rule, which also covers 8, 9 and 13: 8 gives Backspace's
    // 0x0E here, where that rule would give the 0x23 of H.
    case 27: return 0x01;
    case 13: return 0x1C;
    case 9: return 0x0F;
    case 8: return 0x0E;
    default: break;
  }
  for (const KeyRow& k : kKeys) {
    if (k.plain == static_cast<char>(c) || k.shifted == static_cast<char>(c)) return k.scan;
  }
  // Ctrl+letter: the control character with the letter's scan code.
  if (c >= 1 && c <= 26) return ScanCodeOf(static_cast<unsigned char>('a' + c - 1));
  return 0;
}

}  // namespace kb::platform
