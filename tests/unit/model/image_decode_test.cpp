/*
 * Checks how the image, a table of two-character entries, is decoded into the fields of data. The
 * fixture encodes a default VHF set first, so a test overwrites just the entries it is about and
 * then runs BandQuestion() and ConEepPara() in that order, the result of the first being the
 * argument of the second. Several tests decode repeatedly into the same data, and some expected
 * values are what an earlier decode left there, so the order of their cases matters.
 */
#include <gtest/gtest.h>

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
#include "platform/keycodes.h"
#include "support/fixture.h"
#include "ui/screen.h"

namespace kb {
namespace {

using test::Entry;
using test::ProgramTest;
using test::Put;
using test::PutAll;
using test::ScreenText;

using test::Attr;

// An image as a file holds it after a default VHF set was saved.
class DecodeTest : public ProgramTest {
 protected:
  // The default set has to exist before ConParaEep() can write it into the image; the tests then
  // start from valid entries everywhere.
  void SetUp() override {
    ProgramTest::SetUp();
    MakeDefaultSet(GetCurDirText());
    ConParaEep();
  }
  // Writes from the first entry of record k onwards; a test that needs only the flags passes a
  // single entry.
  void Channel(int k, const std::vector<std::string>& entries) { PutAll(EepRecord(k), entries); }
};

TEST_F(DecodeTest, TheWorkedChannelAndHeader) {
  // Entry 0x008 is "1<": '<' is the character 0x3C, whose low four bits give the time 12. In the
  // flags E2, bits 7, 6 and 5 turn on ScanEd, PScanEd and BeepEd, bit 2 is clear for PSavEd, and
  // bit 0 is clear for VHF.
  PutAll(0x000, {"10", "12", "34", "56", "01", "05", "12", "23", "1<", "03", "E2", "00"});
  // The last five entries hold ten digits, five for each side. Receive takes 48 01 2, which with
  // the leading 1 and the derived last digit gives 148.0125; transmit takes 5 01 37 and gives
  // 150.1375. The tone entry 33 is 51, and 51 - 50 is DCS number 1.
  Channel(3, {"D2", "09", "33", "48", "01", "25", "01", "37"});
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.MODEL, 1);
  EXPECT_EQ(data.SerNo, "123456");
  EXPECT_EQ(data.PriChStr, "05");
  EXPECT_EQ(data.HomeChStr, "12");
  EXPECT_EQ(data.HomeChEd, 1);
  EXPECT_EQ(data.ScanEd, 1);
  EXPECT_EQ(data.ScanWTime, 2);
  EXPECT_EQ(data.ScanDTime, 3);
  EXPECT_EQ(data.PScanEd, 1);
  EXPECT_EQ(data.PriSTime, 1);
  EXPECT_EQ(data.TOTTime, 12);
  EXPECT_EQ(data.PSavTim, 3);
  EXPECT_EQ(data.PSavEd, 0);
  EXPECT_EQ(data.BeepEd, 1);

  const data_buffer& ch = data.ChBuf[3];
  EXPECT_EQ(ch.RxFStr, "148.0125");
  EXPECT_EQ(ch.TxFStr, "150.1375");
  EXPECT_EQ(ch.RxTKind, kToneCtcss);
  EXPECT_EQ(ch.RxTNo, 9);
  EXPECT_EQ(ch.RxTStr, "CTCSS  88.5");
  EXPECT_EQ(ch.TxTKind, kToneDcs);
  EXPECT_EQ(ch.TxTNo, 1);
  EXPECT_EQ(ch.TxTStr, "DCS     023");
  // D2 is 1101 0010, so bits 7, 6, 4 and 1 are set; the list runs from bit 7 down to bit 1.
  EXPECT_EQ((std::vector<int>{ch.RxInhibit, ch.TxInhibit, ch.PenaltyTimer, ch.ScanFDs, ch.BCLO, ch.BCL,
                              ch.RefFreq}),
            (std::vector<int>{1, 1, 0, 1, 0, 0, 1}));
}

TEST_F(DecodeTest, ModelNameFromTheBandBit) {
  // Bit 0 of the flags chooses the band: 07 is UHF, 06 is VHF.
  Put(0x00A, "07");
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.MODEL, 2);
  EXPECT_EQ(ScreenText(74, 79, 1), "KB300U");
  EXPECT_EQ(CellAttr(74, 1), Attr(ui.red, ui.gray));
  // A default channel has no receive digits, yet the band's leading digit and the closing 0 are
  // still put around the blanks.
  EXPECT_EQ(data.ChBuf[0].RxFStr, "4__.___0");

  Put(0x000, "20");  // the model entry does not decide the band
  Put(0x00A, "06");
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.MODEL, 1);
  EXPECT_EQ(ScreenText(74, 79, 1), "KB300V");
  EXPECT_EQ(CellAttr(79, 1), Attr(ui.blue, ui.gray));
  EXPECT_EQ(Entry(0x000), "20");
}

// A model entry of "00" brings up the band window. The choice is written to entry 0x000, while
// data.MODEL still comes from the flags, so the two may disagree. Esc after Down gives "10", not
// the line moved to.
TEST_F(DecodeTest, NoModelAsksForTheBandFirst) {
  struct Case {
    std::vector<int> keys;
    std::string flags;
    std::string model_entry;
    char model;
  };
  for (const auto& c : {Case{{key::Down, key::Enter}, "06", "20", 1},  // the flags decide
                        Case{{key::Down, key::Enter}, "07", "20", 2},
                        Case{{key::Enter}, "07", "10", 2},
                        Case{{key::Down, key::Esc}, "06", "10", 1}}) {
    // Each case needs a fresh console and a fresh set, since the case before has already filled in
    // the model entry.
    hl = test::ResetAll();
    MakeDefaultSet(GetCurDirText());
    ConParaEep();
    Put(0x000, "00");
    Put(0x00A, c.flags);
    for (int k : c.keys) hl.console->push(k);
    ConEepPara(BandQuestion(GetCurDirText()));
    // An empty queue proves that the window was opened and read each key.
    EXPECT_TRUE(hl.console->keys.empty());
    EXPECT_EQ(Entry(0x000), c.model_entry) << c.flags;
    EXPECT_EQ(data.MODEL, c.model) << c.flags;
    EXPECT_EQ(ScreenText(74, 79, 1), c.model == 1 ? "KB300V" : "KB300U");
  }
}

TEST_F(DecodeTest, AnyOtherModelEntryAsksNothing) {
  // "0_" is compared as text and so is not "00", though it would also read as the number 0.
  for (std::string model : {"10", "20", "55", "0_"}) {
    Put(0x000, model);
    ConEepPara(BandQuestion(GetCurDirText()));  // a band window would find no key to read
    EXPECT_EQ(Entry(0x000), model);
  }
}

TEST_F(DecodeTest, MemorySizeFlagIsAlwaysSet) {
  data.EEpSize = 0;
  data.MaxChNo = 5;
  // 04 has bit 1 clear, unlike the default 06, and the decode still sets EEpSize and MaxChNo.
  Put(0x00A, "04");
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.EEpSize, 1);
  EXPECT_EQ(data.MaxChNo, 99);
}

TEST_F(DecodeTest, ReceiveDigitsAndTheLeadingDigitOfTheBand) {
  // The entry "21" is split between the sides: 2 ends the receive digits and 1 starts the transmit
  // digits, giving 150.0125 and 115.0000. Changing the band alters only the leading digit.
  Channel(0, {"10", "00", "00", "50", "01", "21", "50", "00"});
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.ChBuf[0].RxFStr, "150.0125");
  EXPECT_EQ(data.ChBuf[0].TxFStr, "115.0000");
  Put(0x00A, "07");
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.ChBuf[0].RxFStr, "450.0125");
  EXPECT_EQ(data.ChBuf[0].TxFStr, "415.0000");
}

TEST_F(DecodeTest, HundredHertzDigitFollowsTheKilohertzDigit) {
  for (char khz = '0'; khz <= '9'; ++khz) {
    // The image has no room for the 100 Hz digit, so it is derived. Multiples of 5 kHz, and those
    // of 6.25 kHz that can be written in 100 Hz steps, have a 5 there just when the kHz digit is 2
    // or 7.
    char hundred = khz == '2' || khz == '7' ? '5' : '0';
    // With khz '7' the entries end in 01 75 00 07, which gives 150.0175 for receive and 150.0075
    // for transmit.
    Channel(0, {"10", "00", "00", "50", "01", std::string{khz, '5'}, "00", std::string{"0"} + khz});
    ConEepPara(BandQuestion(GetCurDirText()));
    EXPECT_EQ(data.ChBuf[0].RxFStr, std::string("150.01") + khz + hundred);
    EXPECT_EQ(data.ChBuf[0].TxFStr, std::string("150.00") + khz + hundred);
  }
  // Receive ending in 2 kHz, transmit in 0 kHz on the same channel.
  Channel(0, {"10", "00", "00", "50", "01", "25", "00", "10"});
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.ChBuf[0].RxFStr, "150.0125");
  EXPECT_EQ(data.ChBuf[0].TxFStr, "150.0100");
}

// A tone entry is one hexadecimal number: 01 to 32 are CTCSS 1 to 50, 33 to 85 are DCS 1 to 83
// after taking off 50, FF is external, and 00 and 86 to FE mean no tone. Reading stops at a
// character that is no hex digit, so "3_" is 3 and not 30.
TEST_F(DecodeTest, ToneBytes) {
  struct Case {
    std::string entry;
    int kind, number;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{{"00", 0, 0, "     NO    "},
                                         {"01", 1, 1, "CTCSS  67.0"},
                                         {"32", 1, 50, "CTCSS 254.1"},
                                         {"33", 2, 1, "DCS     023"},
                                         {"39", 2, 7, "DCS     047"},
                                         {"85", 2, 83, "DCS     754"},
                                         {"86", 0, 0, "     NO    "},
                                         {"FE", 0, 0, "     NO    "},
                                         {"FF", 3, 0, " EXTERNAL  "},
                                         {"ff", 3, 0, " EXTERNAL  "},
                                         {"3_", 1, 3, "CTCSS  71.9"},
                                         {"__", 0, 0, "     NO    "}}) {
    // Set beforehand to show that a decode clears the inverted marks; an inverted DCS tone is
    // stored as the number of its partner, so nothing in the entry says it was inverted.
    data.ChBuf[0].RxTRvs = 1;
    data.ChBuf[0].TxTRvs = 1;
    Put(EepRecord(0) + 1, c.entry);
    Put(EepRecord(0) + 2, c.entry);
    ConEepPara(BandQuestion(GetCurDirText()));
    const data_buffer& ch = data.ChBuf[0];
    EXPECT_EQ(ch.RxTKind, c.kind) << c.entry;
    EXPECT_EQ(ch.RxTNo, c.number) << c.entry;
    EXPECT_EQ(ch.RxTStr, c.text) << c.entry;
    EXPECT_EQ(ch.RxTRvs, 0) << c.entry;
    EXPECT_EQ(ch.TxTKind, c.kind) << c.entry;
    EXPECT_EQ(ch.TxTNo, c.number) << c.entry;
    EXPECT_EQ(ch.TxTStr, c.text) << c.entry;
    EXPECT_EQ(ch.TxTRvs, 0) << c.entry;
  }
}

TEST_F(DecodeTest, ScanTimeOutAndPowerSavingCharacters) {
  struct Case {
    int address;
    std::string entry;
    int first, second;  // the values after decoding; -1: as it was
  };
  data.ScanWTime = 1;
  data.ScanDTime = 1;
  data.PriSTime = 1;
  data.TOTTime = 1;
  data.PSavTim = 1;
  // The rows depend on their order. A character outside its field's range leaves the value alone,
  // so "5A" at 0x008 still shows the 2 and 15 of the row before. The second character there runs
  // from '0' to '?', 0 to 15 by its low four bits, so ':' is 10 but 'A' is refused. At 0x009 only
  // the second character counts.
  for (const auto& c : std::vector<Case>{{0x007, "23", 2, 3},
                                         {0x007, "04", 0, 4},
                                         {0x007, "5A", 0, 4},
                                         {0x008, "49", 4, 9},
                                         {0x008, "0:", 0, 10},
                                         {0x008, "2?", 2, 15},
                                         {0x008, "5A", 2, 15},
                                         {0x008, "_F", 2, 15},
                                         {0x008, "0<", 0, 12},
                                         {0x009, "93", -1, 3},
                                         {0x009, "05", -1, 3},
                                         {0x009, "00", -1, 0}}) {
    Put(c.address, c.entry);
    ConEepPara(BandQuestion(GetCurDirText()));
    if (c.address == 0x007) {
      EXPECT_EQ(data.ScanWTime, c.first) << c.entry;
      EXPECT_EQ(data.ScanDTime, c.second) << c.entry;
    } else if (c.address == 0x008) {
      EXPECT_EQ(data.PriSTime, c.first) << c.entry;
      EXPECT_EQ(data.TOTTime, c.second) << c.entry;
    } else {
      EXPECT_EQ(data.PSavTim, c.second) << c.entry;
    }
  }
  // The last 0x008 row left TOTTime at 12, and the hex letters must not change it.
  for (char c = 'A'; c <= 'F'; ++c) {
    Put(0x008, std::string("0") + c);
    ConEepPara(BandQuestion(GetCurDirText()));
    EXPECT_EQ(data.TOTTime, 12) << c;
  }
}

TEST_F(DecodeTest, HomeChannelFlagAndOptionBits) {
  // The flag follows the number, not the text: "0_" is kept as it stands but reads as 0, so the
  // home channel stays off.
  for (auto [entry, ed] : std::vector<std::pair<std::string, int>>{{"00", 0}, {"12", 1}, {"01", 1}, {"0_", 0}}) {
    Put(0x006, entry);
    ConEepPara(BandQuestion(GetCurDirText()));
    EXPECT_EQ(data.HomeChStr, entry);
    EXPECT_EQ(data.HomeChEd, ed) << entry;
  }
  struct Case {
    std::string flags;
    int scan, pscan, beep, psav;
  };
  // "Z4" sets nothing, not even the bit of its 4, because reading stops at the Z.
  for (const auto& c : std::vector<Case>{{"80", 1, 0, 0, 0},
                                         {"40", 0, 1, 0, 0},
                                         {"20", 0, 0, 1, 0},
                                         {"04", 0, 0, 0, 1},
                                         {"FF", 1, 1, 1, 1},
                                         {"Z4", 0, 0, 0, 0}}) {
    Put(0x00A, c.flags);
    ConEepPara(BandQuestion(GetCurDirText()));
    EXPECT_EQ((std::vector<int>{data.ScanEd, data.PScanEd, data.BeepEd, data.PSavEd}),
              (std::vector<int>{c.scan, c.pscan, c.beep, c.psav}))
        << c.flags;
  }
}

TEST_F(DecodeTest, ChannelFlagBits) {
  // Sets one bit at a time from 1 to 7, in the order of the list below. Bit 5 makes the entry
  // "20", and only the fifth field, PenaltyTimer, may be 1.
  for (int bit = 1; bit < 8; ++bit) {
    Channel(5, {std::string{"0123456789ABCDEF"[(1 << bit) >> 4], "0123456789ABCDEF"[(1 << bit) & 15]}});
    ConEepPara(BandQuestion(GetCurDirText()));
    const data_buffer& ch = data.ChBuf[5];
    std::vector<int> got{ch.RefFreq, ch.BCL, ch.BCLO, ch.ScanFDs, ch.PenaltyTimer, ch.TxInhibit, ch.RxInhibit};
    std::vector<int> want(7, 0);
    want[bit - 1] = 1;
    EXPECT_EQ(got, want) << bit;
  }
}

TEST_F(DecodeTest, EmptyTransmitDigitsReadBackAsTheEmptyFrequency) {
  // "_" from a file, "?" (nibble 0xF with 0x30) from a radio.
  for (std::string empty : {"__", "??"}) {
    // The receive digit 2 shares its entry with the first transmit blank, so that entry is half
    // filled.
    Channel(0, {"D0", "00", "00", "50", "01", std::string{'2', empty[1]}, empty, empty});
    Channel(1, {"10", "00", "00", empty, empty, std::string{empty[0], '5'}, "01", "25"});
    ConEepPara(BandQuestion(GetCurDirText()));
    EXPECT_EQ(data.ChBuf[0].RxFStr, "150.0125");
    EXPECT_EQ(data.ChBuf[0].TxFStr, "___.____") << empty;
    // The receive side is built as stored; the post-read check empties it.
    EXPECT_EQ(data.ChBuf[1].RxFStr, std::string("1") + empty + "." + empty + empty[0] + "0");
    EXPECT_EQ(ChkFreq(data.ChBuf[1].RxFStr), 0);
    EXPECT_EQ(data.ChBuf[1].TxFStr, "150.1250");
  }
  // Only the five places all empty make the empty frequency.
  Channel(0, {"D0", "00", "00", "50", "01", "2_", "__", "_0"});
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.ChBuf[0].TxFStr, "1__.__00");

  // Saving the channel again writes the same bytes.
  Channel(0, {"D0", "00", "00", "50", "01", "2_", "__", "__"});
  ConEepPara(BandQuestion(GetCurDirText()));
  ConParaEep();
  EXPECT_EQ(test::Entries(EepRecord(0), 8),
            (std::vector<std::string>{"D0", "00", "00", "50", "01", "2_", "__", "__"}));
}

TEST_F(DecodeTest, SerialNumberTakesSixCharacters) {
  PutAll(0x001, {"98", "76", "54"});
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.SerNo, "987654");
  // A shorter text in the field must be replaced as a whole by the next decode.
  data.SerNo = "12";
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.SerNo, "987654");
}

// Decoding writes into the existing data and does not start from a cleared set, so the fields of
// the session survive the reading of an image.
TEST_F(DecodeTest, FieldsTheImageDoesNotCarryKeepTheirValues) {
  data.LastChStr = "42";
  data.WorkCh = 7;
  data.JFlag = 2;
  data.InFlag = 3;
  data.CurFName = "C:\\RADIO\\A1.RPD";
  data.ComPort = 2;
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.LastChStr, "42");
  EXPECT_EQ(data.WorkCh, 7);
  EXPECT_EQ(data.JFlag, 2u);
  EXPECT_EQ(data.InFlag, 3u);
  EXPECT_EQ(data.CurFName, "C:\\RADIO\\A1.RPD");
  EXPECT_EQ(data.ComPort, 2);
}

TEST_F(DecodeTest, TheSpareRecordIsDecodedToo) {
  // Record 99 lies after the 99 channels, 0 to 98, that a default set fills.
  Channel(99, {"D2", "09", "33", "48", "01", "25", "01", "37"});
  ConEepPara(BandQuestion(GetCurDirText()));
  EXPECT_EQ(data.ChBuf[99].RxFStr, "148.0125");
  EXPECT_EQ(data.ChBuf[99].TxTStr, "DCS     023");
}

}  // namespace
}  // namespace kb
