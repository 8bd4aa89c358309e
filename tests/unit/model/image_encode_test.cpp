/*
 * Checks the other direction, from the fields of data to the two-character entries of the image.
 * The fixture makes a default VHF set but does not encode it; a test changes some fields, calls
 * ConParaEep() and compares entries. Repeated calls in one test work on the same set, so fields
 * changed earlier still count in later comparisons.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/new_set.h"
#include "files/drives.h"
#include "image_support.h"
#include "model/image_codec.h"
#include "model/image_layout.h"
#include "model/program_data.h"
#include "model/tones.h"
#include "support/fixture.h"

namespace kb {
namespace {

using test::Entries;
using test::Entry;
using test::ProgramTest;
using test::Put;
using Texts = std::vector<std::string>;

class EncodeTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    MakeDefaultSet(GetCurDirText());
  }
};

TEST_F(EncodeTest, DefaultVhfSet) {
  ConParaEep();
  EXPECT_EQ(Entries(0x000, 16),
            (Texts{"10", "00", "00", "00", "01", "01", "01", "00", "00", "00", "06", "00", "00", "00", "00", "00"}));
  // A default channel has just bit 4, ScanFDs, set in its flags, and "_" for each of its ten
  // frequency digits.
  for (int k = 0; k < 99; ++k) {
    EXPECT_EQ(Entries(EepRecord(k), 8), (Texts{"10", "00", "00", "__", "__", "__", "__", "__"})) << k;
  }
  // The spare record of a set never read holds empty texts and zero fields.
  EXPECT_EQ(Entries(EepRecord(99), 8), (Texts{"00", "00", "00", "__", "__", "__", "__", "__"}));
}

TEST_F(EncodeTest, TheWorkedChannel) {
  data_buffer& ch = data.ChBuf[3];
  ch.RxFStr = "148.0125";
  ch.TxFStr = "150.1375";
  ch.RxTKind = kToneCtcss;
  ch.RxTNo = 9;
  ch.TxTKind = kToneDcs;
  ch.TxTNo = 1;
  ch.ScanFDs = 1;
  ch.TxInhibit = 1;
  ch.RxInhibit = 1;
  ch.RefFreq = 1;
  ConParaEep();
  // ScanFDs, TxInhibit, RxInhibit and RefFreq are 10, 40, 80 and 02, together D2. DCS numbers
  // follow the 50 CTCSS tones, so number 1 is 51, or 33 in hex.
  EXPECT_EQ(Entries(EepRecord(3), 8), (Texts{"D2", "09", "33", "48", "01", "25", "01", "37"}));

  ch.TxTRvs = 1;  // 023 chosen as inverted is stored as its partner, 047
  // The partner's number is 7, and 50 + 7 = 57 is 39 in hex.
  ch.TxTNo = DcsNumber(0, true);
  ConParaEep();
  EXPECT_EQ(Entry(EepRecord(3) + 2), "39");
}

TEST_F(EncodeTest, TheWorkedHeader) {
  data.SerNo = "123456";
  data.PriChStr = "05";
  data.HomeChStr = "12";
  data.ScanEd = 1;
  data.ScanWTime = 2;
  data.ScanDTime = 3;
  data.PScanEd = 1;
  data.PriSTime = 1;
  data.TOTTime = 12;
  data.PSavTim = 3;
  data.PSavEd = 0;
  data.BeepEd = 1;
  ConParaEep();
  EXPECT_EQ(Entries(0x000, 16),
            (Texts{"10", "12", "34", "56", "01", "05", "12", "23", "1<", "03", "E2", "00", "00", "00", "00", "00"}));
}

TEST_F(EncodeTest, OptionNibbles) {
  struct Case {
    int tot;
    char second;
  };
  // Values up to 15 are added to '0', so 10 to 15 become ':' to '?' and not letters. 16 no longer
  // fits and is written as 0.
  for (auto c : {Case{0, '0'}, Case{9, '9'}, Case{10, ':'}, Case{12, '<'}, Case{15, '?'}, Case{16, '0'}}) {
    data.TOTTime = static_cast<std::uint8_t>(c.tot);
    ConParaEep();
    EXPECT_EQ(Entry(0x008)[1], c.second) << c.tot;
  }

  // Scan times and the sample period reach the image only while enabled,
  // and stay in the set.
  data.ScanWTime = 4;
  data.ScanDTime = 2;
  data.PriSTime = 3;
  data.TOTTime = 1;
  ConParaEep();
  EXPECT_EQ(Entry(0x007), "00");
  EXPECT_EQ(Entry(0x008), "01");
  EXPECT_EQ(data.ScanWTime, 4);
  data.ScanEd = 1;
  data.PScanEd = 1;
  ConParaEep();
  EXPECT_EQ(Entry(0x007), "42");
  EXPECT_EQ(Entry(0x008), "31");
  // 80 and 40 for the two scan switches, 04 for power saving, and 02, which the default flags also
  // have.
  EXPECT_EQ(Entry(0x00A), "C6");

  // Only the bad half of an entry becomes 0: ScanDTime keeps its 2 and TOTTime its 1.
  data.ScanWTime = 5;  // outside 0..4: written as 0
  data.PriSTime = 9;
  data.PSavTim = 7;
  ConParaEep();
  EXPECT_EQ(Entry(0x007), "02");
  EXPECT_EQ(Entry(0x008), "01");
  EXPECT_EQ(Entry(0x009), "00");
}

// A 2 in a flag field counts as off. So ScanFDs adds nothing to the channel entry, and
// PenaltyTimer, BCLO and BCL give 20 + 08 + 04 = 2C; BeepEd likewise leaves the header flags at
// 07.
TEST_F(EncodeTest, UhfModelAndFlagsThatCountOnlyWhenExactlyOne) {
  data.MODEL = 2;
  data.BeepEd = 2;
  data.ChBuf[0].ScanFDs = 2;
  data.ChBuf[0].BCL = 1;
  data.ChBuf[0].BCLO = 1;
  data.ChBuf[0].PenaltyTimer = 1;
  ConParaEep();
  EXPECT_EQ(Entry(0x000), "20");
  EXPECT_EQ(Entry(0x00A), "07");
  EXPECT_EQ(Entry(EepRecord(0)), "2C");
}

TEST_F(EncodeTest, ToneBytesInEveryRecord) {
  for (int k = 0; k <= 99; ++k) {
    data.ChBuf[k].RxTKind = kToneCtcss;
    data.ChBuf[k].RxTNo = 50;
    data.ChBuf[k].TxTKind = kToneExternal;
  }
  ConParaEep();
  EXPECT_EQ(Entry(EepRecord(98) + 1), "32");
  EXPECT_EQ(Entry(EepRecord(99) + 2), "FF");
  // The second pass over the same records shows that old tone entries are replaced, including FF
  // by a DCS code and 32 by 00.
  for (int k = 0; k <= 99; ++k) {
    data.ChBuf[k].RxTKind = kToneNone;
    data.ChBuf[k].RxTNo = 0;
    data.ChBuf[k].TxTKind = kToneDcs;
    // 50 + 84 = 134, or 86 in hex, one past the last code a decode takes for a DCS tone.
    data.ChBuf[k].TxTNo = 84;  // 172 inverted
  }
  ConParaEep();
  for (int k = 0; k <= 99; ++k) {
    EXPECT_EQ(Entry(EepRecord(k) + 1), "00") << k;
    EXPECT_EQ(Entry(EepRecord(k) + 2), "86") << k;
  }
}

TEST_F(EncodeTest, EveryEntryUpToTheSpareRecordIsRewrittenAndNoneAfter) {
  // "ZZ" serves as a mark for untouched entries. The header takes 0x000 to 0x00F and 100 records
  // of 8 entries reach 0x32F.
  for (auto& e : data.eepdata) e = {'Z', 'Z'};
  ConParaEep();
  for (int a = 0x00B; a < 0x010; ++a) EXPECT_EQ(Entry(a), "00") << a;
  for (int a = 0x000; a < 0x330; ++a) EXPECT_NE(Entry(a), "ZZ") << a;
  for (int a = 0x330; a < 0x400; ++a) EXPECT_EQ(Entry(a), "ZZ") << a;
}

TEST_F(EncodeTest, ShortTextsStillGiveTwoCharactersPerEntry) {
  struct Case {
    std::string serial;
    Texts entries;
  };
  // A short serial number is filled with zeros on the left, so "123" becomes 000123; a long one
  // keeps its first six characters.
  for (const auto& c : {Case{"123", {"00", "01", "23"}}, Case{"", {"00", "00", "00"}},
                        Case{"1234567", {"12", "34", "56"}}}) {
    data.SerNo = c.serial;
    ConParaEep();
    EXPECT_EQ(Entries(0x001, 3), c.entries) << c.serial;
  }
  data.PriChStr = "7";
  data.HomeChStr = "";
  // A frequency text that is too short is stored as wholly empty; its valid digits are not saved
  // in part.
  data.ChBuf[0].RxFStr = "148.01";
  data.ChBuf[0].TxFStr = "";
  ConParaEep();
  EXPECT_EQ(Entry(0x005), "07");
  EXPECT_EQ(Entry(0x006), "00");
  EXPECT_EQ(Entries(EepRecord(0) + 3, 5), (Texts{"__", "__", "__", "__", "__"}));
}

}  // namespace
}  // namespace kb
