/*
 * Exercises the stack of overlapping text windows and the drawing of frames, shadows, separators,
 * buttons and the bottom line. Opening a window saves the cells beneath it and returns the new
 * depth; closing takes no argument and puts back the cells of the last one opened, so nested
 * windows unwind in reverse order. The tests compare snapshots of the whole screen or read single
 * cells, where a window's shadow shows as attribute 7.
 */
#include <gtest/gtest.h>

#include "support/fixture.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using test::ProgramTest;
using test::ScreenText;

class WindowTest : public ProgramTest {
 protected:
  // Gives neighbouring cells different contents, so a restore that is off by one cell, or a shadow
  // that alters a character, shows up.
  void Paint() {
    for (int y = 1; y <= 25; ++y) {
      for (int x = 1; x <= 80; ++x) ytOutChar(x, y, uchar(x % 16), uchar(y % 16), char(x + y));
    }
  }
};

TEST_F(WindowTest, ClosingRestoresEveryCellIncludingTheShadow) {
  Paint();
  auto before = platform::Video().cells;
  // The saved area must reach two columns and two rows past the window's corner (30,12), so that
  // closing also repairs what the shadow covered.
  EXPECT_EQ(ytOpenWindowXy(10, 5, 30, 12, 0, 7, 2), 1);
  ytOutString(1, 1, 15, 4, std::string(200, '#'));  // drawn inside and around it
  ytClearScreenXy(9, 4, 33, 15, 1, 2, '@');
  ytCloseWindow();
  // Cells (10,5)-(32,14) come back; what was drawn outside stays.
  for (int y = 5; y <= 14; ++y) {
    for (int x = 10; x <= 32; ++x) {
      int at = (y - 1) * 160 + (x - 1) * 2;
      ASSERT_EQ(platform::Video().cells[at], before[at]) << x << "," << y;
      ASSERT_EQ(platform::Video().cells[at + 1], before[at + 1]) << x << "," << y;
    }
  }
  EXPECT_EQ(CellChar(9, 5), '@');
  EXPECT_EQ(CellChar(33, 14), '@');
  EXPECT_EQ(windows.WCnT, 0);
}

TEST_F(WindowTest, NestedWindowsRestoreInnerThenOuter) {
  Paint();
  auto outside = platform::Video().cells;
  ytOpenWindowXy(5, 5, 40, 15, 0, 7, 2);
  auto outer = platform::Video().cells;
  EXPECT_EQ(ytOpenWindowXy(10, 8, 30, 12, 15, 4, 1), 2);
  ytCloseWindow();
  EXPECT_EQ(platform::Video().cells, outer);
  ytCloseWindow();
  EXPECT_EQ(platform::Video().cells, outside);
}

TEST_F(WindowTest, CloseOnAnEmptyStackDoesNothing) {
  Paint();
  auto before = platform::Video().cells;
  ytCloseWindow();
  EXPECT_EQ(platform::Video().cells, before);
  EXPECT_EQ(windows.WCnT, 0);
}

TEST_F(WindowTest, AFiftyFirstWindowIsRefused) {
  for (int i = 1; i <= kMaxWindows; ++i) ASSERT_EQ(ytOpenWindowXy(1, 1, 3, 3, 0, 7, 1), i);
  // Painting over the full stack makes a cell drawn by a refused open show in the comparison.
  Paint();
  auto before = platform::Video().cells;
  EXPECT_EQ(ytOpenWindowXy(1, 1, 3, 3, 0, 7, 1), 0);
  EXPECT_EQ(ytOpenPopWindowXy(1, 1, 3, 3, 0, 7), 0);
  EXPECT_EQ(platform::Video().cells, before);
  EXPECT_EQ(windows.WCnT, kMaxWindows);
}

TEST_F(WindowTest, FrameAndShadowCells) {
  Paint();
  ytOpenWindowXy(10, 5, 20, 8, 0, 7, 2);
  EXPECT_EQ(CellChar(10, 5), 0xC9);
  EXPECT_EQ(CellChar(11, 5), 0xCD);
  EXPECT_EQ(CellChar(20, 5), 0xBB);
  EXPECT_EQ(CellChar(10, 6), 0xBA);
  EXPECT_EQ(CellChar(15, 6), ' ');
  EXPECT_EQ(CellChar(10, 8), 0xC8);
  EXPECT_EQ(CellChar(20, 8), 0xBC);
  EXPECT_EQ(CellAttr(15, 6), 7 * 16);
  // Shadow: row 9 from column 12 to 20, columns 21-22 of rows 6 to 9.
  EXPECT_EQ(CellAttr(12, 9), 7);
  EXPECT_EQ(CellAttr(20, 9), 7);
  // The bottom shadow starts two columns in and the side shadow one row down, so (11,9) and (21,5)
  // keep their painted attributes, 155 and 85.
  EXPECT_NE(CellAttr(11, 9), 7);
  EXPECT_EQ(CellAttr(21, 6), 7);
  EXPECT_EQ(CellAttr(22, 9), 7);
  EXPECT_NE(CellAttr(21, 5), 7);
  EXPECT_EQ(CellChar(21, 6), char(21 + 6));  // characters stay
}

TEST_F(WindowTest, DegenerateFrames) {
  ytDrawBoxXy(10, 5, 11, 8, 0, 7, 1);  // no horizontal run, no interior
  EXPECT_EQ(ScreenText(10, 11, 5), "\xDA\xBF");
  EXPECT_EQ(ScreenText(10, 11, 6), "\xB3\xB3");
  ytDrawBoxXy(20, 5, 24, 6, 0, 7, 1);  // no vertical run
  EXPECT_EQ(ScreenText(20, 24, 5), "\xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(ScreenText(20, 24, 6), "\xC0\xC4\xC4\xC4\xD9");
  ytDrawBoxXy(30, 5, 31, 6, 0, 7, 3);  // corners only
  EXPECT_EQ(ScreenText(30, 31, 5), "\xD6\xB7");
  EXPECT_EQ(ScreenText(30, 31, 6), "\xD3\xBD");
}

TEST_F(WindowTest, SeparatorsMatchTheirFrames) {
  // Here style 2 gives single-line joints and 1 double-line ones, the reverse of the frames, where
  // ytOpenWindowXy draws double lines for 2.
  ytDrawInLine(5, 9, 3, 0, 7, 2);
  EXPECT_EQ(ScreenText(5, 9, 3), "\xC3\xC4\xC4\xC4\xB4");
  ytDrawInLine(5, 7, 4, 0, 7, 1);
  EXPECT_EQ(ScreenText(5, 7, 4), "\xCC\xCD\xB9");
}

TEST_F(WindowTest, PopWindowIsAPanelWithAnInsetFrame) {
  // The frame is inset sideways only: columns 11 and 24 for a panel from 10 to 25, but still on
  // its rows 2 and 6.
  ytOpenPopWindowXy(10, 2, 25, 6, 0, 7);
  EXPECT_EQ(CellChar(10, 2), ' ');
  EXPECT_EQ(CellChar(11, 2), 0xDA);
  EXPECT_EQ(CellChar(24, 6), 0xD9);
  EXPECT_EQ(CellChar(25, 4), ' ');
  EXPECT_EQ(CellAttr(25, 4), 7 * 16);
  EXPECT_EQ(CellAttr(13, 7), 7);   // shadow from x1 + 3
  EXPECT_NE(CellAttr(12, 7), 7);
  EXPECT_EQ(CellAttr(27, 3), 7);
}

TEST_F(WindowTest, ButtonBarWithItsShadow) {
  // The ten characters fill columns 22 to 31, and the 3 picks the third one, the C in column 24.
  // The shadow is made of half blocks, one column to the right and one row down.
  ytOutButtonBar(22, 8, 7, "  Cancel  ", 3);
  EXPECT_EQ(CellAttr(22, 8), BlacK + GreeN * 16);
  EXPECT_EQ(CellAttr(24, 8), YelloW + GreeN * 16);
  for (int x = 23; x <= 32; ++x) {
    EXPECT_EQ(CellChar(x, 9), 0xDF);
    EXPECT_EQ(CellAttr(x, 9), 7 * 16);
  }
  EXPECT_EQ(CellChar(32, 8), 0xDC);
  EXPECT_EQ(CellAttr(32, 8), 7 * 16);
}

TEST_F(WindowTest, ReferenceLineKeepsThePromptLabel) {
  ytOutString(1, 25, 0, 7, "  Prompt   ");
  // Columns 1 to 11 belong to the label, so the separator goes in 12 and the text starts at 13,
  // with the background carried on to column 80.
  ytOutReference(BlacK, GraY, " Help");
  EXPECT_EQ(ScreenText(1, 11, 25), "  Prompt   ");
  EXPECT_EQ(CellChar(12, 25), 0xB3);
  EXPECT_EQ(ScreenText(13, 18, 25), " Help ");
  EXPECT_EQ(CellAttr(80, 25), GraY * 16);
}

}  // namespace
}  // namespace kb
