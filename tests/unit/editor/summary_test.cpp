// The channel summary of the sUm menu: its window and lines, the bar and the
// scrolling at the first and last visible line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/summary.h"
#include "menu_fixture.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using test::Attr;
using test::ScreenText;

class SummaryTest : public test::MenuTest {
 protected:
  static std::string NumberOn(int y) { return ScreenText(9, 14, y); }
  static std::string Number(int ch) {
    char text[16];
    std::snprintf(text, sizeof text, "%4d  ", ch);
    return text;
  }
  // The bar stands on row y alone, over columns 9 to 73.
  void ExpectBarOn(int y) {
    for (int row = 4; row <= 13; ++row) {
      uchar want = row == y ? BarAttr() : MenuAttr();
      ASSERT_EQ(CellAttr(9, row), want) << row;
      ASSERT_EQ(CellAttr(73, row), want) << row;
    }
    EXPECT_EQ(CellAttr(8, y), MenuAttr());  // the frame
    EXPECT_EQ(CellAttr(74, y), MenuAttr());
  }
  void Press(int key, int times) {
    for (int i = 0; i < times; ++i) EditKey(key);
  }
};

TEST_F(SummaryTest, OpensOnChannelOneWithTenLines) {
  for (char variant : {char(1), '2'}) {
    StartIn(variant);
    EditKey(key::F6);
    // The window below the sUm title: columns 7 to 75, rows 2 to 14.
    EXPECT_EQ(CellChar(8, 2), 0xDA);
    EXPECT_EQ(CellChar(74, 2), 0xBF);
    EXPECT_EQ(CellChar(8, 14), 0xC0);
    EXPECT_EQ(CellChar(74, 14), 0xD9);
    EXPECT_EQ(CellAttr(76, 3), Attr(7, 0));
    EXPECT_EQ(ScreenText(9, 73, 3),
              "  Chan   Spac      BCL      BCLO       Scan       PNT    TxInhi  ");
    for (int k = 0; k < 10; ++k) EXPECT_EQ(NumberOn(4 + k), Number(k + 1));
    ExpectBarOn(4);
    EXPECT_EQ(data.UCur, 4);
    EXPECT_EQ(data.SChEnd, 0);
    EXPECT_EQ(windows.WCnT, 1);
    EXPECT_EQ(ScreenText(13, 28, 25), " Channel Summary");
  }
}

TEST_F(SummaryTest, ChannelLines) {
  struct Case {
    int bcl, bclo, scan, pnt, txinh, ref;
    const char* line;  // columns 9 to 73
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 0, "   1    25.0KHz    OFF      OFF        ON         OFF     ON     "},
      {1, 1, 0, 1, 1, 1, "   1    12.5KHz    ON       ON         OFF        ON      OFF    "},
  };
  for (const Case& c : cases) {
    data_buffer& ch = data.ChBuf[0];
    ch.BCL = c.bcl;
    ch.BCLO = c.bclo;
    ch.ScanFDs = c.scan;
    ch.PenaltyTimer = c.pnt;
    ch.TxInhibit = c.txinh;
    ch.RefFreq = c.ref;
    EditKey(key::F6);
    EXPECT_EQ(ScreenText(9, 73, 4), c.line);
    for (int x = 9; x <= 73; ++x) ASSERT_EQ(CellAttr(x, 5), MenuAttr()) << x;
    EditKey(key::Esc);
  }
}

TEST_F(SummaryTest, PagingAndItsEnds) {
  for (int k = 0; k < 99; ++k) data.ChBuf[k].BCL = k % 2;
  EditKey(key::F6);
  EditKey(key::Up);  // nothing above channel 1
  EXPECT_EQ(data.SChEnd, 0);
  ExpectBarOn(4);
  Press(key::Down, 9);
  EXPECT_EQ(data.UCur, 13);
  EXPECT_EQ(data.SChEnd, 9);
  ExpectBarOn(13);
  EditKey(key::Down);  // the tenth Down scrolls
  EXPECT_EQ(data.UCur, 13);
  EXPECT_EQ(data.SChEnd, 10);
  EXPECT_EQ(NumberOn(13), Number(11));
  EXPECT_EQ(NumberOn(4), Number(2));
  EXPECT_EQ(ScreenText(28, 30, 13), "OFF");  // record 10 has no BCL
  EXPECT_EQ(ScreenText(28, 30, 12), "ON ");
  ExpectBarOn(13);
  Press(key::Up, 9);
  EXPECT_EQ(data.UCur, 4);
  EXPECT_EQ(data.SChEnd, 1);
  EditKey(key::Up);  // scrolls back
  EXPECT_EQ(data.UCur, 4);
  EXPECT_EQ(data.SChEnd, 0);
  EXPECT_EQ(NumberOn(4), Number(1));
  EXPECT_EQ(NumberOn(13), Number(10));
  ExpectBarOn(4);
  // Down to channel 99, where Down does nothing.
  Press(key::Down, 98);
  EXPECT_EQ(data.SChEnd, 98);
  EXPECT_EQ(NumberOn(13), Number(99));
  EXPECT_EQ(NumberOn(4), Number(90));
  auto at_the_end = platform::Video().cells;
  EditKey(key::Down);
  EXPECT_EQ(platform::Video().cells, at_the_end);
  EXPECT_EQ(data.SChEnd, 98);
  // Home and End do nothing here.
  EditKey(key::Home);
  EditKey(key::End);
  EXPECT_EQ(platform::Video().cells, at_the_end);
  // The frame and headings are never scrolled.
  EXPECT_EQ(CellChar(8, 13), 0xB3);
  EXPECT_EQ(CellChar(74, 4), 0xB3);
  EXPECT_EQ(ScreenText(10, 15, 3), " Chan ");
}

TEST_F(SummaryTest, EveryOpeningStartsAtChannelOne) {
  Loop({key::F6, key::Down, key::Down, key::Esc, key::AltU});
  EXPECT_EQ(data.UCur, 4);
  EXPECT_EQ(data.SChEnd, 0);
  ExpectBarOn(4);
  // Also when reached with Left and Right.
  Loop({key::Down, key::Right, key::Left});
  EXPECT_EQ(data.UCur, 4);
  EXPECT_EQ(data.SChEnd, 0);
}

TEST_F(SummaryTest, NothingInItChangesTheSet) {
  ProgramData set = data;
  Loop({key::F6, key::Enter, key::Space, key::PgUp, key::PgDn, Letter('u'), key::Esc});
  EXPECT_EQ(data.ChBuf, set.ChBuf);
  EXPECT_EQ(windows.WCnT, 0);
}

}  // namespace
}  // namespace kb
