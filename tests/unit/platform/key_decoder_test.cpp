#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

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

// The keys raw input makes when the terminal library knows no sequence:
// each Esc with what follows it through DecodeEscape (everything typed has
// arrived), every other character through DecodeChar.
std::vector<int> Keys(std::string_view bytes) {
  std::vector<int> keys;
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i++]);
    if (c != 27) {
      keys.push_back(DecodeChar(c));
      continue;
    }
    std::u32string after;
    for (char b : bytes.substr(i)) after.push_back(static_cast<unsigned char>(b));
    auto k = DecodeEscape(after, true);
    if (!k) {
      ADD_FAILURE() << "an ended sequence must be decided";
      return keys;
    }
    if (k->code != 0) keys.push_back(k->code);
    i += k->length;
  }
  return keys;
}

struct RawCase {
  const char* bytes;
  std::vector<int> keys;
};

void ExpectRaw(const std::vector<RawCase>& cases) {
  for (const RawCase& c : cases) {
    std::string visible;
    for (const char* p = c.bytes; *p; ++p) {
      visible += *p == 27 ? std::string("\\e") : std::string(1, *p);
    }
    EXPECT_EQ(Keys(c.bytes), c.keys) << visible;
  }
}

const int kSeven = CharKey('7');

TEST(KeyDecoder, SequencesOfTheKeyTable) {
  ExpectRaw({
      // VT220 and xterm function keys, and the Linux console's F1-F5.
      {"\033[11~", {key::F1}},  {"\033[12~", {key::F2}},  {"\033[13~", {key::F3}},
      {"\033[14~", {key::F4}},  {"\033[15~", {key::F5}},  {"\033[17~", {key::F6}},
      {"\033[18~", {key::F7}},  {"\033[19~", {key::F8}},  {"\033[20~", {key::F9}},
      {"\033[21~", {key::F10}}, {"\033[23~", {0x8500}},   {"\033[24~", {0x8600}},
      {"\033OP", {key::F1}},    {"\033OQ", {key::F2}},    {"\033OR", {key::F3}},
      {"\033OS", {key::F4}},    {"\033[[A", {key::F1}},   {"\033[[E", {key::F5}},
      // Cursor and editing keys, in both cursor modes.
      {"\033[A", {key::Up}},    {"\033[B", {key::Down}},  {"\033[C", {key::Right}},
      {"\033[D", {key::Left}},  {"\033OA", {key::Up}},    {"\033OD", {key::Left}},
      {"\033[H", {key::Home}},  {"\033[F", {key::End}},   {"\033OH", {key::Home}},
      {"\033OF", {key::End}},   {"\033[1~", {key::Home}}, {"\033[4~", {key::End}},
      {"\033[7~", {key::Home}}, {"\033[8~", {key::End}},  {"\033[2~", {key::Ins}},
      {"\033[3~", {key::Del}},  {"\033[5~", {key::PgUp}}, {"\033[6~", {key::PgDn}},
      {"\033[Z", {key::ShiftTab}},
      // The keypad in application mode.
      {"\033OM", {key::Enter}}, {"\033Op", {CharKey('0')}}, {"\033Ow", {kSeven}},
      {"\033Ok", {CharKey('+')}},
  });
}

TEST(KeyDecoder, ModifiedSequences) {
  ExpectRaw({
      {"\033[1;5A", {key::CtrlUp}},     {"\033[1;5B", {key::CtrlDown}},
      {"\033[1;5C", {key::CtrlRight}},  {"\033[1;5D", {key::CtrlLeft}},
      {"\033[1;5H", {key::CtrlHome}},   {"\033[1;5F", {key::CtrlEnd}},
      {"\033[5;5~", {key::CtrlPgUp}},   {"\033[6;5~", {key::CtrlPgDn}},
      {"\033[1;2A", {key::Up}},         // Shift adds nothing
      {"\033[1;6C", {key::CtrlRight}},  // Ctrl+Shift as Ctrl
      {"\033[1;7B", {key::CtrlDown}},   // Ctrl+Alt as Ctrl
      {"\033[1;3A", {0x9800}},          // Alt+Up
      {"\033[3;5~", {0x9300}},          // Ctrl+Del
      {"\033[15;2~", {0x5800}},         // Shift+F5
      {"\033[19;5~", {0x6500}},         // Ctrl+F8
      {"\033[19;3~", {0x6F00}},         // Alt+F8
      {"\033[24;5~", {0x8A00}},         // Ctrl+F12
      {"\033[1;5P", {0x5E00}},          // Ctrl+F1
      {"\033O5P", {0x5E00}},            // the same in older xterms
      // rxvt's own forms.
      {"\033Oa", {key::CtrlUp}},        {"\033Od", {key::CtrlLeft}},
      {"\033[7^", {key::CtrlHome}},     {"\033[5^", {key::CtrlPgUp}},
      {"\033[a", {key::Up}},
  });
}

TEST(KeyDecoder, UnknownSequencesAreTakenWholeAndTypeNothing) {
  // Each followed by a 7, which must come through on its own.
  ExpectRaw({
      {"\033[25~7", {kSeven}},        {"\033[99;9~7", {kSeven}},
      {"\033[200~7", {kSeven}},       // the start of a bracketed paste
      {"\033[?1;2c7", {kSeven}},      // a terminal's answer to a query
      {"\033[38;5;1m7", {kSeven}},    {"\033[2 q7", {kSeven}},  // with an intermediate
      {"\033[1;5X7", {kSeven}},       {"\033[M7", {kSeven}},
      {"\033OZ7", {kSeven}},          {"\033O2p7", {kSeven}},
      {"\033[[Z7", {kSeven}},
      {"\033[1;2;3;4;5A7", {kSeven}},  // more parameters than any key has
  });
}

TEST(KeyDecoder, SequencesCutShortOrBroken) {
  ExpectRaw({
      // The input ended inside the sequence: what came is dropped.
      {"\033[1;", {}},
      {"\033[19", {}},
      {"\033[[", {}},
      {"\033O5", {}},
      // Esc [ and Esc O alone are Alt with the bracket and the letter.
      {"\033[", {0x1A00}},
      {"\033O", {key::AltO}},
      // A character that cannot go on with the sequence ends it, and is a key.
      {"\033[1\r", {key::Enter}},
      {"\033[19\033[A", {key::Up}},
      {"\033[\t", {0x1A00, key::Tab}},
      {"\033O\r", {key::AltO, key::Enter}},
  });
  // Unfinished while more may come.
  for (std::u32string_view after : {U"", U"[", U"O", U"[1", U"[1;5", U"[[", U"O5", U"[?1;2"}) {
    EXPECT_FALSE(DecodeEscape(after, false).has_value()) << after.size();
  }
  // A finished one does not wait.
  auto f8 = DecodeEscape(U"[19~7", false);
  ASSERT_TRUE(f8.has_value());
  EXPECT_EQ(f8->length, 4u);
  EXPECT_EQ(f8->code, key::F8);
  // Nor does one that goes on past any key's length: no key.
  std::u32string endless = U"[" + std::u32string(40, U'1');
  auto taken = DecodeEscape(endless, false);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->code, 0);
  EXPECT_EQ(taken->length, endless.size());
}

TEST(KeyDecoder, AltPrefixes) {
  ExpectRaw({
      {"\033x", {key::AltX}},         {"\033X", {key::AltX}},
      {"\033s", {key::AltS}},         {"\033f", {key::AltF}},
      {"\0331", {0x7800}},            {"\033\r", {0x1C00}},
      {"\033", {key::Esc}},           {"\033\033", {key::Esc, key::Esc}},
      {"\033\033[A", {key::Esc, key::Up}},  // Esc, then a key
      {"\033!", {key::Esc, CharKey('!')}},  // no Alt code of its own
      {"\0337\033[19~7", {0x7E00, key::F8, kSeven}},
  });
}

TEST(KeyDecoder, FallbackSequences) {
  // What tmux sends for Home and End, which xterm's description lacks.
  EXPECT_EQ(DecodeSequence("\033[1~"), key::Home);
  EXPECT_EQ(DecodeSequence("\033[4~"), key::End);
  EXPECT_EQ(DecodeSequence("\033[1;5D"), key::CtrlLeft);
  EXPECT_EQ(DecodeSequence("\033[19~x"), 0) << "one sequence, nothing after it";
  EXPECT_EQ(DecodeSequence("[19~"), 0);
  std::set<std::string_view> seen;
  for (std::string_view bytes : FallbackSequences()) {
    EXPECT_NE(DecodeSequence(bytes), 0) << bytes.substr(1);
    EXPECT_TRUE(seen.insert(bytes).second) << "twice: " << bytes.substr(1);
  }
}

}  // namespace
}  // namespace kb::platform
