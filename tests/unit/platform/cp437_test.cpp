#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kb::platform {
namespace {

TEST(Cp437, BoxDrawingAndBlocks) {
  const std::pair<int, char32_t> cases[] = {
      {0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCD, U'═'}, {0xBA, U'║'},
      {0xDA, U'┌'}, {0xBF, U'┐'}, {0xC0, U'└'}, {0xD9, U'┘'}, {0xC4, U'─'}, {0xB3, U'│'},
      {0xC5, U'┼'}, {0xCE, U'╬'}, {0xD5, U'╒'}, {0xB8, U'╕'}, {0xDB, U'█'}, {0xDC, U'▄'},
      {0xDF, U'▀'}, {0xDD, U'▌'}, {0xDE, U'▐'}, {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'},
      {0xFE, U'■'}, {0xFA, U'·'}, {0xF9, U'∙'},
  };
  for (auto [byte, u] : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(byte)), u) << std::hex << byte;
    EXPECT_EQ(UnicodeToCp437(u), byte) << std::hex << byte;
  }
}

TEST(Cp437, ControlCodesShowTheirGlyphs) {
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0x01), U'☺');
  EXPECT_EQ(Cp437ToUnicode(0x10), U'►');
  EXPECT_EQ(Cp437ToUnicode(0x18), U'↑');
  EXPECT_EQ(Cp437ToUnicode(0x1F), U'▼');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'⌂');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U'\u00A0');
}

TEST(Cp437, AsciiIsItselfAndLettersAreRight) {
  for (int c = 0x20; c < 0x7F; ++c)
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c)), char32_t(c));
  EXPECT_EQ(Cp437ToUnicode(0x80), U'Ç');
  EXPECT_EQ(Cp437ToUnicode(0x81), U'ü');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'ß');
  EXPECT_EQ(Cp437ToUnicode(0xE6), U'µ');
  EXPECT_EQ(Cp437ToUnicode(0xF8), U'°');
}

TEST(Cp437, EveryByteShowsADistinctPrintableCharacter) {
  std::set<char32_t> seen;
  // Starts at 1 because 0x00 gives the same blank as 0x20 and would count as a repeat.
  for (int c = 1; c < 256; ++c) {
    char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(c));
    EXPECT_GE(u, 0x20u) << c;
    EXPECT_FALSE(u >= 0x7F && u < 0xA0) << c;  // no C1 control codes
    EXPECT_TRUE(seen.insert(u).second) << "byte " << c << " repeats";
    EXPECT_EQ(UnicodeToCp437(u), c);
  }
  // The blank goes back to 0x20 and not to 0x00; a character outside the code page gives -1.
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  EXPECT_EQ(UnicodeToCp437(U'中'), -1);
}

TEST(Cp437, AsciiStandIns) {
  for (int c = 0x20; c < 0x7F; ++c) EXPECT_EQ(Cp437ToAscii(static_cast<std::uint8_t>(c)), c);
  for (int c = 0; c < 256; ++c) {
    char a = Cp437ToAscii(static_cast<std::uint8_t>(c));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << c;
  }
  EXPECT_EQ(Cp437ToAscii(0xCD), '=');
  EXPECT_EQ(Cp437ToAscii(0xB3), '|');
  EXPECT_EQ(Cp437ToAscii(0xC9), '+');
  EXPECT_EQ(Cp437ToAscii(0xDB), '#');
  EXPECT_EQ(Cp437ToAscii(0x82), 'e');
}

}  // namespace
}  // namespace kb::platform
