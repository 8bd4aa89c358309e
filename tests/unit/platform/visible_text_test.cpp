// Outside text in messages: controls and stray bytes spelled out, values cut.
#include "platform/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kb::platform {
namespace {

using namespace std::string_literals;

TEST(VisibleText, SpellsOutControlsAndStrayBytesAndKeepsTheRest) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"plain 150.0250 MHz", "plain 150.0250 MHz"},
      {"\x1b[2J", "\\x1b[2J"},                                  // clear the screen
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},               // a window title
      {"a\nkb300prog: forged", "a\\nkb300prog: forged"},        // a line of its own
      {"tab\there\r", "tab\\there\\r"},
      {"\x7f"s + "\0"s, "\\x7f\\x00"},
      {"\xc2\x9b" "31m", "\\u009b31m"},                         // C1 CSI as UTF-8
      {"\x9b" "31m", "\\x9b31m"},                               // C1 CSI as a lone byte
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc0\xaf", "\\xc0\\xaf"},                               // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                      // a surrogate
      {"x\xe2\x82", "x\\xe2\\x82"},                             // cut short
      {"K\xc3\xbchlschrank \xe2\x82\xac \xf0\x9f\x93\xbb", "K\xc3\xbchlschrank \xe2\x82\xac \xf0\x9f\x93\xbb"},
      {"\xc2\xa0no-break", "\xc2\xa0no-break"},                 // U+00A0 is no control
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
}

// The marks and overrides that reorder what follows them: U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069. Their neighbours stay as they are.
TEST(VisibleText, SpellsOutTheBidirectionalControls) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"a\u200e", "a\\u200e"},
      {"a\u200f", "a\\u200f"},
      {"\u202a\u202b\u202c\u202d\u202e", "\\u202a\\u202b\\u202c\\u202d\\u202e"},
      {"\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
      {"gpj.\u202eexe.rpd", "gpj.\\u202eexe.rpd"},
      // Their neighbours in Unicode are text.
      {"\u200d\u2010\u2029\u202f\u2065\u206a", "\u200d\u2010\u2029\u202f\u2065\u206a"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
  EXPECT_EQ(VisibleValue(std::string(55, 'x') + "\u202e" + "abc"), std::string(55, 'x') + "\u2026");
}

TEST(VisibleText, AValueIsCutAfterSixtyCharacters) {
  EXPECT_EQ(VisibleValue(std::string(60, 'x')), std::string(60, 'x'));
  EXPECT_EQ(VisibleValue(std::string(61, 'x')), std::string(60, 'x') + "\u2026");
  // Characters, not bytes; an escape is never split.
  EXPECT_EQ(VisibleValue(std::string(70, 'x').replace(0, 0, "\xc3\xa9")), "\xc3\xa9" + std::string(59, 'x') + "\u2026");
  EXPECT_EQ(VisibleValue(std::string(58, 'x') + "\x1b[2J"), std::string(58, 'x') + "\u2026");
  EXPECT_EQ(VisibleValue(std::string(56, 'x') + "\x1b[2J"), std::string(56, 'x') + "\\x1b\u2026");
}

}  // namespace
}  // namespace kb::platform
