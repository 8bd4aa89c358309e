// The field texts and the grid's checks on them.
#include <string>
#include <vector>

#include "exchange/fields.h"
#include "exchange_fixture.h"

namespace kb::exchange {
namespace {

using test::ExchangeTest;

// Checks the parsers that turn the text of one field into the value a channel record stores, and
// ToneField, which goes the other way for tones. A parser returns a value and a problem, and an
// empty problem means the text was accepted. The frequency and tone tests walk tables where the
// expected problem is just a part of the words, while flags, spacings and channel numbers are
// checked one by one. No files or whole rows are involved.
TEST_F(ExchangeTest, FrequencyFieldsPassTheGridsChecks) {
  struct Case {
    char model;
    std::string text;
    std::string stored;   // "" when refused
    std::string problem;  // part of the words
  };
  // Blank text is accepted and stored as the empty mask. Both band edges belong to the band: 148
  // and 175 pass, 147.9950 and 175.0050 do not. Trailing zeros are free, so 150.12500000 passes,
  // but 148.00625 has a fifth decimal that counts. 148.0125 lies two steps of 6.25 kHz above 148
  // and 160.0050 one step of 5 kHz above 160, while 148.0010 fits neither step.
  for (const auto& c : std::vector<Case>{
           {kVhf, "", "___.____", ""},
           {kVhf, "  ", "___.____", ""},
           {kVhf, "148.0125", "148.0125", ""},
           {kVhf, "150.125", "150.1250", ""},
           {kVhf, "150", "150.0000", ""},
           {kVhf, "150.12500000", "150.1250", ""},
           {kVhf, " 160.0050 ", "160.0050", ""},
           {kVhf, "148", "148.0000", ""},
           {kVhf, "175.0000", "175.0000", ""},
           {kUhf, "470", "470.0000", ""},
           {kVhf, "147.9950", "", "147.9950 MHz is outside the band of the KB300V (148-175 MHz)"},
           {kVhf, "175.0050", "", "outside the band of the KB300V"},
           {kVhf, "450.0000", "", "outside the band of the KB300V"},
           {kUhf, "150.0000", "", "150.0000 MHz is outside the band of the KB300U (450-470 MHz)"},
           {kVhf, "148.0010", "", "148.0010 MHz is off the channel raster (steps of 5 or 6.25 kHz)"},
           {kVhf, "148.00625", "", "148.00625 MHz needs more than four decimals"},
           {kVhf, "1500", "", "1500.0 MHz is not a frequency the radio can hold"},
           {kVhf, "150,125", "", "\"150,125\" is not a frequency in MHz"},
           {kVhf, "abc", "", "\"abc\" is not a frequency in MHz"},
           {kVhf, "-150", "", "is not a frequency in MHz"},
           {kVhf, "1e2", "", "is not a frequency in MHz"},
           {kVhf, ".", "", "is not a frequency in MHz"},
           {kVhf, "99999999999999999999", "", "is not a frequency in MHz"},
       }) {
    auto r = ParseFreqField(c.text, c.model);
    // An accepted blank gives the mask, so an empty string here can only stand for a refusal.
    EXPECT_EQ(r.ok() ? r.value : "", c.stored) << c.text;
    EXPECT_NE(r.problem.find(c.problem), std::string::npos) << c.text << ": " << r.problem;
    // Needed beside the search above, because an empty expected text is found in any string and
    // would let an unexpected problem pass.
    EXPECT_EQ(r.problem.empty(), c.problem.empty()) << c.text;
  }
}

TEST_F(ExchangeTest, ToneFieldsNameWhatThePickerStores) {
  struct Case {
    std::string text;
    int kind, inverted, number;
    std::string stored;  // the tone text; "" when refused
    std::string problem;
  };
  // Numbers count from 1: 67.0 is the first CTCSS tone and 254.1 the fiftieth. An inverted DCS
  // code has another number than the normal one: D023N is 1, but D023I is 7, the number of D047N.
  // D172I gets 84, one past the 83 list entries.
  for (const auto& c : std::vector<Case>{
           {"None", kToneNone, 0, 0, "     NO    ", ""},
           {"", kToneNone, 0, 0, "     NO    ", ""},
           {"none", kToneNone, 0, 0, "     NO    ", ""},
           {"Ext", kToneExternal, 0, 0, " EXTERNAL  ", ""},
           {"67.0", kToneCtcss, 0, 1, "CTCSS  67.0", ""},
           {"67", kToneCtcss, 0, 1, "CTCSS  67.0", ""},
           {"254.10", kToneCtcss, 0, 50, "CTCSS 254.1", ""},
           {"D023N", kToneDcs, 0, 1, "DCS    +023", ""},
           {"d023", kToneDcs, 0, 1, "DCS    +023", ""},
           {"D023I", kToneDcs, 1, 7, "DCS    -023", ""},
           {"D754I", kToneDcs, 1, 17, "DCS    -754", ""},
           {"D172I", kToneDcs, 1, 84, "DCS    -172", ""},
           {"D23N", kToneDcs, 0, 1, "DCS    +023", ""},
           {"69.4", 0, 0, 0, "", "69.4 Hz is not a CTCSS tone of the radio"},
           {"67.05", 0, 0, 0, "", "67.05 Hz is not a CTCSS tone of the radio"},
           {"D036N", 0, 0, 0, "", "DCS code 036 is not in the radio's list"},
           {"D999", 0, 0, 0, "", "DCS code 999 is not in the radio's list"},
           {"D02X", 0, 0, 0, "", "\"D02X\" is not a tone (None, 67.0, D023N, D023I or Ext)"},
           {"CTCSS", 0, 0, 0, "", "is not a tone"},
       }) {
    auto r = ParseToneField(c.text);
    EXPECT_EQ(r.problem.empty(), c.problem.empty()) << c.text << ": " << r.problem;
    EXPECT_NE(r.problem.find(c.problem), std::string::npos) << c.text << ": " << r.problem;
    // A refused text has no tone to compare, so the zeros in its table row are not looked at.
    if (!r.ok()) continue;
    EXPECT_EQ(r.value.kind, c.kind) << c.text;
    EXPECT_EQ(r.value.inverted, c.inverted) << c.text;
    EXPECT_EQ(r.value.number, c.number) << c.text;
    // The stored texts are all eleven characters wide, and the comparison includes their padding.
    EXPECT_EQ(r.value.text, c.stored) << c.text;
  }
}

TEST_F(ExchangeTest, ToneTextsOfRecords) {
  EXPECT_EQ(ToneField(kToneNone, 0, 0), "None");
  EXPECT_EQ(ToneField(kToneExternal, 0, 0), "Ext");
  EXPECT_EQ(ToneField(kToneCtcss, 0, 9), "88.5");
  EXPECT_EQ(ToneField(kToneCtcss, 0, 13), "100.0");
  EXPECT_EQ(ToneField(kToneDcs, 0, 1), "D023N");
  EXPECT_EQ(ToneField(kToneDcs, 0, 7), "D047N");  // 023 inverted, as an image gives it back
  // The same number 7 as above: the inverted flag alone decides between D047N and D023I.
  EXPECT_EQ(ToneField(kToneDcs, 1, 7), "D023I");
  EXPECT_EQ(ToneField(kToneDcs, 1, 84), "D172I");
  // Numbers without a list entry are what the image makes of them.
  EXPECT_EQ(ToneField(kToneDcs, 0, 84), "None");
  // The CTCSS list ends at 50, so 51 is the first number past it.
  EXPECT_EQ(ToneField(kToneCtcss, 0, 51), "None");
}

TEST_F(ExchangeTest, FlagsSpacingsAndChannelNumbers) {
  EXPECT_TRUE(ParseOnOffField("on").value);
  EXPECT_FALSE(ParseOnOffField(" OFF ").value);
  EXPECT_EQ(ParseOnOffField("Yes").problem, "\"Yes\" is neither On nor Off");
  // The value is the code a record holds and not the kHz: 1 for 12.5 and 0 for 25.
  EXPECT_EQ(ParseSpacingField("12.5").value, 1);
  EXPECT_EQ(ParseSpacingField("25").value, 0);
  EXPECT_EQ(ParseSpacingField("25.0").value, 0);
  EXPECT_EQ(ParseSpacingField("20").problem, "\"20\" is not a channel spacing (12.5 or 25 kHz)");
  EXPECT_EQ(ParseChannelField("07").value, 7);
  EXPECT_EQ(ParseChannelField("99").value, 99);
  // 1.0 is refused although it equals a valid channel, as the field takes whole numbers without a
  // point. The last text is too large for a 32-bit integer and must be refused too, not wrap into
  // range.
  for (std::string bad : {"0", "100", "", "1.0", "x", "-1", "99999999999"}) {
    EXPECT_NE(ParseChannelField(bad).problem.find("is not a channel number (1 to 99)"), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace kb::exchange
