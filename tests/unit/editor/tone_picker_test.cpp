/*
 * Drives the tone picker for channel 1 from queued keys and checks three results: the text it
 * returns, the fields it writes to the record, and the screen it last showed. ChoiceTone runs
 * until Enter or Esc, so the key list must be complete before the call and end with one of them.
 * The checks of the open window read the console's last snapshot, because the live screen has been
 * restored by then. State carries over between runs inside a test, which is why most case tables
 * start each case with Fresh, and why some tests reopen the picker on purpose.
 */
#include "editor/tone_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The picker over the grid of a new set, for channel 1 with valid
// frequencies. Keys are queued before it opens; the checks look at the
// screen as it was when the picker waited for its last key.
class PickerTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    Fresh(1);
  }
  // A new set in the variant, channel 1 with valid frequencies.
  void Fresh(char variant) {
    // The order matters: the restart gives a new set, so the frequencies go in after it, and the
    // redraw comes last to put them on the grid.
    Restart(variant, 1);
    Program(0, "150.1250", "150.1250");
    Redraw();
  }
  // Writes the record directly. Kind is 0 for none, 1 for CTCSS, 2 for DCS and 3 for external;
  // numbers count from 1 in their list. The text RxTStr and the flag data.rxtrvs are not touched,
  // so a test that needs them sets them itself.
  void SetRx(int kind, int number, int inverted) {
    data.ChBuf[0].RxTKind = kind;
    data.ChBuf[0].RxTNo = number;
    data.ChBuf[0].RxTRvs = inverted;
  }
  void SetTx(int kind, int number, int inverted) {
    data.ChBuf[0].TxTKind = kind;
    data.ChBuf[0].TxTNo = number;
    data.ChBuf[0].TxTRvs = inverted;
  }
  // Opens the receive side for rxtflg 1 and the transmit side for 0. The result is the text of the
  // choice, or "0" after Esc. The window count must be back at 0, or the picker has left its
  // window open.
  std::string Run(int rxtflg, const std::vector<int>& keys) {
    for (int k : keys) hl.console->push(k);
    std::string text = ChoiceTone(rxtflg);
    EXPECT_TRUE(hl.console->keys.empty());
    EXPECT_EQ(windows.WCnT, 0);
    return text;
  }
  // The keys, then Esc to close; the screen before the Esc is looked at.
  void Look(int rxtflg, std::vector<int> keys) {
    // The list is taken by value so that the Esc can be added without changing the caller's keys.
    keys.push_back(key::Esc);
    EXPECT_EQ(Run(rxtflg, keys), "0");
  }
  // Coordinates start at 1 and a cell takes two bytes, the character first. Column 37 of row 10 is
  // thus byte (9 * 80 + 36) * 2 = 1512.
  uchar Char(int x, int y) const { return hl.console->last.cells[((y - 1) * 80 + x - 1) * 2]; }
  std::string Text(int x1, int x2, int y) const {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += static_cast<char>(Char(x, y));
    return s;
  }
  // One cell in another colour makes the row count as not lit, so a highlight that is too short is
  // noticed.
  bool RowLit(int x1, int x2, int y) const {
    for (int x = x1; x <= x2; ++x) {
      if (ShownAttr(x, y) != Attr(ui.white, ui.green)) return false;
    }
    return true;
  }
  // The row of the DCS or CTCSS box that carries the highlight, 0 for none.
  int LitRow(int x1, int x2) const {
    // The loop goes on after the first hit in order to catch a second highlight, such as one left
    // behind by a move.
    int found = 0;
    for (int y = 10; y <= 21; ++y) {
      if (RowLit(x1, x2, y)) {
        EXPECT_EQ(found, 0) << "two highlighted rows";
        found = y;
      }
    }
    return found;
  }
  // Both lists are read as five characters, padded on the left: "  023" for a code, " 67.0" or
  // "100.0" for a tone.
  std::string DcsAt(int y) const { return Text(39, 43, y); }
  std::string CtcssAt(int y) const { return Text(51, 55, y); }
};

// Where the lists open for the tone held by the record.
TEST_F(PickerTest, OpeningPlacement) {
  struct Case {
    const char* what;
    int kind, number, inverted;
    const char* dcs_top;    // DCS entry on row 10
    int dcs_row;            // highlight row of the DCS box, 0: none
    const char* ctcss_top;  // CTCSS entry on row 10
    int ctcss_row;
    char sign;
  };
  // A box shows twelve entries, so the last possible top is 72 of the 83 codes and 39 of the 50
  // tones. An entry before that opens on row 10; a later one moves down instead: CTCSS 45 stands
  // on row 10 + 45 - 39 = 16. An inverted code is stored under its partner's number, so 7 with
  // inversion opens on 023. Number 84 means 172 inverted; without inversion it ends on the last
  // entry. DCS 0 goes to the first entry and CTCSS 99 to the last.
  const Case cases[] = {
      {"no tone", 0, 0, 0, "  023", 0, " 67.0", 0, '+'},
      {"DCS 023", 2, 1, 0, "  023", 10, " 67.0", 0, '+'},
      {"DCS 754, the last code", 2, 83, 0, "  632", 21, " 67.0", 0, '+'},
      {"DCS 632, first of the last twelve", 2, 72, 0, "  632", 10, " 67.0", 0, '+'},
      {"DCS 631, just before them", 2, 71, 0, "  631", 10, " 67.0", 0, '+'},
      {"CTCSS 45", 1, 45, 0, "  023", 0, "196.6", 16, '+'},
      {"CTCSS 1", 1, 1, 0, "  023", 0, " 67.0", 10, '+'},
      {"CTCSS 50", 1, 50, 0, "  023", 0, "196.6", 21, '+'},
      {"CTCSS 20", 1, 20, 0, "  023", 0, "127.3", 10, '+'},
      {"external", 3, 0, 0, "  023", 0, " 67.0", 0, '+'},
      {"023 inverted, stored as 047's number", 2, 7, 1, "  023", 10, " 67.0", 0, '-'},
      {"754 inverted, stored as 116's number", 2, 17, 1, "  632", 21, " 67.0", 0, '-'},
      {"172 inverted, stored as 84", 2, 84, 1, "  172", 10, " 67.0", 0, '-'},
      {"number 84 without inversion", 2, 84, 0, "  632", 21, " 67.0", 0, '+'},
      {"DCS number 0", 2, 0, 0, "  023", 10, " 67.0", 0, '+'},
      {"CTCSS number 99", 1, 99, 0, "  023", 0, "196.6", 21, '+'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh(1);
    SetRx(c.kind, c.number, c.inverted);
    Look(1, {});
    EXPECT_EQ(DcsAt(10), c.dcs_top);
    EXPECT_EQ(CtcssAt(10), c.ctcss_top);
    EXPECT_EQ(LitRow(35, 45), c.dcs_row);
    EXPECT_EQ(LitRow(48, 58), c.ctcss_row);
    for (int y = 10; y <= 21; ++y) EXPECT_EQ(Char(37, y), c.sign) << y;
    // Opening loads the working flag from the record, whatever an earlier run left in it.
    EXPECT_EQ(data.rxtrvs, c.inverted);
    // The Spacebar legend belongs to the DCS list and is blank while another list is active.
    bool legend = c.kind == 2;
    EXPECT_EQ(Text(22, 30, 17), legend ? " Spacebar" : std::string(9, ' '));
  }
}

// With no tone stored both lists start at entry 1, so row 21 shows entry 12: 072 and 97.4. The
// first and last characters checked are the double-line corners of the frame.
TEST_F(PickerTest, LayoutOfTheWindow) {
  Look(1, {});
  EXPECT_EQ(Char(20, 6), 0xC9);
  EXPECT_EQ(Char(75, 22), 0xBC);
  EXPECT_EQ(Text(39, 59, 6), " Select Code or Tone ");
  EXPECT_EQ(Text(22, 31, 8), "   None   ");
  EXPECT_EQ(Text(35, 44, 8), "    DCS   ");
  EXPECT_EQ(Text(48, 57, 8), "   CTCSS  ");
  EXPECT_EQ(Text(61, 70, 8), " External ");
  for (int y = 10; y <= 21; ++y) {
    EXPECT_EQ(Text(61, 71, y), std::string(11, ' '));
    EXPECT_EQ(ShownAttr(61, y), Attr(ui.black, ui.cyan));
    EXPECT_EQ(ShownAttr(71, y), Attr(ui.black, ui.cyan));
  }
  EXPECT_EQ(DcsAt(21), "  072");
  EXPECT_EQ(CtcssAt(21), " 97.4");
  EXPECT_EQ(Text(35, 45, 10), "  +   023  ");
}

// Highlight of the active list's word; "None" lights different spans
// depending on how it was reached.
TEST_F(PickerTest, ActiveWordAndTheSpansOfNone) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int lit_from, lit_to;
  };
  const Case cases[] = {
      {"opened on None", {}, 23, 30},
      {"Tab to DCS", {key::Tab}, 39, 41},
      {"Ctrl+Right to DCS", {key::CtrlRight}, 39, 41},
      {"CTCSS", {key::Tab, key::Tab}, 51, 55},
      {"External", {key::Tab, key::Tab, key::Tab}, 62, 69},
      {"Tab from External to None", {key::Tab, key::Tab, key::Tab, key::Tab}, 25, 28},
      {"Shift+Tab from None to External", {key::ShiftTab}, 62, 69},
      {"Ctrl+Left from None to External", {key::CtrlLeft}, 62, 69},
      {"Shift+Tab from DCS to None", {key::Tab, key::ShiftTab}, 23, 29},
  };
  // The columns of the four words themselves, without the padding of their labels.
  const int words[4][2] = {{25, 28}, {39, 41}, {51, 55}, {62, 69}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh(1);
    Look(1, c.keys);
    for (int x = c.lit_from; x <= c.lit_to; ++x) EXPECT_EQ(ShownAttr(x, 8), Attr(ui.white, ui.green)) << x;
    for (const auto& w : words) {
      // The word inside the lit span was checked above; the other three must be black. For None
      // opened directly, the span 23 to 30 covers the word at 25 to 28.
      if (w[0] >= c.lit_from && w[1] <= c.lit_to) continue;
      for (int x = w[0]; x <= w[1]; ++x) EXPECT_EQ(ShownAttr(x, 8), Attr(ui.black, ui.green)) << x;
    }
  }
}

// The record opens on the DCS list, so the legend has been drawn before Tab moves to CTCSS and has
// to be wiped from all four rows.
TEST_F(PickerTest, LeavingAListTakesItsHighlightAndLegend) {
  SetRx(2, 5, 0);  // 032
  Look(1, {key::Tab});
  EXPECT_EQ(LitRow(35, 45), 0);
  EXPECT_EQ(LitRow(48, 58), 10);
  for (int y = 17; y <= 20; ++y) {
    EXPECT_EQ(Text(22, 32, y), std::string(11, ' '));
    EXPECT_EQ(ShownAttr(22, y), Attr(ui.black, ui.gray));
  }
}

// Moving in the CTCSS list must not disturb the place in the DCS list: 032 is still lit on row 10
// and is what Enter takes.
TEST_F(PickerTest, ComingBackToAListFindsItsPosition) {
  SetRx(2, 5, 0);
  Look(1, {key::Tab, key::Down, key::ShiftTab});
  EXPECT_EQ(LitRow(35, 45), 10);
  EXPECT_EQ(LitRow(48, 58), 0);
  EXPECT_EQ(DcsAt(10), "  032");
  EXPECT_EQ(Text(22, 32, 17), " Spacebar  ");
  EXPECT_EQ(Text(22, 32, 18), "   Toggle  ");
  EXPECT_EQ(Text(22, 32, 19), " Normal (+)");
  EXPECT_EQ(Text(22, 32, 20), " Inverse(-)");
  EXPECT_EQ(ShownAttr(23, 17), Attr(ui.red, ui.gray));
  Fresh(1);
  SetRx(2, 5, 0);
  EXPECT_EQ(Run(1, {key::Tab, key::Down, key::ShiftTab, key::Enter}), "DCS    +032");
  // The run before stored DCS, so CTCSS opens at its first entry and one Down gives entry 2, 69.3.
  EXPECT_EQ(Run(1, {key::Tab, key::Down, key::Enter}), "CTCSS  69.3");
}

// What Enter stores for the choices, and the text it returns.
TEST_F(PickerTest, ChoicesStoredInTheRecord) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // Enter follows
    int kind, inverted, number;
    const char* text;
  };
  const std::vector<int> downs12(12, key::Down);
  std::vector<int> to_100hz{key::Tab, key::Tab};
  to_100hz.insert(to_100hz.end(), downs12.begin(), downs12.end());
  // Inversion changes the number as well as the flag: 023 is entry 1 but is stored as 7 when
  // inverted. For 172, two PgDn go from 1 to 25 and three Downs to 28, and Space turns that into
  // 84. A toggle made in the DCS list is dropped when another kind is chosen, so those cases
  // expect inversion 0.
  const Case cases[] = {
      {"None", {}, 0, 0, 0, "     NO    "},
      {"023", {key::Tab}, 2, 0, 1, "DCS    +023"},
      {"023 inverted", {key::Tab, key::Space}, 2, 1, 7, "DCS    -023"},
      {"toggled twice", {key::Tab, key::Space, key::Space}, 2, 0, 1, "DCS    +023"},
      {"025 inverted", {key::Tab, key::Down, key::Space}, 2, 1, 34, "DCS    -025"},
      {"754 inverted", {key::Tab, key::End, key::Space}, 2, 1, 17, "DCS    -754"},
      {"172 inverted",
       {key::Tab, key::PgDn, key::PgDn, key::Down, key::Down, key::Down, key::Space},
       2,
       1,
       84,
       "DCS    -172"},
      {"CTCSS after toggling", {key::Tab, key::Space, key::Tab}, 1, 0, 1, "CTCSS  67.0"},
      {"None after toggling", {key::Tab, key::Space, key::ShiftTab}, 0, 0, 0, "     NO    "},
      {"External after toggling",
       {key::Tab, key::Space, key::Tab, key::Tab},
       3,
       0,
       0,
       " EXTERNAL  "},
      {"100.0 Hz", to_100hz, 1, 0, 13, "CTCSS 100.0"},
      {"254.1 Hz", {key::Tab, key::Tab, key::End}, 1, 0, 50, "CTCSS 254.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh(1);
    std::vector<int> keys = c.keys;
    keys.push_back(key::Enter);
    std::string text = Run(1, keys);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.size(), 11u);
    const data_buffer& ch = data.ChBuf[0];
    EXPECT_EQ(ch.RxTKind, c.kind);
    EXPECT_EQ(ch.RxTRvs, c.inverted);
    EXPECT_EQ(ch.RxTNo, c.number);
    EXPECT_EQ(ch.TxTKind, 0);  // the other side untouched
  }
}

TEST_F(PickerTest, TransmitSideUsesItsOwnFields) {
  SetRx(1, 9, 0);
  // Cleared beforehand so that the check below can tell that Space changed only the transmit flag.
  data.rxtrvs = 0;
  EXPECT_EQ(Run(0, {key::Tab, key::Space, key::Enter}), "DCS    -023");
  const data_buffer& ch = data.ChBuf[0];
  EXPECT_EQ(ch.TxTKind, 2);
  EXPECT_EQ(ch.TxTRvs, 1);
  EXPECT_EQ(ch.TxTNo, 7);
  EXPECT_EQ(data.txtrvs, 1);
  EXPECT_EQ(data.rxtrvs, 0);
  EXPECT_EQ(ch.RxTKind, 1);
  EXPECT_EQ(ch.RxTNo, 9);
}

// An inverted choice opens again as the code chosen, so that confirming it
// unchanged keeps the record.
TEST_F(PickerTest, ReopeningAnInvertedChoiceKeepsIt) {
  // Number 7 is 047's own place in the list. If the picker opened there instead of turning it back
  // into 023, a plain Enter would change the tone.
  ASSERT_EQ(Run(1, {key::Tab, key::Space, key::Enter}), "DCS    -023");
  ASSERT_EQ(data.ChBuf[0].RxTNo, 7);
  EXPECT_EQ(Run(1, {key::Enter}), "DCS    -023");
  EXPECT_EQ(data.ChBuf[0].RxTNo, 7);
  EXPECT_EQ(data.ChBuf[0].RxTRvs, 1);
  // 172 has no partner in the list and still comes back as itself.
  SetRx(2, 84, 1);
  EXPECT_EQ(Run(1, {key::Enter}), "DCS    -172");
  EXPECT_EQ(data.ChBuf[0].RxTNo, 84);
}

TEST_F(PickerTest, EscLeavesTheRecordAndTheScreen) {
  SetRx(1, 9, 0);
  // The text is set by hand to match CTCSS number 9, so that the grid and the later comparison
  // have a real value to keep.
  data.ChBuf[0].RxTStr = "CTCSS  88.5";
  Redraw();
  const data_buffer before = data.ChBuf[0];
  // Copies the live screen with the grid on it; after Esc each cell the picker covered must be
  // back.
  const auto screen = platform::Video().cells;
  // Shift+Tab goes from CTCSS to DCS, where Space does toggle the flag; the keys after it move the
  // CTCSS list too, so both lists have changed when Esc comes.
  Look(1, {key::ShiftTab, key::Down, key::PgDn, key::Space, key::Tab, key::End});
  const data_buffer& ch = data.ChBuf[0];
  EXPECT_EQ(ch.RxTKind, before.RxTKind);
  EXPECT_EQ(ch.RxTNo, before.RxTNo);
  EXPECT_EQ(ch.RxTRvs, before.RxTRvs);
  EXPECT_EQ(ch.RxTStr, before.RxTStr);
  EXPECT_EQ(platform::Video().cells, screen);
  // The flag keeps the toggled value; the next opening loads the record's.
  EXPECT_EQ(data.rxtrvs, 1);
  Look(1, {key::Tab});
  EXPECT_EQ(data.rxtrvs, 0);
  EXPECT_EQ(Char(37, 10), '+');
}

// Space is pressed on None, CTCSS and External in turn, which gives three tones and leaves the
// signs at plus.
TEST_F(PickerTest, SpaceOutsideTheDcsListSoundsTheKeyError) {
  Look(1, {key::Space, key::Tab, key::Tab, key::Space, key::Tab, key::Space});
  using S = platform::RecordingSpeaker::Sound;
  EXPECT_EQ(hl.speaker->tones, (std::vector<S>{{400, 150}, {400, 150}, {400, 150}}));
  EXPECT_EQ(data.rxtrvs, 0);
  EXPECT_EQ(Char(37, 15), '+');
}

// Number 3 opens on row 10 and two Downs lead to row 12. Redrawing the signs must not paint that
// row in the box colour.
TEST_F(PickerTest, SpaceRedrawsTheSignsAndKeepsTheHighlight) {
  SetRx(2, 3, 0);
  Look(1, {key::Down, key::Down, key::Space});
  for (int y = 10; y <= 21; ++y) {
    EXPECT_EQ(Char(37, y), '-') << y;
    if (y != 12) {
      EXPECT_EQ(ShownAttr(37, y), Attr(ui.black, ui.cyan)) << y;
    }
  }
  EXPECT_EQ(LitRow(35, 45), 12);
  EXPECT_EQ(data.rxtrvs, 1);
  EXPECT_TRUE(hl.speaker->tones.empty());
}

// Moving in a list: the entries shown, the highlight row and the number
// that Enter then stores.
TEST_F(PickerTest, MovingInTheDcsList) {
  struct Case {
    const char* what;
    int start;  // DCS number the record holds
    std::vector<int> keys;
    const char* top;  // entry on row 10
    int row;          // highlight row
    int number;       // stored by Enter
  };
  // The stored number is the top entry plus the row less 10. With PgDn from 61, five Downs reach
  // row 15; the top would go to 73 but stops at 72, so 72 + 5 = 77 is stored. PgUp works the same
  // way at the other end: from top 6 it stops at 1, and row 11 gives 2. Twelve Downs from 1 use up
  // the rows after eleven, and the twelfth scrolls the top to 2.
  const Case cases[] = {
      {"down within the box", 1, {key::Down, key::Down}, "  023", 12, 3},
      {"down on row 21 scrolls", 1, std::vector<int>(12, key::Down), "  025", 21, 13},
      {"up at the first entry", 1, {key::Up}, "  023", 10, 1},
      {"up on row 10 scrolls", 30, {key::Up}, "  174", 10, 29},
      {"up within the box", 30, {key::Down, key::Up, key::Up}, "  174", 10, 29},
      {"down at the last entry", 83, {key::Down}, "  632", 21, 83},
      {"PgDn keeps the highlight row",
       61,
       {key::Down, key::Down, key::Down, key::Down, key::Down, key::PgDn},
       "  632",
       15,
       77},
      {"PgDn on the last page", 83, {key::PgDn}, "  632", 21, 83},
      {"PgDn from the top", 1, {key::PgDn}, "  073", 10, 13},
      {"PgUp at the top does nothing", 1, {key::Down, key::PgUp}, "  023", 11, 2},
      {"PgUp stops at entry 0", 6, {key::Down, key::PgUp}, "  023", 11, 2},
      {"PgUp by twelve", 40, {key::Down, key::PgUp}, "  172", 11, 29},
      {"Home", 50, {key::Down, key::Home}, "  023", 10, 1},
      {"End", 5, {key::End}, "  632", 21, 83},
      {"End then Up", 5, {key::End, key::Up}, "  632", 20, 82},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh(1);
    SetRx(2, c.start, 0);
    std::vector<int> keys = c.keys;
    keys.push_back(key::Enter);
    Run(1, keys);
    // The snapshot dates from the wait for Enter, so it shows the list as the moves left it.
    EXPECT_EQ(DcsAt(10), c.top);
    EXPECT_EQ(LitRow(35, 45), c.row);
    for (int y = 10; y <= 21; ++y) EXPECT_EQ(Char(37, y), '+') << y;
    EXPECT_EQ(data.ChBuf[0].RxTNo, c.number);
  }
}

TEST_F(PickerTest, ScrollingKeepsTheBoxConsistent) {
  SetRx(2, 7, 1);  // 023 inverted
  // Eleven Downs reach row 21 and two more scroll, so the top is entry 3; Up then moves the
  // highlight to row 20 without scrolling. Rows brought in by scrolling must carry the minus sign
  // as well.
  std::vector<int> keys(13, key::Down);
  keys.push_back(key::Up);
  Look(1, keys);
  // Entries 3 to 14 shown, each on its row, signs everywhere, one highlight.
  const char* codes[] = {"  026", "  031", "  032", "  043", "  047", "  051",
                         "  054", "  065", "  071", "  072", "  073", "  074"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(DcsAt(10 + i), codes[i]);
    EXPECT_EQ(Char(37, 10 + i), '-');
  }
  EXPECT_EQ(LitRow(35, 45), 20);
  for (int y = 10; y <= 21; ++y) {
    if (y == 20) continue;
    for (int x = 35; x <= 45; ++x) EXPECT_EQ(ShownAttr(x, y), Attr(ui.black, ui.cyan)) << x << "," << y;
  }
}

TEST_F(PickerTest, MovingInTheCtcssList) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    const char* top;
    int row;
    int number;
  };
  // The same rules with 50 entries. Four PgDn take the top through 13, 25 and 37 and stop at 39,
  // and the highlight stays on row 10. End puts it on row 21 with top 39, so PgUp gives top 27 and
  // number 38.
  const Case cases[] = {
      {"down on row 21 scrolls", std::vector<int>(12, key::Down), " 69.3", 21, 13},
      {"PgDn", {key::PgDn}, "100.0", 10, 13},
      {"PgDn twice", {key::PgDn, key::PgDn}, "151.4", 10, 25},
      {"PgDn to the end", {key::PgDn, key::PgDn, key::PgDn, key::PgDn}, "196.6", 10, 39},
      {"End", {key::End}, "196.6", 21, 50},
      {"End, Home", {key::End, key::Home}, " 67.0", 10, 1},
      {"End, PgUp", {key::End, key::PgUp}, "159.8", 21, 38},
      {"up at the first entry", {key::Up}, " 67.0", 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh(1);
    SetRx(1, 1, 0);
    std::vector<int> keys = c.keys;
    keys.push_back(key::Enter);
    Run(1, keys);
    EXPECT_EQ(CtcssAt(10), c.top);
    EXPECT_EQ(LitRow(48, 58), c.row);
    EXPECT_EQ(Char(50, 10), ' ');  // no sign column here
    EXPECT_EQ(data.ChBuf[0].RxTNo, c.number);
  }
}

// The picker's colours in each display variant: buttons in the colour
// style, flat labels and the swapped black and white in the plain style.
TEST_F(PickerTest, ColoursInEachVariant) {
  struct Case {
    char variant;
    uchar label;        // (22, 8), a label's first cell
    uchar hot;          // (36, 8), the button's hot-letter cell
    uchar shadow;       // (23, 9)
    uchar shadow_char;  // (23, 9)
    uchar edge;         // (32, 8), right half block of the first button
    uchar word;         // (39, 8), an inactive word
    uchar lit;          // (51, 8), the active word
    uchar box;          // (49, 11)
    uchar row;          // (49, 10), the selected row
    uchar title;        // (40, 6)
    uchar frame;        // (20, 7)
    uchar legend;       // (22, 17): cleared, CTCSS is active
  };
  // The colours are plain numbers because the checks run after the picker has closed, when
  // ui.black and ui.white have their normal values again and would hide the swap. Variants 1 and
  // '1' look alike. In '2' and '3' the half-block shadow becomes a space, and the active word is
  // black among white ones; in '3' the foreground alone tells them apart, since both stand on
  // colour 7.
  const Case cases[] = {
      {1, Attr(0, 2), Attr(14, 2), Attr(0, 7), 0xDF, Attr(0, 7), Attr(0, 2), Attr(15, 2), Attr(0, 3), Attr(15, 2), Attr(15, 7),
       Attr(15, 7), Attr(0, 7)},
      {'1', Attr(0, 2), Attr(14, 2), Attr(0, 7), 0xDF, Attr(0, 7), Attr(0, 2), Attr(15, 2), Attr(0, 3), Attr(15, 2),
       Attr(15, 7), Attr(15, 7), Attr(0, 7)},
      {'2', Attr(7, 3), Attr(7, 3), Attr(15, 7), ' ', Attr(15, 7), Attr(15, 2), Attr(0, 2), Attr(15, 3), Attr(0, 2),
       Attr(0, 7), Attr(15, 7), Attr(15, 7)},
      {'3', Attr(7, 7), Attr(7, 7), Attr(15, 7), ' ', Attr(15, 7), Attr(15, 7), Attr(0, 7), Attr(15, 7), Attr(0, 7),
       Attr(0, 7), Attr(15, 7), Attr(15, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    Fresh(c.variant);
    SetRx(2, 1, 0);
    Look(1, {key::Tab});  // from DCS to CTCSS: the legend drawn, then cleared
    EXPECT_EQ(ShownAttr(22, 8), c.label);
    EXPECT_EQ(ShownAttr(36, 8), c.hot);
    EXPECT_EQ(ShownAttr(23, 9), c.shadow);
    EXPECT_EQ(Char(23, 9), c.shadow_char);
    EXPECT_EQ(ShownAttr(32, 8), c.edge);
    EXPECT_EQ(ShownAttr(39, 8), c.word);
    EXPECT_EQ(ShownAttr(51, 8), c.lit);
    EXPECT_EQ(ShownAttr(49, 11), c.box);
    EXPECT_EQ(ShownAttr(49, 10), c.row);
    EXPECT_EQ(ShownAttr(40, 6), c.title);
    EXPECT_EQ(ShownAttr(20, 7), c.frame);
    EXPECT_EQ(ShownAttr(22, 17), c.legend);
    // Closing gives the palette back.
    EXPECT_EQ(ui.black, 0);
    EXPECT_EQ(ui.white, 15);
  }
}

}  // namespace
}  // namespace kb
