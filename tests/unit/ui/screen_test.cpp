/*
 * Pins down the text-screen primitives by calling them and reading character and attribute bytes
 * back from the video cells. Columns and rows count from 1 on an 80 by 25 screen, and an attribute
 * is background * 16 + foreground. The scrolling and store/restore tests are sequences, where a
 * step works on the cells the previous one left.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/fixture.h"
#include "ui/screen.h"

namespace kb {
namespace {

using test::ProgramTest;
using test::ScreenText;

class ScreenTest : public ProgramTest {};

TEST_F(ScreenTest, CellsSitAtTheirByteOffsets) {
  ytOutChar(3, 2, 14, 1, 'A');
  auto& cells = platform::Video().cells;
  EXPECT_EQ(cells[(2 - 1) * 160 + (3 - 1) * 2], 'A');
  EXPECT_EQ(cells[(2 - 1) * 160 + (3 - 1) * 2 + 1], 1 * 16 + 14);
}

TEST_F(ScreenTest, AttributeIsNotMaskedForBrightBackgrounds) {
  // 12 * 16 + 15 is 207, which sets bit 7; cutting the background to three bits would give 79.
  ytOutChar(1, 1, 15, 12, 'x');
  EXPECT_EQ(CellAttr(1, 1), 12 * 16 + 15);
}

TEST_F(ScreenTest, LongTextContinuesOnTheNextRow) {
  ytOutString(79, 3, 0, 7, "abcd");
  EXPECT_EQ(ScreenText(79, 80, 3), "ab");
  EXPECT_EQ(ScreenText(1, 2, 4), "cd");
}

TEST_F(ScreenTest, WritesPastTheLastCellAreDropped) {
  ytOutString(79, 25, 0, 7, "abcdef");
  EXPECT_EQ(ScreenText(79, 80, 25), "ab");
  EXPECT_EQ(platform::Video().cur_x, 1);  // nothing else disturbed
}

// With 1, ytACOutString marks the first letter alone. ytASOutString takes its last argument as a
// count of leading red characters: 2 marks columns 10 and 11, and 0 marks none.
TEST_F(ScreenTest, HotLetterAndHotSpan) {
  ytACOutString(10, 5, BlacK, GraY, "File", 1);
  EXPECT_EQ(CellAttr(10, 5), ReD + GraY * 16);
  EXPECT_EQ(CellAttr(11, 5), BlacK + GraY * 16);

  ytASOutString(10, 6, BlacK, GraY, "F7 Up", 2);
  EXPECT_EQ(CellAttr(10, 6), ReD + GraY * 16);
  EXPECT_EQ(CellAttr(11, 6), ReD + GraY * 16);
  EXPECT_EQ(CellAttr(12, 6), BlacK + GraY * 16);

  ytASOutString(10, 7, BlacK, GraY, "ab", 0);
  EXPECT_EQ(CellAttr(10, 7), BlacK + GraY * 16);
}

TEST_F(ScreenTest, ReversedRectanglesChangeNothing) {
  auto before = platform::Video().cells;
  ytSetAttrib(10, 9, 3, 15, 4);
  ytClearScreenXy(10, 3, 9, 4, 15, 4, '#');
  ytClearScreenXy(10, 4, 12, 3, 15, 4, '#');
  ytOutString(5, 5, 1, 2, "");
  EXPECT_EQ(platform::Video().cells, before);
}

TEST_F(ScreenTest, StoreAndRestoreGiveBackTheExactCells) {
  for (int y = 1; y <= 25; ++y) ytOutString(1, y, y % 16, y % 8, std::string(80, char('a' + y)));
  // Columns 5 to 15 and rows 3 to 6, both ends included, at two bytes a cell: 11 * 4 * 2 = 88. The
  // copy starts with row 3, hence 'd' and attribute 51 in front.
  std::vector<uchar> buf(11 * 4 * 2);
  auto before = platform::Video().cells;
  ytStoreVideo(5, 3, 15, 6, buf.data());
  EXPECT_EQ(buf[0], 'a' + 3);
  EXPECT_EQ(buf[1], 3 + 3 * 16);
  ytClearScreenXy(1, 1, 80, 25, 15, 1, '*');
  ytRestoreVideo(5, 3, 15, 6, buf.data());
  for (int y = 3; y <= 6; ++y) {
    for (int x = 5; x <= 15; ++x) {
      int at = (y - 1) * 160 + (x - 1) * 2;
      ASSERT_EQ(platform::Video().cells[at], before[at]);
      ASSERT_EQ(platform::Video().cells[at + 1], before[at + 1]);
    }
  }
  EXPECT_EQ(CellChar(4, 3), '*');
}

TEST_F(ScreenTest, ScrollingMovesRowsAndBlanksWithTheBackground) {
  for (int y = 1; y <= 5; ++y) ytOutString(1, y, 15, 1, std::string(5, char('0' + y)));
  // Rows 3 to 5 move to 1 to 3, and the two vacated rows become spaces on background 4.
  ytScrollUp(1, 1, 5, 5, 2, 4);
  EXPECT_EQ(ScreenText(1, 5, 1), "33333");
  EXPECT_EQ(ScreenText(1, 5, 3), "55555");
  EXPECT_EQ(ScreenText(1, 5, 4), "     ");
  EXPECT_EQ(CellAttr(1, 5), 4 * 16);

  ytScrollDown(1, 1, 5, 5, 1, 2);
  EXPECT_EQ(ScreenText(1, 5, 1), "     ");
  EXPECT_EQ(CellAttr(3, 1), 2 * 16);
  EXPECT_EQ(ScreenText(1, 5, 2), "33333");

  // A count of 0 blanks the whole rectangle rather than leaving it as it is.
  ytScrollUp(1, 1, 5, 5, 0, 1);
  for (int y = 1; y <= 5; ++y) EXPECT_EQ(ScreenText(1, 5, y), "     ");
}

struct PaletteCase {
  char videomode;
  uchar blue, yellow, lblue, white;
};

TEST_F(ScreenTest, PaletteFollowsTheDisplayVariant) {
  // The number 1 and the digit '1' must give the same colours, and 0xFF gets them too; of these
  // cases only '3' changes the palette.
  for (auto c : {PaletteCase{1, 1, 14, 9, 15}, PaletteCase{'1', 1, 14, 9, 15},
                 PaletteCase{'2', 1, 14, 9, 15}, PaletteCase{'3', 7, 7, 15, 15},
                 PaletteCase{char(0xFF), 1, 14, 9, 15}}) {
    ui.VIDEOMODE = c.videomode;
    SetColor();
    EXPECT_EQ(ui.blue, c.blue) << int(c.videomode);
    EXPECT_EQ(ui.yellow, c.yellow) << int(c.videomode);
    EXPECT_EQ(ui.lblue, c.lblue) << int(c.videomode);
    EXPECT_EQ(ui.white, c.white) << int(c.videomode);
    EXPECT_EQ(ui.black, 0);
  }
}

TEST_F(ScreenTest, FortyColumnModesBecomeEightyColumns) {
  // Modes 0 and 1 read back as 2 and 3 after ytGetVideoAdd; 3 and 7 stay.
  for (auto [from, to] : {std::pair{1, 3}, {0, 2}, {3, 3}, {7, 7}}) {
    ytSetVideoMode(static_cast<uchar>(from));
    ytGetVideoAdd();
    EXPECT_EQ(ytGetVideoMode(), to);
  }
}

}  // namespace
}  // namespace kb
