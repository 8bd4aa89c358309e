// The three text forms of image entries, and the form of every address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/image_layout.h"
#include "model/image_text.h"

namespace kb {
namespace {

EepEntry E(const char* two) { return {two[0], two[1]}; }
std::string Text(const EepEntry& e) { return {e[0], e[1]}; }

TEST(ImageLayout, FormOfEachAddress) {
  struct Case {
    unsigned addr;
    Encoding form;
  };
  for (auto [addr, form] : std::vector<Case>{
           {0x000, Encoding::Nibble}, {0x003, Encoding::Nibble}, {0x004, Encoding::Decimal},
           {0x005, Encoding::Decimal}, {0x006, Encoding::Decimal}, {0x007, Encoding::Nibble},
           {0x009, Encoding::Nibble}, {0x00A, Encoding::Hex}, {0x00B, Encoding::Hex},
           {0x00C, Encoding::Nibble}, {0x00F, Encoding::Nibble},
           // records: flags and both tones hex, the frequency digits nibble
           {0x010, Encoding::Hex}, {0x012, Encoding::Hex}, {0x013, Encoding::Nibble},
           {0x017, Encoding::Nibble}, {0x018, Encoding::Hex}, {0x320, Encoding::Hex},
           {0x32B, Encoding::Nibble}, {0x32F, Encoding::Nibble},
       }) {
    EXPECT_EQ(EntryForm(addr), form) << std::hex << addr;
  }
}

TEST(ImageText, EntryTextsByForm) {
  struct Case {
    Encoding form;
    std::uint8_t value;
    const char* text;
  };
  for (auto [form, value, text] : std::vector<Case>{
           {Encoding::Nibble, 0x5A, "5:"},
           {Encoding::Nibble, 0xFF, "??"},  // an empty frequency digit pair
           {Encoding::Nibble, 0x00, "00"},
           {Encoding::Decimal, 0x0C, "12"},
           {Encoding::Decimal, 0x07, "07"},
           {Encoding::Decimal, 99, "99"},
           {Encoding::Decimal, 100, "00"},  // two places: the last two digits
           {Encoding::Decimal, 255, "55"},
           {Encoding::Hex, 0xA3, "A3"},
           {Encoding::Hex, 0x05, "05"},
       }) {
    EXPECT_EQ(Text(EntryText(form, value)), text) << int(value);
  }
}

TEST(ImageText, EntryValuesByForm) {
  struct Case {
    Encoding form;
    const char* text;
    std::uint8_t value;
  };
  for (auto [form, text, value] : std::vector<Case>{
           {Encoding::Nibble, "5:", 0x5A},
           {Encoding::Nibble, "5A", 0x51},  // the letter's low four bits
           {Encoding::Nibble, "__", 0xFF},  // an empty frequency
           {Encoding::Nibble, "1<", 0x1C},
           {Encoding::Decimal, "07", 0x07},
           {Encoding::Decimal, "12", 0x0C},
           {Encoding::Decimal, "1_", 0x01},  // stops at the first non-digit
           {Encoding::Decimal, "_1", 0x00},
           {Encoding::Decimal, "A1", 0x00},
           {Encoding::Hex, "D2", 0xD2},
           {Encoding::Hex, "d2", 0xD2},
           {Encoding::Hex, "F_", 0x0F},
           {Encoding::Hex, "__", 0x00},
           {Encoding::Hex, " 5", 0x00},  // no skipping of blanks
           {Encoding::Hex, "-1", 0x00},  // nor signs
           {Encoding::Hex, "G1", 0x00},
       }) {
    EXPECT_EQ(EntryValue(form, E(text)), value) << text;
  }
}

}  // namespace
}  // namespace kb
