/*
 * Runs HexText over a table of values: upper-case hexadecimal, filled with zeros to a width that
 * is only a minimum.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kb::platform {
namespace {

TEST(HexText, PadsToTheDigitsAndGrowsPastThem) {
  struct Case {
    unsigned value;
    int digits;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {0, 2, "00"},
           {0, 0, "0"},
           {0x0A, 2, "0A"},
           {0xFF, 2, "FF"},
           {0x100, 2, "100"},
           {0x32B, 2, "32B"},
           {0x1A4, 4, "01A4"},
           {0xFFFF, 4, "FFFF"},
           {0xabcdef, 1, "ABCDEF"},
           {0xFFFFFFFF, 2, "FFFFFFFF"},
           {0x10, 8, "00000010"},
       }) {
    // The failure text gives the value in decimal: 0x1A4 shows as "420 in 4".
    EXPECT_EQ(HexText(c.value, c.digits), c.text) << c.value << " in " << c.digits;
  }
}

}  // namespace
}  // namespace kb::platform
