/*
 * Encodes a set with ConParaEep(), decodes it with ConEepPara() and compares the fields with what
 * went in. It covers the listed tones, the frequencies the rules accept in both bands, and a whole
 * set with used and unused channels. Where the image cannot hold all that a field says, the
 * expected value is the one a decode can give back, not the one stored.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/new_set.h"
#include "files/drives.h"
#include "editor/band_window.h"
#include "image_support.h"
#include "model/freq_rules.h"
#include "model/image_codec.h"
#include "model/image_layout.h"
#include "model/program_data.h"
#include "model/tones.h"
#include "platform/text.h"
#include "support/fixture.h"

namespace kb {
namespace {

using test::Entry;
using test::ProgramTest;

class RoundTripTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    MakeDefaultSet(GetCurDirText());
  }
};

struct ToneCase {
  int kind, inverted, number;  // as the tone picker stores them
  int back_kind, back_number;  // as a decode gives them back
  std::string code;            // the image entry
};

// Builds the expected codes from the numbering alone: CTCSS numbers as they are, DCS numbers after
// an offset of 0x32, which is 50.
std::vector<ToneCase> EveryTone() {
  std::vector<ToneCase> cases{{kToneNone, 0, 0, kToneNone, 0, "00"},
                              {kToneExternal, 0, 0, kToneExternal, 0, "FF"}};
  for (int n = 1; n <= kCtcssCount; ++n)
    cases.push_back({kToneCtcss, 0, n, kToneCtcss, n, platform::HexText(n, 2)});
  for (int pos = 0; pos < kDcsCount; ++pos) {
    int n = DcsNumber(pos, false);
    cases.push_back({kToneDcs, 0, n, kToneDcs, n, platform::HexText(0x32 + n, 2)});
    // Inverting the first code gives number 7, stored as 39. It comes back as plain DCS 7, not as
    // the inverted first code.
    int partner = DcsNumber(pos, true);
    // An unlisted partner is stored all the same, but its code lies beyond the DCS range and reads
    // back as no tone.
    bool listed = partner <= kDcsCount;  // 172 inverted is not
    cases.push_back({kToneDcs, 1, partner, listed ? kToneDcs : kToneNone, listed ? partner : 0,
                     platform::HexText(0x32 + partner, 2)});
  }
  return cases;
}

TEST_F(RoundTripTest, EveryToneOnBothSides) {
  for (const auto& c : EveryTone()) {
    // The first record, one in the middle and the spare one, to catch an encode or decode that
    // stops short.
    for (int k : {0, 57, 99}) {
      data_buffer& ch = data.ChBuf[k];
      ch.RxTKind = ch.TxTKind = c.kind;
      ch.RxTRvs = ch.TxTRvs = c.inverted;
      ch.RxTNo = ch.TxTNo = c.number;
    }
    ConParaEep();
    EXPECT_EQ(Entry(EepRecord(57) + 1), c.code);
    EXPECT_EQ(Entry(EepRecord(57) + 2), c.code);
    ConEepPara(BandQuestion(GetCurDirText()));
    std::string text = ToneText(c.back_kind, c.back_number);
    for (int k : {0, 57, 99}) {
      const data_buffer& ch = data.ChBuf[k];
      EXPECT_EQ(ch.RxTKind, c.back_kind) << c.code;
      EXPECT_EQ(ch.RxTNo, c.back_number) << c.code;
      EXPECT_EQ(ch.RxTRvs, 0);
      EXPECT_EQ(ch.RxTStr, text) << c.code;
      EXPECT_EQ(ch.TxTKind, c.back_kind) << c.code;
      EXPECT_EQ(ch.TxTNo, c.back_number) << c.code;
      EXPECT_EQ(ch.TxTRvs, 0);
      EXPECT_EQ(ch.TxTStr, text) << c.code;
    }
  }
}

// 1480125 units give "148.0125"; the zeros in the format keep the text at eight characters.
std::string FreqText(int units) {  // units of 100 Hz
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d.%04d", units / 10000, units % 10000);
  return buf;
}

// Every frequency the rules let the grid store comes back as it was typed,
// receive and transmit, in both bands.
TEST_F(RoundTripTest, EveryAcceptedFrequencyOfBothBands) {
  struct Band {
    char model;
    int low, high;
    std::string flags;
  };
  for (const auto& band : {Band{1, 1480000, 1750000, "06"}, Band{2, 4500000, 4700000, "07"}}) {
    data.MODEL = band.model;
    std::vector<std::string> accepted;
    // Goes 10 kHz past each band edge, so that ChkFreq() is also seen to refuse.
    for (int units = band.low - 100; units <= band.high + 100; ++units) {
      std::string text = FreqText(units);
      // The largest value is about 470 million, which fits a 32-bit int.
      int hz = units * 100;
      bool raster = hz % 6250 == 0 || hz % 5000 == 0;
      bool in_band = units >= band.low && units <= band.high;
      ASSERT_EQ(ChkFreq(text), in_band ? 2 : 0) << text;
      if (in_band && raster) accepted.push_back(text);
    }
    // With an empty list the loop below would compare nothing and still pass.
    ASSERT_GT(accepted.size(), 1000u);
    // Fills 99 channels at a time; the remainder lets the last batch wrap round to the start of
    // the list.
    for (std::size_t first = 0; first < accepted.size(); first += 99) {
      for (int k = 0; k < 99; ++k) {
        data.ChBuf[k].RxFStr = accepted[(first + k) % accepted.size()];
        // The transmit index runs at twice the pace and one ahead, so no channel has the same
        // frequency on both sides and a mix-up between them would show.
        data.ChBuf[k].TxFStr = accepted[(first + 2 * k + 1) % accepted.size()];
      }
      ConParaEep();
      EXPECT_EQ(Entry(kEepFlags), band.flags);
      ConEepPara(BandQuestion(GetCurDirText()));
      ASSERT_EQ(data.MODEL, band.model);
      for (int k = 0; k < 99; ++k) {
        ASSERT_EQ(data.ChBuf[k].RxFStr, accepted[(first + k) % accepted.size()]);
        ASSERT_EQ(data.ChBuf[k].TxFStr, accepted[(first + 2 * k + 1) % accepted.size()]);
      }
    }
  }
}

TEST_F(RoundTripTest, ReceiveOnlyChannelsAndTheWholeSet) {
  data.SerNo = "409172";
  data.PriChStr = "17";
  data.HomeChStr = "00";
  data.ScanEd = 1;
  data.ScanWTime = 4;
  data.ScanDTime = 1;
  data.TOTTime = 15;
  data.PSavEd = 0;
  data.PSavTim = 4;
  data.ChBuf[0].RxFStr = "160.0000";
  data.ChBuf[0].RxInhibit = 1;
  data.ChBuf[0].BCLO = 1;
  // The last digits of this channel are not stored: 7 kHz must bring back the 5, and 5 kHz in the
  // transmit text the 0.
  data.ChBuf[98].RxFStr = "174.9975";
  data.ChBuf[98].TxFStr = "148.0050";
  data.ChBuf[98].TxInhibit = 1;
  data.ChBuf[98].ScanFDs = 0;
  // Copied before the first encode, so that it holds the fields as set and not as decoded.
  ProgramData before = data;
  ConParaEep();
  auto image = data.eepdata;
  // As a file or a radio is read: decode, then the post-read check.
  ConEepPara(BandQuestion(GetCurDirText()));
  // An unused channel decodes as "1__.___0", which ChkFreq() refuses; this step makes it empty
  // again, and without it the comparison with "___.____" would fail.
  ResetInvalidChannels();
  ConParaEep();
  for (int k = 0; k < 99; ++k) {
    // Unused channels come back empty with 12.5 kHz spacing.
    if (before.ChBuf[k].RxFStr == "___.____") before.ChBuf[k] = EmptyChannel(1);
  }
  for (int k = 0; k < 99; ++k) {
    const data_buffer& a = before.ChBuf[k];
    const data_buffer& b = data.ChBuf[k];
    EXPECT_EQ(b.RxFStr, a.RxFStr) << k;
    EXPECT_EQ(b.TxFStr, a.TxFStr) << k;
    EXPECT_EQ(b.RxTStr, a.RxTStr) << k;
    EXPECT_EQ(b.TxTStr, a.TxTStr) << k;
    EXPECT_EQ((std::vector<int>{b.TxInhibit, b.RxInhibit, b.ScanFDs, b.PenaltyTimer, b.BCL, b.BCLO, b.RefFreq}),
              (std::vector<int>{a.TxInhibit, a.RxInhibit, a.ScanFDs, a.PenaltyTimer, a.BCL, a.BCLO, a.RefFreq}))
        << k;
  }
  // The same bytes again, but for the spacing bit of the unused channels.
  for (int k = 1; k < 98; ++k) image[EepRecord(k)] = {'1', '2'};
  EXPECT_EQ(data.eepdata, image);
  EXPECT_EQ(test::Entries(EepRecord(0) + 1, 7), (std::vector<std::string>{"00", "00", "60", "00", "0_", "__", "__"}));
  // The flags 82 are ScanEd and the 02 bit. The times "0?" and "04" show that TOTTime 15 fits one
  // character and that PSavTim is stored even with PSavEd off.
  EXPECT_EQ(test::Entries(0x000, 16), (std::vector<std::string>{"10", "40", "91", "72", "01", "17", "00", "41", "0?", "04",
                                                                 "82", "00", "00", "00", "00", "00"}));
  EXPECT_EQ(data.SerNo, "409172");
  EXPECT_EQ(data.PriChStr, "17");
  EXPECT_EQ(data.HomeChStr, "00");
  EXPECT_EQ(data.HomeChEd, 0);
  EXPECT_EQ(data.ScanWTime, 4);
  EXPECT_EQ(data.ScanDTime, 1);
  EXPECT_EQ(data.TOTTime, 15);
  EXPECT_EQ(data.PSavTim, 4);
  EXPECT_EQ(data.PSavEd, 0);
  EXPECT_EQ(data.ScanEd, 1);
}

}  // namespace
}  // namespace kb
