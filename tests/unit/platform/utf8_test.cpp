#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kb::platform {
namespace {

TEST(Utf8, DecodesEachLengthUpToItsBounds) {
  struct Case {
    std::string bytes;
    char32_t code_point;
  };
  for (const auto& c : std::vector<Case>{
           {std::string(1, '\0'), 0},
           {"\x7F", 0x7F},
           {"\xC2\x80", 0x80},
           {"\xDF\xBF", 0x7FF},
           {"\xE0\xA0\x80", 0x800},
           {"\xED\x9F\xBF", 0xD7FF},  // just below the surrogates
           {"\xEE\x80\x80", 0xE000},  // just above them
           {"\xEF\xBF\xBF", 0xFFFF},
           {"\xF0\x90\x80\x80", 0x10000},
           {"\xF4\x8F\xBF\xBF", 0x10FFFF},
       }) {
    Utf8Char d = DecodeUtf8(c.bytes + "z");  // what follows is not taken
    EXPECT_EQ(d.code_point, c.code_point) << c.bytes;
    EXPECT_EQ(d.length, c.bytes.size()) << c.bytes;
  }
}

// Only the first byte of a bad sequence is taken: a valid character right
// after a cut-short one is still found.
TEST(Utf8, InvalidSequencesTakeOneByte) {
  for (const std::string bytes : {
           "\x80",              // a continuation byte alone
           "\xBF",
           "\xC0\x80",          // overlong NUL
           "\xC1\xBF",          // overlong 7F
           "\xE0\x9F\xBF",      // overlong 7FF
           "\xF0\x8F\xBF\xBF",  // overlong FFFF
           "\xED\xA0\x80",      // first surrogate
           "\xED\xBF\xBF",      // last surrogate
           "\xF4\x90\x80\x80",  // 110000
           "\xF5\x80\x80\x80",  // leads that only start code points past 10FFFF
           "\xF8\x88\x80\x80",
           "\xFE",
           "\xFF",
           "\xC3",              // cut short by the end
           "\xE2\x82",
           "\xF0\x9F\x93",
           "\xE2(\xA1",         // cut short by an ASCII byte
           "\xC3\xC3\xA9",      // by another lead
       }) {
    Utf8Char d = DecodeUtf8(bytes);
    EXPECT_EQ(d.code_point, kNotUtf8) << testing::PrintToString(bytes);
    EXPECT_EQ(d.length, 1u) << testing::PrintToString(bytes);
  }
  EXPECT_EQ(DecodeUtf8(std::string_view("\xE2(\xA1").substr(1)).code_point, U'(');
  EXPECT_EQ(DecodeUtf8(std::string_view("\xC3\xC3\xA9").substr(1)).code_point, U'é');
}

TEST(Utf8, EncodesWhatItDecodes) {
  for (char32_t cp : {0x00u, 0x41u, 0x7Fu, 0x80u, 0xE9u, 0x7FFu, 0x800u, 0x2591u, 0xD7FFu,
                      0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x1F4FBu, 0x10FFFFu}) {
    std::string s = "x";
    AppendUtf8(cp, s);
    ASSERT_EQ(s[0], 'x');
    Utf8Char d = DecodeUtf8(std::string_view(s).substr(1));
    EXPECT_EQ(d.code_point, cp) << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(d.length, s.size() - 1) << std::hex << static_cast<unsigned>(cp);
  }
  std::string euro;
  AppendUtf8(U'€', euro);
  EXPECT_EQ(euro, "\xE2\x82\xAC");
  std::string radio;
  AppendUtf8(U'📻', radio);
  EXPECT_EQ(radio, "\xF0\x9F\x93\xBB");
}

}  // namespace
}  // namespace kb::platform
