#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/keycodes.h"

#define NCURSES_NOMACROS 1
#include <curses.h>

namespace kb::platform {
namespace {

struct CursesCase {
  int curses;
  int code;
};

TEST(KeyDecoder, FunctionAndCursorKeys) {
  const CursesCase cases[] = {
      {KEY_BTAB, 0x0F00},  {KEY_F(1), 0x3B00},  {KEY_F(2), 0x3C00},  {KEY_F(3), 0x3D00},
      {KEY_F(4), 0x3E00},  {KEY_F(5), 0x3F00},  {KEY_F(6), 0x4000},  {KEY_F(7), 0x4100},
      {KEY_F(8), 0x4200},  {KEY_F(9), 0x4300},  {KEY_F(10), 0x4400}, {KEY_HOME, 0x4700},
      {KEY_UP, 0x4800},    {KEY_PPAGE, 0x4900}, {KEY_LEFT, 0x4B00},  {KEY_RIGHT, 0x4D00},
      {KEY_END, 0x4F00},   {KEY_DOWN, 0x5000},  {KEY_NPAGE, 0x5100}, {KEY_IC, 0x5200},
      {KEY_DC, 0x5300},    {KEY_ENTER, 0x1C0D}, {KEY_BACKSPACE, 0x0E08},
      {KEY_F(11), 0x8500}, {KEY_F(12), 0x8600}, {KEY_F(13), 0x5400},  // Shift+F1
      {KEY_F(25), 0x5E00},                                              // Ctrl+F1
      {KEY_F(49), 0x6800},                                              // Alt+F1
      {KEY_SLEFT, 0x4B00}, {KEY_SR, 0x4800},    {KEY_A1, 0x4700},    {KEY_C3, 0x5100},
  };
  for (const CursesCase& c : cases) {
    EXPECT_EQ(DecodeCursesKey(c.curses), c.code) << "ncurses key " << c.curses;
  }
  EXPECT_EQ(DecodeCursesKey(KEY_MOUSE), 0);
  EXPECT_EQ(DecodeCursesKey(KEY_F(0)), 0);
}

TEST(KeyDecoder, ModifiedCursorKeysByTerminfoName) {
  const std::pair<const char*, int> cases[] = {
      {"kLFT5", 0x7300}, {"kRIT5", 0x7400}, {"kEND5", 0x7500}, {"kNXT5", 0x7600},
      {"kHOM5", 0x7700}, {"kPRV5", 0x8400}, {"kUP5", 0x8D00},  {"kDN5", 0x9100},
      {"kLFT6", 0x7300},                                        // Ctrl+Shift as Ctrl
      {"kUP3", 0x9800},  {"kDN3", 0xA000},  {"kLFT3", 0x9B00}, {"kRIT3", 0x9D00},  // Alt
      {"kUP", 0x4800},   {"kDN2", 0x5000},  {"kLFT2", 0x4B00},                     // Shift
      {"kDC5", 0x9300},  {"kIC", 0x5200},
  };
  for (auto [name, code] : cases) EXPECT_EQ(DecodeKeyName(name), code) << name;
  EXPECT_EQ(DecodeKeyName("kf1"), 0);
  EXPECT_EQ(DecodeKeyName("kLFTX"), 0);
  EXPECT_EQ(DecodeKeyName(""), 0);
  for (std::string_view name : ExtendedKeyNames()) EXPECT_NE(DecodeKeyName(name), 0) << name;
}

TEST(KeyDecoder, CharactersOfTheKeyTable) {
  EXPECT_EQ(DecodeChar(27), 0x011B);
  EXPECT_EQ(DecodeChar(13), 0x1C0D);
  EXPECT_EQ(DecodeChar(' '), 0x3920);
  EXPECT_EQ(DecodeChar(9), 0x0F09);
  EXPECT_EQ(DecodeChar('y'), 0x1579);
  EXPECT_EQ(DecodeChar('Y'), 0x1559);
  EXPECT_EQ(DecodeChar('7'), 0x0837);
  EXPECT_EQ(DecodeChar('&'), 0x0826);
}

TEST(KeyDecoder, EveryBackspaceIsTheBackspaceKey) {
  EXPECT_EQ(DecodeCursesKey(KEY_BACKSPACE), key::Backspace);
  EXPECT_EQ(DecodeChar(127), key::Backspace);
  EXPECT_EQ(DecodeChar(8), key::Backspace);
}

TEST(KeyDecoder, EveryPrintableCharacterHasItsScanCode) {
  std::set<int> scans;
  for (char32_t c = 32; c < 127; ++c) {
    int code = DecodeChar(c);
    EXPECT_EQ(code & 0xFF, static_cast<int>(c)) << static_cast<char>(c);
    EXPECT_NE(code >> 8, 0) << static_cast<char>(c);
    scans.insert(code >> 8);
  }
  // 47 character keys and the space bar.
  EXPECT_EQ(scans.size(), 48u);
}

TEST(KeyDecoder, ControlLetters) {
  EXPECT_EQ(DecodeChar(1), 0x1E01);   // Ctrl+A
  EXPECT_EQ(DecodeChar(3), 0x2E03);   // Ctrl+C
  EXPECT_EQ(DecodeChar(19), 0x1F13);  // Ctrl+S
  EXPECT_EQ(DecodeChar(26), 0x2C1A);  // Ctrl+Z
  EXPECT_EQ(DecodeChar(10), 0x240A);  // Ctrl+J (Enter is 13 with nonl)
  EXPECT_EQ(DecodeChar(0), 0x0300);   // Ctrl+@
}

TEST(KeyDecoder, UpperHalfOfTheCodePageHasNoScanCode) {
  EXPECT_EQ(DecodeChar(U'é'), 0x0082);
  EXPECT_EQ(DecodeChar(U'Ü'), 0x009A);
  EXPECT_EQ(DecodeChar(U'ß'), 0x00E1);
  EXPECT_EQ(DecodeChar(U'中'), 0);
  EXPECT_EQ(DecodeChar(U'☺'), 0);  // shows as 0x01 but is not typed as Ctrl+A
}

TEST(KeyDecoder, AltLettersIgnoreCase) {
  const std::pair<char, int> menu_keys[] = {{'f', 0x2100}, {'y', 0x1500}, {'p', 0x1900},
                                            {'c', 0x2E00}, {'o', 0x1800}, {'u', 0x1600},
                                            {'s', 0x1F00}, {'x', 0x2D00}};
  for (auto [letter, code] : menu_keys) {
    EXPECT_EQ(DecodeAltChar(static_cast<unsigned char>(letter)), code) << letter;
    EXPECT_EQ(DecodeAltChar(static_cast<unsigned char>(letter - 'a' + 'A')), code) << letter;
  }
  for (char c = 'a'; c <= 'z'; ++c) {
    EXPECT_EQ(DecodeAltChar(static_cast<unsigned char>(c)), AltKey(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(DecodeAltChar('1'), 0x7800);
  EXPECT_EQ(DecodeAltChar('0'), 0x8100);
  EXPECT_EQ(DecodeAltChar(13), 0x1C00);
  EXPECT_EQ(DecodeAltChar(27), 0);   // Esc Esc is two Escs
  EXPECT_EQ(DecodeAltChar('!'), 0);  // no Alt code of its own
  EXPECT_EQ(DecodeAltChar(U'é'), 0);
  EXPECT_EQ(DecodeAltChar(0x178), 0);  // 'x' + 0x100 is not 'x'
}

TEST(KeyDecoder, FallbackSequences) {
  auto find = [](std::string_view bytes) {
    for (const KeySequence& k : FallbackSequences()) {
      if (bytes == k.bytes) return k.code;
    }
    return 0;
  };
  // What tmux sends for Home and End, which xterm's description lacks.
  EXPECT_EQ(find("\033[1~"), key::Home);
  EXPECT_EQ(find("\033[4~"), key::End);
  EXPECT_EQ(find("\033[1;5D"), key::CtrlLeft);
  std::set<std::string> seen;
  for (const KeySequence& k : FallbackSequences()) {
    EXPECT_NE(k.code, 0) << k.bytes + 1;
    EXPECT_EQ(k.bytes[0], '\033');
    EXPECT_TRUE(seen.insert(k.bytes).second) << "twice: " << k.bytes + 1;
  }
}

}  // namespace
}  // namespace kb::platform
