/*
 * Sends keys to the channel grid and checks the position in `data`, the records in ChBuf and the
 * characters and colours on the screen against each other. Keys passed to Press, InputData or
 * EditKey act at once, while keys that a picker or a question will read must be queued beforehand.
 * The position consists of WorkCh (counted from 0), its screen row JobY (6 to 22 in steps of 2),
 * the column InFlag (1 to 4) and the cursor column JobX. Table-driven cases call Restart so that
 * they don't inherit a position; the others build on the keys before them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/edit_loop.h"
#include "editor/grid.h"
#include "editor_fixture.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using test::Attr;
using test::GridTest;
using test::ScreenText;

// A grid row from column 4 to 75 as the grid draws it.
std::string RowText(const std::string& ch, const std::string& rx, const std::string& rxt,
                    const std::string& tx, const std::string& txt) {
  // The pieces must fill the 72 columns from 4 to 75: the label runs from 4 to 19, the Rx
  // frequency from 20 with its MHz ending at 30, the Rx tone from 35 to 45, the Tx frequency from
  // 50 and the Tx tone from 65. That works only with a two-character channel number,
  // eight-character frequencies and eleven-character tone texts, hence the padded " 1" and "
  // NO    " in the callers.
  std::string gap(4, ' ');
  return "  Ch " + ch + "  " + std::string(7, ' ') + rx + "MHz" + gap + rxt + gap + tx + "MHz" +
         gap + txt;
}

// The four Enter presses of a channel: frequency, tone, frequency, tone,
// and on to the next channel. Keys for the picker are queued before the
// Enter that opens it.
TEST_F(GridTest, EnterCycleAcrossTheFourColumns) {
  // One Enter and the state expected after it. The steps continue from one another, so their order
  // matters. freq tells whether the cell arrived at is a frequency, which decides between the
  // HCURSOR shape and a hidden cursor.
  struct Step {
    const char* what;
    std::vector<int> picker_keys;
    unsigned inflag;
    int workch, joby, jobx;
    bool freq;
  };
  // In the picker one Tab before Enter gives the DCS tone and two Tabs give the CTCSS tone, which
  // is why the record ends with kinds 2 and 1. The last step leaves channel 1, so WorkCh becomes 1
  // and the row moves from 6 to 8.
  const Step steps[] = {
      {"Rx frequency confirmed", {}, 2, 0, 6, 35, false},
      {"Rx tone chosen", {key::Tab, key::Enter}, 3, 0, 6, 50, true},
      {"Tx frequency confirmed", {}, 4, 0, 6, 65, false},
      {"Tx tone chosen", {key::Tab, key::Tab, key::Enter}, 1, 1, 8, 20, true},
  };
  TypeInGrid("1501250");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (int k : s.picker_keys) hl.console->push(k);
    Press({key::Enter});
    // An empty queue shows that the picker opened and read its keys; a leftover key would
    // otherwise be taken by the next step.
    EXPECT_TRUE(hl.console->keys.empty());
    EXPECT_EQ(data.InFlag, s.inflag);
    EXPECT_EQ(data.WorkCh, s.workch);
    EXPECT_EQ(data.JobY, s.joby);
    EXPECT_EQ(data.JobX, s.jobx);
    EXPECT_EQ(CursorX(), s.jobx);
    EXPECT_EQ(Shape(), s.freq ? ui.HCURSOR : ui.OFF);
    EXPECT_EQ(windows.WCnT, 0);
  }
  const data_buffer& ch = data.ChBuf[0];
  EXPECT_EQ(ch.RxFStr, "150.1250");
  EXPECT_EQ(ch.RxInhibit, 1);
  EXPECT_EQ(ch.RxTKind, 2);
  EXPECT_EQ(ch.RxTNo, 1);
  EXPECT_EQ(ch.RxTStr, "DCS    +023");
  // No digits were typed in the Tx field: the Enter there stored the receive frequency.
  EXPECT_EQ(ch.TxFStr, "150.1250");
  EXPECT_EQ(ch.TxInhibit, 1);
  EXPECT_EQ(ch.TxTKind, 1);
  EXPECT_EQ(ch.TxTNo, 1);
  EXPECT_EQ(ch.TxTStr, "CTCSS  67.0");
  // Channel 1 drawn from the record in normal colours, channel 2 current.
  EXPECT_EQ(ScreenText(4, 75, 6),
            RowText(" 1", "150.1250", "DCS    +023", "150.1250", "CTCSS  67.0"));
  EXPECT_EQ(CellAttr(20, 6), Attr(ui.dgray, ui.green));
  EXPECT_EQ(CellAttr(65, 6), Attr(ui.dgray, ui.green));
  EXPECT_EQ(CellAttr(10, 6), Attr(ui.dgray, ui.green));
  EXPECT_EQ(CellAttr(10, 8), Attr(ui.yellow, ui.green));
  EXPECT_EQ(CellAttr(20, 8), Attr(ui.white, ui.gray));
  // Row 4 holds the column headings. The Rx frequency heading is marked again and the Tx tone
  // heading, current one step earlier, is back to normal.
  EXPECT_EQ(CellAttr(22, 4), Attr(ui.yellow, ui.green));
  EXPECT_EQ(CellAttr(67, 4), Attr(ui.dgray, ui.green));
}

TEST_F(GridTest, EscInThePickerStaysInTheToneCell) {
  Program(0, "150.1250", "150.1250");
  Redraw();
  Press({key::Tab});
  // These keys change the choice inside the picker before leaving it, so the checks below would
  // catch a selection that leaked into the record or the cell.
  Keys({key::Tab, key::Space, key::Esc});
  Press({key::Enter});
  EXPECT_EQ(data.InFlag, 2u);
  EXPECT_EQ(data.ChBuf[0].RxTStr, "     NO    ");
  EXPECT_EQ(data.ChBuf[0].RxTKind, 0);
  EXPECT_EQ(ScreenText(35, 45, 6), "     NO    ");
  EXPECT_EQ(CellAttr(35, 6), Attr(ui.white, ui.gray));
  // Two Tabs go from the Rx tone to the Tx tone. Enter would normally go on to the next channel
  // from here, so WorkCh staying 0 shows that Esc cancels that move too.
  Press({key::Tab, key::Tab});
  Keys({key::Esc});
  Press({key::Enter});
  EXPECT_EQ(data.InFlag, 4u);
  EXPECT_EQ(data.WorkCh, 0);
}

TEST_F(GridTest, EnterOnTheLastTransmitToneStaysOnChannel99) {
  // Ctrl+PgDn goes to channel 99, and Shift+Tab from the first column wraps to the fourth.
  Press({key::CtrlPgDn, key::ShiftTab});
  ASSERT_EQ(data.WorkCh, 98);
  ASSERT_EQ(data.InFlag, 4u);
  // No picker keys are queued, so this Enter must get by without asking for one; the channel has
  // no frequency programmed. With no channel 100 to go to, the column still wraps to 1 while the
  // row stays at 22.
  Press({key::Enter});
  EXPECT_EQ(data.WorkCh, 98);
  EXPECT_EQ(data.JobY, 22);
  EXPECT_EQ(data.InFlag, 1u);
  EXPECT_EQ(data.JobX, 20);
  EXPECT_EQ(Shape(), ui.HCURSOR);
  EXPECT_EQ(LabelOn(22), 99);
}

TEST_F(GridTest, TabAndShiftTabWrapOnTheSameChannel) {
  struct Case {
    std::vector<int> keys;
    unsigned inflag;
    int jobx;
  };
  // Counting from column 1, three Tabs pass 2 and 3 and stop at 4, and a fourth returns to 1.
  // Ctrl+Right and Ctrl+Left are expected to step like Tab and Shift+Tab.
  const Case cases[] = {
      {{key::Tab}, 2, 35},
      {{key::CtrlRight, key::CtrlRight}, 3, 50},
      {{key::Tab, key::Tab, key::Tab}, 4, 65},
      {{key::Tab, key::Tab, key::Tab, key::Tab}, 1, 20},
      {{key::ShiftTab}, 4, 65},
      {{key::CtrlLeft, key::CtrlLeft}, 3, 50},
      {{key::ShiftTab, key::Tab}, 1, 20},
  };
  for (const Case& c : cases) {
    Restart(1, 1);
    // Starting on channel 2 leaves a neighbour on both sides, so a wrap that wrongly changed the
    // channel would show in either direction.
    Press({key::Down});
    for (int k : c.keys) InputData(k);
    EXPECT_EQ(data.InFlag, c.inflag);
    EXPECT_EQ(data.JobX, c.jobx);
    EXPECT_EQ(CursorX(), c.jobx);
    EXPECT_EQ(CursorY(), 8);
    EXPECT_EQ(data.WorkCh, 1);
  }
}

// What a column change does to the marks: the old cell back to the record
// in normal colours (an unconfirmed edit disappears), the new one marked.
TEST_F(GridTest, ColumnChangeMovesTheMarks) {
  // Two digits without Enter: they are in the edit buffer and on the screen but not in the record.
  TypeInGrid("16");
  Press({key::Tab});
  EXPECT_EQ(ScreenText(20, 30, 6), "___.____MHz");
  for (int x = 20; x <= 30; ++x) EXPECT_EQ(CellAttr(x, 6), Attr(ui.dgray, ui.green)) << x;
  for (int x = 22; x <= 28; ++x) EXPECT_EQ(CellAttr(x, 4), Attr(ui.dgray, ui.green)) << x;
  for (int x = 37; x <= 43; ++x) EXPECT_EQ(CellAttr(x, 4), Attr(ui.yellow, ui.green)) << x;
  // Columns 36 and 44 lie just outside the heading's mark, which covers 37 to 43.
  EXPECT_EQ(CellAttr(36, 4), Attr(ui.dgray, ui.green));
  EXPECT_EQ(CellAttr(44, 4), Attr(ui.dgray, ui.green));
  for (int x = 35; x <= 45; ++x) EXPECT_EQ(CellAttr(x, 6), Attr(ui.white, ui.gray)) << x;
  EXPECT_EQ(Shape(), ui.OFF);
  // Coming back reloads the buffer from the empty record, so the typed digits don't reappear and
  // the digit count is 0.
  Press({key::ShiftTab});
  EXPECT_EQ(data.RxFBuf, "___.____");
  EXPECT_EQ(data.InFLen, 0);
  Press({key::Tab, key::Tab});
  // In a current frequency cell the eight characters are white on gray, while the unit beside them
  // keeps the green background and turns yellow.
  for (int x = 58; x <= 60; ++x) EXPECT_EQ(CellAttr(x, 6), Attr(ui.yellow, ui.green)) << x;
  for (int x = 50; x <= 57; ++x) EXPECT_EQ(CellAttr(x, 6), Attr(ui.white, ui.gray)) << x;
}

TEST_F(GridTest, ChannelMarkCoversChAndTheDigits) {
  struct Case {
    int ch;
    int from;  // first marked digit column
  };
  // A one-digit number is right-aligned in columns 9 and 10, so its mark starts at 10; from
  // channel 10 on it starts at 9. The blank in column 8 stays unmarked in both cases.
  for (Case c : {Case{1, 10}, Case{9, 10}, Case{10, 9}, Case{99, 9}}) {
    Restart(1, 1);
    if (c.ch == 99) {
      Press({key::CtrlPgDn});
    } else {
      for (int i = 1; i < c.ch; ++i) Press({key::Down});
    }
    // The row is read back because it isn't fixed by the channel number: nine Downs to channel 10
    // scroll the page and leave it on row 22.
    int y = data.JobY;
    EXPECT_EQ(LabelOn(y), c.ch);
    EXPECT_EQ(ScreenText(4, 12, y).substr(0, 4), "  Ch");
    for (int x = 4; x <= 12; ++x) {
      bool marked = x == 6 || x == 7 || (x >= c.from && x <= 10);
      EXPECT_EQ(CellAttr(x, y), marked ? Attr(ui.yellow, ui.green) : Attr(ui.dgray, ui.green))
          << "channel " << c.ch << " column " << x;
    }
  }
}

TEST_F(GridTest, MovingDropsAnUnconfirmedEdit) {
  // The two channels get different receive frequencies, so the buffer shows whose record was
  // loaded: channel 2 gives seven digits, channel 1 none.
  Program(1, "151.0000", "___.____");
  Redraw();
  TypeInGrid("16");
  Press({key::Down});
  EXPECT_EQ(data.RxFBuf, "151.0000");
  EXPECT_EQ(data.InFLen, 7);
  EXPECT_EQ(data.JobX, 20);
  EXPECT_EQ(ScreenText(20, 27, 6), "___.____");
  Press({key::Up});
  EXPECT_EQ(data.RxFBuf, "___.____");
  EXPECT_EQ(data.InFLen, 0);
  EXPECT_EQ(data.ChBuf[0].RxFStr, "___.____");
}

// Channel moves from a starting position: the new current channel, its row
// and the first channel shown on the page.
TEST_F(GridTest, PagingAndChannelMoves) {
  // The three numbers are tied together: ch equals top + (row - 6) / 2. For channel 99 on row 22
  // that is 91 + 8.
  struct Case {
    const char* what;
    std::vector<int> keys;
    int ch;   // current channel number
    int row;  // its screen row
    int top;  // channel shown on row 6
  };
  auto Downs = [](int n) { return std::vector<int>(n, key::Down); };
  auto Cat = [](std::vector<int> a, std::vector<int> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // A page shows nine channels. PgDn advances the top by nine (1 to 10) but PgUp goes back seven
  // (10 to 3), and both are clamped: 3 less 7 stops at 1, and the top never passes 91, the last
  // one that still fills nine rows. Nine PgDn give 1 + 81 = 82 and the tenth gives 91. Both page
  // keys make the top row current.
  const Case cases[] = {
      {"PgDn from the first page", {key::PgDn}, 10, 6, 10},
      {"then PgUp goes back seven", {key::PgDn, key::PgUp}, 3, 6, 3},
      {"PgUp near the start stops at channel 1", {key::PgDn, key::PgUp, key::PgUp}, 1, 6, 1},
      {"PgUp on channel 1 does nothing", {key::PgUp}, 1, 6, 1},
      {"PgUp from a lower row of the first page", Cat(Downs(3), {key::PgUp}), 1, 6, 1},
      {"PgDn from a lower row pages from the page top", Cat(Downs(4), {key::PgDn}), 10, 6, 10},
      {"PgDn to the last page", std::vector<int>(10, key::PgDn), 91, 6, 91},
      {"PgDn on the last page keeps it", Cat({key::CtrlPgDn}, {key::PgDn}), 91, 6, 91},
      {"nine PgDn reach channel 82", std::vector<int>(9, key::PgDn), 82, 6, 82},
      {"PgDn past the last page is held at 91", std::vector<int>(11, key::PgDn), 91, 6, 91},
      {"Ctrl+PgDn", {key::CtrlPgDn}, 99, 22, 91},
      {"Ctrl+PgDn on channel 99 does nothing", {key::CtrlPgDn, key::CtrlPgDn}, 99, 22, 91},
      {"Ctrl+PgUp", {key::PgDn, key::Down, key::CtrlPgUp}, 1, 6, 1},
      {"Ctrl+End from the third row", Cat(Downs(2), {key::CtrlEnd}), 9, 22, 1},
      {"Ctrl+End on the last row does nothing", Cat(Downs(8), {key::CtrlEnd}), 9, 22, 1},
      {"Ctrl+Home", {key::PgDn, key::CtrlEnd, key::CtrlHome}, 10, 6, 10},
      {"Up on channel 1 does nothing", {key::Up}, 1, 6, 1},
      {"Down on channel 99 does nothing", {key::CtrlPgDn, key::Down}, 99, 22, 91},
      {"Down without scrolling", Downs(3), 4, 12, 1},
      {"Down on row 22 scrolls", Downs(9), 10, 22, 2},
      {"Up on row 6 scrolls", {key::PgDn, key::Up}, 9, 6, 9},
      {"Up without scrolling", Cat(Downs(9), {key::Up}), 9, 20, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart(1, 1);
    for (int k : c.keys) InputData(k);
    EXPECT_EQ(data.WorkCh + 1, c.ch);
    EXPECT_EQ(data.JobY, c.row);
    for (int r = 0; r < 9; ++r) EXPECT_EQ(LabelOn(6 + 2 * r), c.top + r) << "row " << 6 + 2 * r;
    // Only the current channel carries the mark.
    for (int y = 6; y <= 22; y += 2) {
      EXPECT_EQ(CellAttr(6, y), Attr(y == c.row ? ui.yellow : ui.dgray, ui.green)) << "row " << y;
    }
    EXPECT_EQ(data.InFlag, 1u);
    EXPECT_EQ(data.JobX, 20);
    EXPECT_EQ(CursorX(), 20);
    EXPECT_EQ(CursorY(), c.row);
    EXPECT_EQ(CellAttr(20, c.row), Attr(ui.white, ui.gray));
  }
}

TEST_F(GridTest, ChannelMovesKeepTheToneColumn) {
  Press({key::Tab, key::Tab, key::Tab});
  // The keys run on from one another without a Restart, so the row differs from key to key and is
  // taken from JobY.
  for (int k : {key::Down, key::PgDn, key::CtrlEnd, key::CtrlPgDn, key::Up, key::PgUp,
                key::CtrlHome, key::CtrlPgUp}) {
    InputData(k);
    EXPECT_EQ(data.InFlag, 4u);
    EXPECT_EQ(data.JobX, 65);
    EXPECT_EQ(CellAttr(65, data.JobY), Attr(ui.white, ui.gray));
    EXPECT_EQ(Shape(), ui.OFF);
  }
}

// The rows that a one-channel scroll brings in: blank in the frame's colour,
// and in variant "3" the frame behind the new row repainted.
TEST_F(GridTest, ScrollFillInEachVariant) {
  // The three fills come from three ways of scrolling by one channel: Down, Up and the Enter that
  // leaves the last row. In variant '3' the Enter fill differs from the other two.
  struct Case {
    char variant;
    uchar down_fill;   // (15, 23) after Down on row 22
    uchar up_fill;     // (15, 7) after Up on row 6
    uchar enter_fill;  // (15, 23) after Enter on the last row's Tx tone
  };
  const Case cases[] = {
      {1, Attr(0, 1), Attr(0, 1), Attr(0, 1)},
      {'1', Attr(0, 1), Attr(0, 1), Attr(0, 1)},
      {'2', Attr(0, 2), Attr(0, 2), Attr(0, 2)},
      {'3', Attr(15, 7), Attr(15, 7), Attr(0, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    Restart(c.variant, 1);
    uchar frame = CellAttr(3, 23);
    // Eight Downs reach row 22 and the ninth scrolls, leaving channels 2 to 10 on the page.
    for (int i = 0; i < 9; ++i) Press({key::Down});
    EXPECT_EQ(CellAttr(15, 23), c.down_fill);
    EXPECT_EQ(CellAttr(15, 22), c.down_fill);
    EXPECT_EQ(CellAttr(3, 23), c.variant == '3' ? Attr(15, 7) : frame);
    EXPECT_EQ(CellAttr(80, 23), frame);  // the frame's side is never touched
    EXPECT_EQ(LabelOn(22), 10);
    EXPECT_EQ(LabelOn(20), 9);
    // Ctrl+Home goes to channel 2 on row 6, so the Up has to scroll channel 1 in.
    Press({key::CtrlHome, key::Up});
    EXPECT_EQ(CellAttr(15, 7), c.up_fill);
    EXPECT_EQ(LabelOn(6), 1);
    // Ctrl+End goes to channel 9 on row 22 and three Tabs reach its Tx tone; the Enter then
    // scrolls channel 10 in.
    Press({key::CtrlEnd, key::Tab, key::Tab, key::Tab, key::Enter});
    EXPECT_EQ(LabelOn(22), 10);
    EXPECT_EQ(CellAttr(15, 23), c.enter_fill);
  }
}

TEST_F(GridTest, ScrollMovesTheRowsWithTheirTexts) {
  for (int r = 0; r < 12; ++r) data.ChBuf[r].RxTStr = "TONE " + std::to_string(r + 1) + "     ";
  Redraw();
  // Ten Downs scroll twice, so the page starts at channel 3 and row y shows the text of channel r
  // + 3.
  for (int i = 0; i < 10; ++i) Press({key::Down});
  ASSERT_EQ(data.WorkCh, 10);
  for (int r = 0; r < 9; ++r) {
    int y = 6 + 2 * r;
    EXPECT_EQ(LabelOn(y), r + 3);
    EXPECT_EQ(ScreenText(35, 42, y), "TONE " + std::to_string(r + 3) + (r + 3 < 10 ? "  " : " "));
  }
  // The rows between the channels must stay blank; a scroll by the wrong number of lines would
  // leave text there.
  for (int y = 7; y <= 23; y += 2) EXPECT_EQ(ScreenText(4, 76, y), std::string(73, ' ')) << y;
}

TEST_F(GridTest, PageRedrawShowsTheRecords) {
  // Record 12 is channel 13. After PgDn the page starts at 10, which puts it on row 6 + 2 * 3 =
  // 12. There is no Redraw before the key, so the texts can only come from the page change.
  Program(12, "160.0000", "161.0000");
  data.ChBuf[12].TxTStr = " EXTERNAL  ";
  Press({key::PgDn});
  EXPECT_EQ(ScreenText(4, 75, 12),
            RowText("13", "160.0000", "     NO    ", "161.0000", " EXTERNAL  "));
  EXPECT_EQ(CellAttr(50, 12), Attr(ui.dgray, ui.green));
}

// F7 and F8 ask their question before any transfer; No brings the grid back
// as it was.
TEST_F(GridTest, RadioKeysStartTheTransfers) {
  struct Case {
    int key;
    const char* title;
  };
  for (Case c : {Case{key::F7, "- Up Load -"}, Case{key::F8, "- Down Load -"}}) {
    SCOPED_TRACE(c.title);
    Restart(1, 1);
    Press({key::Down});
    auto before = platform::Video().cells;
    // The answer must be queued before EditKey, which doesn't return until the question has been
    // answered.
    Keys({platform::CharKey('n')});
    EditKey(c.key);  // the main loop runs them as commands
    std::string shown;
    for (int y = 7; y <= 16; ++y) {
      // The question is already gone from the screen when EditKey returns, so its text is taken
      // from the last image the console was given. A cell is two bytes, character then attribute,
      // hence the factor 2.
      for (int x = 1; x <= 80; ++x)
        shown += static_cast<char>(hl.console->last.cells[((y - 1) * 80 + x - 1) * 2]);
    }
    EXPECT_NE(shown.find(c.title), std::string::npos);
    EXPECT_NE(shown.find("Are you ready ? (Y/N)"), std::string::npos);
    EXPECT_TRUE(hl.console->keys.empty());
    EXPECT_EQ(windows.WCnT, 0);
    // The grid as it was (row 1 aside: this screen has no menu bar, whose
    // title the transfers put back).
    EXPECT_TRUE(
        std::equal(before.begin() + 160, before.end(), platform::Video().cells.begin() + 160));
    EXPECT_EQ(data.JFlag, 1u);
    EXPECT_EQ(data.WorkCh, 1);
    EXPECT_EQ(CursorX(), 20);
    EXPECT_EQ(CursorY(), 8);
    EXPECT_EQ(Shape(), ui.HCURSOR);
  }
}

}  // namespace
}  // namespace kb
