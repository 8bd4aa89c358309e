/*
 * Checks MakeDefaultSet() and ResetInvalidChannels() directly on the shared data record, without
 * going through the editing screen. The tests first fill channels with BusyChannel(), so that a
 * field left unreset shows up, then run one of the two functions and compare with
 * ExpectEmptyChannel(). An emptied channel differs between them only in RefFreq: 0 in a new set, 1
 * after the check that follows reading.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/new_set.h"
#include "files/drives.h"
#include "model/program_data.h"
#include "support/fixture.h"

namespace kb {
namespace {

using test::ProgramTest;

// ref_freq is a parameter because the two ways of emptying a channel leave different values in it.
// k is only printed on failure, to tell which channel of a loop was wrong.
void ExpectEmptyChannel(const data_buffer& ch, int ref_freq, int k) {
  EXPECT_EQ(ch.RxFStr, "___.____") << k;
  EXPECT_EQ(ch.TxFStr, "___.____") << k;
  EXPECT_EQ(ch.RxTStr, "     NO    ") << k;
  EXPECT_EQ(ch.TxTStr, "     NO    ") << k;
  EXPECT_EQ((std::vector<int>{ch.RxTKind, ch.RxTNo, ch.RxTRvs, ch.TxTKind, ch.TxTNo, ch.TxTRvs}),
            std::vector<int>(6, 0))
      << k;
  // Compared as one vector, so a failure prints the whole group of flags. ScanFDs is the one that
  // is 1 in an empty channel.
  EXPECT_EQ((std::vector<int>{ch.ScanFDs, ch.TxInhibit, ch.RxInhibit, ch.PenaltyTimer, ch.BCL, ch.BCLO,
                              ch.RefFreq}),
            (std::vector<int>{1, 0, 0, 0, 0, 0, ref_freq}))
      << k;
}

data_buffer BusyChannel(const std::string& rx, const std::string& tx) {
  data_buffer ch;
  ch.RxFStr = rx;
  ch.TxFStr = tx;
  ch.RxTKind = 1;
  ch.RxTNo = 9;
  ch.RxTStr = "CTCSS  88.5";
  ch.TxTKind = 2;
  ch.TxTRvs = 1;
  ch.TxTNo = 7;
  ch.TxTStr = "DCS    -023";
  ch.TxInhibit = ch.RxInhibit = ch.PenaltyTimer = ch.BCL = ch.BCLO = 1;
  // 0 here because an empty channel has 1; the flags above are 1 because an empty channel has 0.
  ch.ScanFDs = 0;
  ch.RefFreq = 1;
  return ch;
}

class NewSetTest : public ProgramTest {};

TEST_F(NewSetTest, DefaultOptionsTextsAndChannels) {
  // Each option gets a value other than its default, so the comparison after the call can't pass
  // on values that were there before.
  data.PSavEd = 0;
  data.BeepEd = 1;
  data.PSavTim = 2;
  data.TOTTime = 5;
  data.PriSTime = 4;
  data.ScanEd = 1;
  data.ScanWTime = 2;
  data.ScanDTime = 1;
  data.PScanEd = 1;
  data.SerNo = "123456";
  data.PriChStr = data.HomeChStr = data.LastChStr = "42";
  // Not part of a new set.
  data.HomeChEd = 1;
  data.MODEL = 2;
  data.EEpSize = 0;
  data.ComPort = 2;
  for (auto& ch : data.ChBuf) ch = BusyChannel("450.0000", "460.0000");

  MakeDefaultSet(GetCurDirText());

  EXPECT_EQ((std::vector<int>{data.PSavEd, data.BeepEd, data.PSavTim, data.TOTTime, data.PriSTime, data.ScanEd,
                              data.ScanWTime, data.ScanDTime, data.PScanEd}),
            (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 3, 0}));
  EXPECT_EQ(data.PriChStr, "01");
  EXPECT_EQ(data.HomeChStr, "01");
  EXPECT_EQ(data.LastChStr, "00");
  EXPECT_EQ(data.SerNo, "000000");
  EXPECT_EQ(data.HomeChEd, 1);
  EXPECT_EQ(data.MODEL, 2);
  EXPECT_EQ(data.EEpSize, 0);
  EXPECT_EQ(data.ComPort, 2);
  // Channels are records 0 to 98; the loop stops before record 99.
  for (int k = 0; k < 99; ++k) ExpectEmptyChannel(data.ChBuf[k], 0, k);
  EXPECT_EQ(data.ChBuf[99].RxFStr, "450.0000");  // the spare record is left alone
  EXPECT_EQ(data.ChBuf[99].BCL, 1);
}

TEST_F(NewSetTest, FileNameInTheCurrentDirectory) {
  struct Case {
    int drive;
    std::vector<std::string> cwd;
    std::string name;
  };
  std::string deep(70, 'D');  // longer than the DOS text ever was: kept whole
  // Drives count from 0 for A, so 2 gives C: and 3 gives D:. An empty directory list means the
  // root, where a single backslash stands before the file name.
  for (const auto& c : std::vector<Case>{{2, {}, "C:\\UNTITLED.RPD"},
                                         {2, {"WORK"}, "C:\\WORK\\UNTITLED.RPD"},
                                         {3, {"RADIO", "KB"}, "D:\\RADIO\\KB\\UNTITLED.RPD"},
                                         {2, {deep, deep}, "C:\\" + deep + "\\" + deep + "\\UNTITLED.RPD"}}) {
    drives.built = true;
    // A literal assigned here trips GCC 12's -Wrestrict at -O3.
    drives.root[static_cast<std::size_t>(c.drive)] = std::string("/");
    drives.cwd[static_cast<std::size_t>(c.drive)] = c.cwd;
    drives.current = c.drive;
    MakeDefaultSet(GetCurDirText());
    EXPECT_EQ(data.CurFName, c.name);
  }
}

TEST_F(NewSetTest, PostReadCheckEmptiesChannelsWhoseReceiveTextIsInvalid) {
  struct Case {
    char model;
    std::string rx, tx;
    bool reset;
  };
  // The same text can pass or fail by model: 150.0000 is kept under 1 and emptied under 2. The
  // blank pattern "___.____" counts as valid, but an empty string does not.
  const std::vector<Case> cases{
      {1, "100.0000", "150.0000", true},   // a memory never programmed
      {1, "1__.___0", "150.0000", true},   // an empty receive side read from an image
      {1, "148.0?25", "___.____", true},
      {1, "", "150.0000", true},
      {1, "150.0000", "100.0000", false},  // the transmit text is not judged
      {1, "___.____", "151.0000", false},
      {2, "150.0000", "___.____", true},   // a VHF frequency in a UHF set
      {2, "455.5000", "___.____", false},
  };
  for (const auto& c : cases) {
    // Set before the check runs, as it decides which band the receive text is judged by.
    data.MODEL = c.model;
    data.ChBuf[10] = BusyChannel(c.rx, c.tx);
    ResetInvalidChannels();
    if (c.reset) {
      ExpectEmptyChannel(data.ChBuf[10], 1, 10);
    } else {
      // A valid channel must come through whole, tone text and flags included, even where its
      // transmit text is out of band.
      EXPECT_EQ(data.ChBuf[10].RxFStr, c.rx);
      EXPECT_EQ(data.ChBuf[10].TxFStr, c.tx);
      EXPECT_EQ(data.ChBuf[10].TxTStr, "DCS    -023");
      EXPECT_EQ(data.ChBuf[10].BCL, 1);
    }
  }
}

TEST_F(NewSetTest, PostReadCheckStaysWithinTheChannels) {
  data.MODEL = 1;
  data.ChBuf[98] = BusyChannel("100.0000", "");
  // The same invalid text as in record 98, so only its position can keep it from being emptied.
  data.ChBuf[99] = BusyChannel("100.0000", "");
  data.PriChStr = "07";
  ResetInvalidChannels();
  ExpectEmptyChannel(data.ChBuf[98], 1, 98);
  EXPECT_EQ(data.ChBuf[99].RxFStr, "100.0000");
  // The check touches channels, not options: the default would have been "01".
  EXPECT_EQ(data.PriChStr, "07");
}

}  // namespace
}  // namespace kb
