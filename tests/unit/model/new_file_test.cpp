/*
 * Drives NewFile() and DisplayFileName() on the emulated screen and checks the cells they draw
 * together with the shared data record. The tests that start from an existing set build it with
 * kNewSetOfBand, change some fields, and call NewFile() again with kNewSetAskBand or data.MaxChNo.
 * Keys for the band window are queued before that second call, because NewFile() returns only when
 * the choice has been made.
 */
#include <gtest/gtest.h>

#include "files/drives.h"
#include "editor/edit_screen.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "support/fixture.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using test::ProgramTest;
using test::ScreenText;

using test::Attr;

class NewFileTest : public ProgramTest {
 protected:
  // The mode is stored before SetColor() runs, as the expected attributes depend on it: the frame
  // is Attr(15, 1) for 1 and '1', but Attr(0, 2) for '2'.
  void Variant(char v) {
    ui.VIDEOMODE = v;
    SetColor();
  }
};

TEST_F(NewFileTest, FileNameCentredOnTheFrameLine) {
  Variant(1);
  DisplayFileName("C:\\RADIO\\A1.RPD");
  // The line spans columns 3 to 77, 75 cells. The 15-character name with its brackets takes 19,
  // which leaves 28 on each side, so the text runs from 31 to 49.
  EXPECT_EQ(ScreenText(31, 49, 2), "[ C:\\RADIO\\A1.RPD ]");
  EXPECT_EQ(CellAttr(31, 2), Attr(15, 1));
  EXPECT_EQ(CellChar(30, 2), 0xCD);
  EXPECT_EQ(CellChar(3, 2), 0xCD);
  EXPECT_EQ(CellChar(77, 2), 0xCD);
  EXPECT_EQ(CellAttr(3, 2), Attr(15, 1));
  EXPECT_EQ(CellChar(78, 2), 0);  // outside the line: untouched

  Variant('2');
  DisplayFileName("C:\\A.RPD");
  EXPECT_EQ(CellAttr(3, 2), Attr(0, 2));
  EXPECT_EQ(CellAttr(36, 2), Attr(15, 1));
}

TEST_F(NewFileTest, LongNamesAreShortenedOnTheScreenOnly) {
  Variant(1);
  // 102 characters, more than the 75 cells of the line, so the front gives way to dots and the
  // file's own name stays readable.
  std::string name = "C:\\" + std::string(90, 'D') + "\\LAST.RPD";
  data.CurFName = name;
  DisplayFileName(data.CurFName);
  std::string line = ScreenText(3, 77, 2);
  EXPECT_EQ(line.substr(0, 5), "[ ...");
  EXPECT_EQ(line.substr(line.size() - 11), "\\LAST.RPD ]");
  EXPECT_EQ(data.CurFName, name);
  EXPECT_EQ(CellChar(2, 2), 0);
  EXPECT_EQ(CellChar(78, 2), 0);
}

TEST_F(NewFileTest, EditingScreenInEachVariant) {
  struct Case {
    char variant;
    uchar frame;
  };
  for (auto c : {Case{1, Attr(15, 1)}, Case{'1', Attr(15, 1)}, Case{'2', Attr(0, 2)}, Case{'3', Attr(15, 7)}}) {
    hl = test::ResetAll();
    Variant(c.variant);
    NewFile(kNewSetOfBand, GetCurDirText());
    EXPECT_EQ(CellAttr(1, 2), c.frame) << int(c.variant);
    // The double-line corners of code page 437: the frame reaches from (1, 2) to (80, 24).
    EXPECT_EQ(CellChar(1, 2), 0xC9);
    EXPECT_EQ(CellChar(80, 24), 0xBC);
    EXPECT_EQ(CellAttr(2, 7), c.frame);
    EXPECT_EQ(ScreenText(20, 30, 4), "  Rx Freq  ");
    EXPECT_EQ(ScreenText(65, 75, 4), "  Tx Tone  ");
    EXPECT_EQ(CellAttr(20, 4), Attr(ui.dgray, ui.green));
    EXPECT_EQ(ScreenText(4, 12, 6), "  Ch  1  ");
    // Channels stand two rows apart, so the ninth is on row 6 + 8 * 2 = 22, and row 24 is already
    // the frame's bottom line.
    EXPECT_EQ(ScreenText(4, 12, 22), "  Ch  9  ");
    EXPECT_EQ(ScreenText(4, 12, 24).substr(0, 1), "\xCD");
    EXPECT_EQ(ScreenText(3, 11, 25), " Prompt  ");
    EXPECT_EQ(ytCurX(), 20);
    EXPECT_EQ(ytCurY(), 6);
    EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR);
    EXPECT_EQ(data.JFlag, 1u);
  }
}

TEST_F(NewFileTest, EscInTheBandWindowKeepsEverything) {
  Variant(1);
  NewFile(kNewSetOfBand, GetCurDirText());
  data.ChBuf[3].RxFStr = "150.0000";
  data.WorkCh = 3;
  data.JobY = 12;
  data.InFlag = 2;
  data.JFlag = 2;
  data.ScanDTime = 1;
  auto before = platform::Video().cells;
  Keys({key::Down, key::Esc});
  NewFile(kNewSetAskBand, GetCurDirText());
  EXPECT_EQ(platform::Video().cells, before);
  EXPECT_EQ(data.ChBuf[3].RxFStr, "150.0000");
  EXPECT_EQ(data.WorkCh, 3);
  EXPECT_EQ(data.JobY, 12);
  EXPECT_EQ(data.InFlag, 2u);
  EXPECT_EQ(data.ScanDTime, 1);
  EXPECT_EQ(data.MODEL, 1);
  // Of the fields set above, this alone changes: it goes from 2 back to 1 even when the window is
  // cancelled.
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_EQ(windows.WCnT, 0);
}

TEST_F(NewFileTest, EnterOnUhfGivesAFreshUhfSet) {
  Variant(1);
  NewFile(kNewSetOfBand, GetCurDirText());
  data.ChBuf[0].RxFStr = "150.0000";
  data.PSavEd = 0;
  data.BeepEd = 1;
  data.WorkCh = 5;
  Keys({key::Down, key::Enter});
  NewFile(kNewSetAskBand, GetCurDirText());
  EXPECT_EQ(data.MODEL, 2);
  EXPECT_EQ(ScreenText(74, 79, 1), "KB300U");
  EXPECT_EQ(CellAttr(74, 1), Attr(1, 7));
  EXPECT_EQ(data.ChBuf[0].RxFStr, "___.____");
  EXPECT_EQ(data.ChBuf[98].RefFreq, 0);
  EXPECT_EQ(data.PSavEd, 1);
  EXPECT_EQ(data.BeepEd, 0);
  EXPECT_EQ(data.ScanDTime, 3);
  EXPECT_EQ(data.WorkCh, 0);
  // Only the last 12 characters are compared, so the directory the tests run in does not matter.
  EXPECT_EQ(data.CurFName.substr(data.CurFName.size() - 12), "UNTITLED.RPD");
}

TEST_F(NewFileTest, PostReadCheckEmptiesInvalidChannelsOnly) {
  Variant(1);
  NewFile(kNewSetOfBand, GetCurDirText());
  data.ChBuf[0].RxFStr = "100.0000";  // a memory never programmed, in a VHF set
  data.ChBuf[0].BCL = 1;
  data.ChBuf[1].RxFStr = "150.0000";
  data.ChBuf[1].BCL = 1;
  data.ChBuf[2].TxFStr = "151.0000";  // empty receive side keeps its transmit text
  data.WorkCh = 7;
  NewFile(data.MaxChNo, GetCurDirText());
  EXPECT_EQ(data.ChBuf[0].RxFStr, "___.____");
  // 1 marks a channel emptied by the check after reading; a new set leaves 0 here.
  EXPECT_EQ(data.ChBuf[0].RefFreq, 1);
  EXPECT_EQ(data.ChBuf[0].BCL, 0);
  EXPECT_EQ(data.ChBuf[0].ScanFDs, 1);
  EXPECT_EQ(data.ChBuf[1].RxFStr, "150.0000");
  EXPECT_EQ(data.ChBuf[1].BCL, 1);
  EXPECT_EQ(data.ChBuf[2].TxFStr, "151.0000");
  EXPECT_EQ(data.WorkCh, 0);
  EXPECT_EQ(ScreenText(20, 27, 8), "150.0000");
}

}  // namespace
}  // namespace kb
