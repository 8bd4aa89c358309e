// The pull-down menus through the main loop: their cells and colours in both
// drawing styles, the bar's moves, the ring of menus, the opening sequence,
// Esc, the hot letters and the commands of the File, sYstem and Program
// menus.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/program_data.h"
#include "platform/keycodes.h"
#include "shell/menu_bar.h"
#include "support/headless.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "unit/editor/menu_fixture.h"

namespace kb {
namespace {

using test::A;
using test::ScreenText;

// Both arrays are indexed by the menu's number, the same index that MenuCase::n, MMx and MMl use,
// so their order must follow the titles on the bar: index 3 gives F4 here and Alt+C in kAltKeys,
// and either key opens the fourth menu.
constexpr std::array kMenuKeys{key::F1, key::F2, key::F3, key::F4, key::F5, key::F6};
constexpr std::array kAltKeys{key::AltF, key::AltY, key::AltP, key::AltC, key::AltO, key::AltU};

class PullDownTest : public test::MenuTest {
 protected:
  // Hides the base fixture's StartIn so that the bar is captured again after each start. A test
  // that changes style would otherwise compare the titles with the colours of the style before.
  void StartIn(char variant) {
    MenuTest::StartIn(variant);
    // Taken before a menu key is sent, while no title has its open look.
    drawn_bar_ = platform::Video().cells;
  }
  void SetUp() override {
    MenuTest::SetUp();
    drawn_bar_ = platform::Video().cells;
  }
  // Only title n has its open look; the others are as the bar was drawn.
  void ExpectTitles(int open) {
    // The ASSERT stops this helper at the first wrong cell, but the calling test goes on. Passing
    // -1 matches no title, so all six must then look as they did when the bar was drawn.
    for (int n = 0; n < 6; ++n) {
      for (int x = MMx[n]; x < MMx[n] + MMl[n]; ++x) {
        // Cells are character and attribute pairs, so the attribute of column x on the top row is
        // at (x - 1) * 2 + 1; column 16 gives index 31.
        uchar want = n == open ? A(ui.black, ui.green) : drawn_bar_[(x - 1) * 2 + 1];
        ASSERT_EQ(CellAttr(x, 1), want) << "title " << n << " column " << x;
      }
    }
  }
  decltype(platform::Video().cells) drawn_bar_{};
  // Starts at column 13 because the first twelve columns of row 25 belong to the prompt and its
  // dividing bar.
  std::string Help() { return ScreenText(13, 80, 25); }
  // The screen equals `before`, but for the two small "s" of the menu bar,
  // which a restored title paints red in the plain style.
  static bool SameButTheSmallS(const decltype(platform::Video().cells)& before) {
    auto now = platform::Video().cells;
    // Only the two attributes are taken over from the earlier screen. The characters in columns 16
    // and 70 are still compared, so a wrong letter there fails.
    for (int x : {16, 70}) now[(x - 1) * 2 + 1] = before[(x - 1) * 2 + 1];
    return now == before;
  }
};

// Item rows of a menu: text at the menu's text column and the hot letter's
// position; an empty text is a separator.
struct Row {
  int row;
  std::string text;
  // Counted from 1 within the text, leading blank included: in " eXit" the X is 3, and with the
  // text starting at column 3 it stands in column 3 + 3 - 1 = 5. A separator has 0, which is not
  // used.
  int hot;
};
struct Value {
  int x, y;
  std::string text;
};
struct MenuCase {
  int n;
  // These are the panel's outer columns; the frame is drawn one column further in on both sides,
  // on rows 2 and y2.
  int x1, x2, y2;  // the window, from row 2
  // The bar may run past the item's text: " New" ends in column 6 but File's bar reaches column
  // 22. The separator columns hold the two tee pieces that join the frame, and stay 0 for a menu
  // without separators.
  int text_x, bar_to, separator_from, separator_to;
  std::vector<Row> rows;
  std::vector<Value> values;  // of a new set, as shown
  std::string help;           // of the first row
};

// Covers menus 0 to 4. The sixth, sUm, opens a summary window instead of a list of items and is
// checked in LeftAndRightGoRoundTheSixMenus.
const std::vector<MenuCase>& MenuCases() {
  static const std::vector<MenuCase> cases = {
      {0, 1, 24, 11, 3, 22, 2, 23,
       {{3, " New", 2}, {4, " Open...            ", 2}, {5, " Save         Alt+S ", 2},
        {6, " Save As...", 7}, {7, "", 0}, {8, " Print all", 2}, {9, "", 0},
        {10, " eXit         Alt+X ", 3}},
       {},
       " Creates a new programming window"},
      {1, 10, 51, 12, 12, 49, 11, 50,
       {{3, " Serial No : ", 9}, {4, "", 0}, {5, " Home Channel NO...        CH ", 2},
        {6, " PRiority Channel NO...    CH ", 3}, {7, "", 0}, {8, " Power Saving Time ", 2},
        {9, " Tx Time Out Time ", 2}, {10, " Beep Tone ", 2}, {11, " System Scan....  ", 2}},
       {{39, 3, "000000"}, {42, 5, "01"}, {42, 6, "01"}, {39, 8, "OFF     "},
        {39, 9, "OFF     "}, {39, 10, "Enable "}},
       " Input Serial No "},
      {2, 21, 54, 7, 23, 52, 22, 53,
       {{3, " Up   Load              F7    ", 2}, {4, " Down Load              F8    ", 2},
        {5, "", 0}, {6, " Connected Port         COM 1 ", 12}},
       {},
       " Reads the programmed data from radio"},
      {3, 33, 67, 12, 35, 65, 34, 66,
       {{3, " BCL                       ", 2}, {4, " BCLO                    ", 5},
        {5, " Channel Scan            ", 2}, {6, " Penalty timer     ", 2}, {7, "", 0},
        {8, " Tx_inhibit             ", 2}, {9, " Channel Spacing     ", 10}, {10, "", 0}},
       {{61, 3, "OFF"}, {61, 4, "OFF"}, {61, 5, "ON"}, {61, 6, "OFF"}, {61, 8, "ON "},
        {59, 9, "25.0KHz"}, {35, 11, " Work Channel     "}, {60, 11, "01 CH"}},
       " Select Busy Channel LockOut (B C L)"},
      {4, 53, 77, 4, 55, 75, 0, 0, {{3, " Not Used  ", 2}}, {}, " "},
  };
  return cases;
}

TEST_F(PullDownTest, EveryMenuAsDrawnInBothStyles) {
  // char(1) and '1' are different variants, the byte 1 and the digit.
  for (char variant : {char(1), '1', '2', '3'}) {
    for (const MenuCase& c : MenuCases()) {
      // StartIn runs again for each key, so the Alt key is tested as an opening of its own and not
      // as a second key sent to an open menu.
      for (int k : {kMenuKeys[c.n], kAltKeys[c.n]}) {
        StartIn(variant);
        SCOPED_TRACE(testing::Message() << "variant " << int(variant) << " menu " << c.n);
        EditKey(k);
        // JFlag is 2 while a menu has the keyboard and 1 when the grid has it.
        EXPECT_EQ(data.JFlag, 2u);
        EXPECT_EQ(windows.WCnT, 1);
        ExpectTitles(c.n);
        // The frame inset by one column, the panel and the shadow.
        EXPECT_EQ(CellChar(c.x1 + 1, 2), 0xDA);
        EXPECT_EQ(CellChar(c.x2 - 1, 2), 0xBF);
        EXPECT_EQ(CellChar(c.x1 + 1, c.y2), 0xC0);
        EXPECT_EQ(CellChar(c.x2 - 1, c.y2), 0xD9);
        // Column x1 lies outside the frame but still on the panel, and it keeps the menu's colour
        // even on row 3, where the bar starts further right at text_x. Column x2 + 1 is the first
        // one of the shadow.
        EXPECT_EQ(CellAttr(c.x1, 3), MenuAttr());
        EXPECT_EQ(CellAttr(c.x2 + 1, 3), A(7, 0));
        for (const Row& r : c.rows) {
          if (r.text.empty()) {
            EXPECT_EQ(CellChar(c.separator_from, r.row), 0xC3) << r.row;
            EXPECT_EQ(CellChar(c.separator_from + 1, r.row), 0xC4) << r.row;
            EXPECT_EQ(CellChar(c.separator_to, r.row), 0xB4) << r.row;
            continue;
          }
          // The last column of the text, inclusive: " New" from column 3 ends in 3 + 4 - 1 = 6.
          int end = c.text_x + static_cast<int>(r.text.size()) - 1;
          std::string shown = ScreenText(c.text_x, end, r.row);
          bool bar = r.row == 3;
          int hot = c.text_x + r.hot - 1;
          // The row under the bar is checked to the bar's full width, the others only as far as
          // their text. The hot letter's colour wins over both the bar's and the menu's.
          for (int x = c.text_x; x <= (bar ? c.bar_to : end); ++x) {
            uchar want = x == hot ? HotAttr(bar) : bar ? BarAttr() : MenuAttr();
            ASSERT_EQ(CellAttr(x, r.row), want) << "row " << r.row << " column " << x;
          }
          // The text, apart from a value written over its last cells.
          std::string text = r.text;
          for (const Value& v : c.values) {
            // The comparison stops just before a value that overlaps the text: with the text from
            // column 35 and a value at column 61, at most the first 26 characters count.
            if (v.y == r.row && v.x <= end) text = text.substr(0, v.x - c.text_x);
          }
          EXPECT_EQ(shown.substr(0, text.size()), text) << r.row;
        }
        // Values are checked apart from the rows because some have no item: the work channel on
        // row 11 of the fourth menu is shown there, yet the bar does not stop on it.
        for (const Value& v : c.values) {
          EXPECT_EQ(ScreenText(v.x, v.x + static_cast<int>(v.text.size()) - 1, v.y), v.text)
              << v.y;
        }
        EXPECT_EQ(Help().substr(0, c.help.size()), c.help);
        // The plain style marks the selected item with the terminal's cursor.
        if (PlainStyle()) {
          EXPECT_EQ(Shape(), platform::kNormalCursorShape);
          EXPECT_EQ(CursorX(), MMx[c.n] + 1);
          EXPECT_EQ(CursorY(), 3);
        } else {
          EXPECT_EQ(Shape(), ui.OFF);
        }
      }
    }
  }
}

TEST_F(PullDownTest, ValuesOfTheSetAreShown) {
  // Stored numbers are steps, not units: 4 is shown as 1200mSEC and 15 as 225 SEC, which is 300
  // mSEC and 15 SEC a step. BeepEd runs the other way from what one may expect, as 1 is shown as
  // Disable.
  data.SerNo = "123456";
  data.HomeChStr = "12";
  data.PriChStr = "05";
  data.PSavTim = 4;
  data.TOTTime = 15;
  data.BeepEd = 1;
  data.ComPort = 2;
  EditKey(key::F2);
  EXPECT_EQ(ScreenText(39, 44, 3), "123456");
  EXPECT_EQ(ScreenText(42, 43, 5), "12");
  EXPECT_EQ(ScreenText(42, 43, 6), "05");
  EXPECT_EQ(ScreenText(39, 46, 8), "1200mSEC");
  EXPECT_EQ(ScreenText(39, 46, 9), "225 SEC ");
  EXPECT_EQ(ScreenText(39, 45, 10), "Disable");
  EditKey(key::F3);
  EXPECT_EQ(ScreenText(23, 52, 6), " Connected Port         COM 2 ");
}

// Where the bar goes from a row with a key, and what the status line says.
TEST_F(PullDownTest, BarMoves) {
  struct Case {
    // The positions are screen rows, so a step over a separator is a jump of two: Down from row 6
    // of File goes to 8 because row 7 is a line.
    int menu, from, key, to;
    const char* help;
  };
  const Case cases[] = {
      {0, 3, key::Up, 10, " Exit KB300V/KB300U Programmer"},
      {0, 10, key::Down, 3, " Creates a new programming window"},
      {0, 6, key::Down, 8, " Prints the programmed data"},
      {0, 8, key::Up, 6, " Save the file in the active window under a new name"},
      {0, 8, key::Down, 10, " Exit KB300V/KB300U Programmer"},
      {0, 10, key::Up, 8, " Prints the programmed data"},
      {0, 5, key::Home, 3, " Creates a new programming window"},
      {0, 4, key::End, 10, " Exit KB300V/KB300U Programmer"},
      {1, 3, key::Down, 5, " Input Home number of channel"},
      {1, 5, key::Up, 3, " Input Serial No "},
      {1, 6, key::Down, 8, " Select Power Saving time "},
      {1, 8, key::Up, 6, " Input Priority Number of channel"},
      {1, 11, key::Down, 3, " Input Serial No "},
      {1, 3, key::Up, 11, " Set System Scan Funtion"},
      {1, 5, key::End, 11, " Set System Scan Funtion"},
      {2, 4, key::Down, 6, " Set Serial Port for program communication"},
      {2, 6, key::Up, 4, " Writes programming data to radio"},
      {2, 6, key::Down, 3, " Reads the programmed data from radio"},
      {2, 3, key::End, 6, " Set Serial Port for program communication"},
      {3, 6, key::Down, 8, " Select Tx_inhibit "},
      {3, 8, key::Up, 6, " Select Penalty time"},
      {3, 9, key::Down, 3, " Select Busy Channel LockOut (B C L)"},
      {3, 3, key::Up, 9, " Select Channel Spacing "},
      {3, 3, key::End, 9, " Select Channel Spacing "},
      {3, 9, key::Home, 3, " Select Busy Channel LockOut (B C L)"},
      {4, 3, key::Up, 3, " "},
      {4, 3, key::Down, 3, " "},
      {4, 3, key::End, 3, " "},
  };
  for (char variant : {char(1), '2'}) {
    for (const Case& c : cases) {
      StartIn(variant);
      SCOPED_TRACE(testing::Message() << "variant " << int(variant) << " menu " << c.menu
                                      << " from " << c.from << " key " << std::hex << c.key);
      // Set before the menu key is sent, because opening a menu puts the bar on the row remembered
      // for it.
      CurrentRow(c.menu) = c.from;
      EditKey(kMenuKeys[c.menu]);
      EditKey(c.key);
      EXPECT_EQ(CurrentRow(c.menu), c.to);
      EXPECT_EQ(Help().substr(0, std::string(c.help).size()), c.help);
      EXPECT_EQ(CellAttr(BarEnd(c.menu), c.to), BarAttr());
      // In the menu with a single item the bar comes back to the row it left, so that row must
      // keep the bar's colour.
      if (c.from != c.to) {
        EXPECT_EQ(CellAttr(BarEnd(c.menu), c.from), MenuAttr());
      }
      if (PlainStyle()) {
        EXPECT_EQ(CursorX(), MMx[c.menu] + 1);
        EXPECT_EQ(CursorY(), c.to);
      }
      // The bar never rests on a separator, and only one row carries it.
      int bars = 0;
      // Rows 3 to 11 take in the lowest item of these menus, System Scan on row 11. The column is
      // the bar's last one, where no hot letter changes the colour.
      for (int y = 3; y <= 11; ++y) bars += CellAttr(BarEnd(c.menu), y) == BarAttr();
      EXPECT_EQ(bars, 1);
    }
  }
}

TEST_F(PullDownTest, EachMenuKeepsItsRowBetweenOpenings) {
  // Two Downs take File's bar from row 3 to 5, Right opens sYstem and End takes its bar to 11.
  // After Esc, F1 must find 5 again and F2 below must find 11, so the rows are remembered
  // separately.
  Loop({key::F1, key::Down, key::Down, key::Right, key::End, key::Esc, key::F1});
  EXPECT_EQ(menu.FCur, 5);
  EXPECT_EQ(CellAttr(22, 5), BarAttr());
  EditKey(key::F2);
  EXPECT_EQ(menu.SCur, 11);
  EXPECT_EQ(CellAttr(49, 11), BarAttr());
}

TEST_F(PullDownTest, LeftAndRightGoRoundTheSixMenus) {
  EditKey(key::F1);
  // The first Left wraps from 0 to 5 and the sixth comes back to 0, which is where the Right loop
  // below starts. A window count of 1 throughout shows that the old menu is closed when the next
  // one opens.
  for (int expected : {5, 4, 3, 2, 1, 0}) {
    EditKey(key::Left);
    EXPECT_EQ(menu.MMcnt, expected);
    ExpectTitles(expected);
    EXPECT_EQ(windows.WCnT, 1);
  }
  for (int expected : {1, 2, 3, 4, 5, 0}) {
    EditKey(key::Right);
    EXPECT_EQ(menu.MMcnt, expected);
    ExpectTitles(expected);
    EXPECT_EQ(windows.WCnT, 1);
  }
  // Left from File opens sUm, with its summary window.
  EditKey(key::Left);
  EXPECT_EQ(ScreenText(10, 15, 3), " Chan ");
  EXPECT_EQ(Help().substr(0, 16), " Channel Summary");
}

TEST_F(PullDownTest, OpeningFromTheGridKeepsTheGridsCursorInOldc) {
  Loop({key::Tab, key::Tab});  // the transmit frequency, cursor at (50, 6)
  Loop({key::F2});
  EXPECT_EQ(data.oldc.B1, 50);
  EXPECT_EQ(data.oldc.B2, 6);
  EXPECT_EQ(Shape(), ui.OFF);
  // Another menu key with a menu open keeps the position of the grid.
  Loop({key::Down, key::F1, key::AltC});
  EXPECT_EQ(data.oldc.B1, 50);
  EXPECT_EQ(data.oldc.B2, 6);
  EXPECT_EQ(menu.MMcnt, 3);
  EXPECT_EQ(windows.WCnT, 1);
  ExpectTitles(3);
}

TEST_F(PullDownTest, TheSameMenuKeyTwiceRedrawsTheSameMenu) {
  EditKey(key::F4);
  auto once = platform::Video().cells;
  EditKey(key::F4);
  EXPECT_EQ(platform::Video().cells, once);
  EXPECT_EQ(windows.WCnT, 1);
}

TEST_F(PullDownTest, KeysWithoutAMeaningInAMenuChangeNothing) {
  for (int menu_key : kMenuKeys) {
    EditKey(menu_key);
    auto before = platform::Video().cells;
    // A copy to compare with, since a key that slipped through to the grid could change a channel:
    // Del or a digit, for example.
    ProgramData set = data;
    // F7 and F8 belong to the grid; Alt+S is not handled while a menu is open.
    for (int k : {key::F7, key::F8, key::AltS, key::Tab, key::Del, Letter('z'), Letter('7')}) {
      EditKey(k);
    }
    EXPECT_EQ(data.ChBuf, set.ChBuf);
    EXPECT_EQ(data.JFlag, 2u);
    EXPECT_EQ(windows.WCnT, 1);
    EXPECT_EQ(platform::Video().cells, before) << std::hex << menu_key;
    EXPECT_TRUE(hl.speaker->tones.empty());
  }
}

TEST_F(PullDownTest, EscGivesTheGridBackOnItsCurrentCell) {
  struct Case {
    char variant;
    std::initializer_list<int> to_cell;  // grid keys to the cell
    // A frequency cell gets the edit cursor back; in the other columns the cursor stays hidden.
    bool freq;
  };
  const Case cases[] = {
      {1, {}, true},
      {1, {key::Tab}, false},
      {'2', {key::Tab, key::Tab}, true},
      {'2', {key::ShiftTab}, false},
      {'3', {key::Down}, true},
      {'3', {key::Tab}, false},
  };
  for (const Case& c : cases) {
    StartIn(c.variant);
    for (int k : c.to_cell) EditKey(k);
    // Taken once for all six menus, so a trace left behind by one opening also fails the checks of
    // the following ones.
    auto before = platform::Video();
    for (int menu_key : kMenuKeys) {
      EditKey(menu_key);
      EditKey(key::Esc);
      SCOPED_TRACE(testing::Message() << "variant " << int(c.variant) << " menu key " << std::hex
                                      << menu_key);
      EXPECT_TRUE(SameButTheSmallS(before.cells));
      EXPECT_EQ(CursorX(), data.JobX);
      EXPECT_EQ(CursorY(), data.JobY);
      EXPECT_EQ(Shape(), c.freq ? ui.HCURSOR : ui.OFF);
      EXPECT_EQ(data.JFlag, 1u);
      EXPECT_EQ(windows.WCnT, 0);
    }
  }
}

TEST_F(PullDownTest, HotLettersThatOnlyMoveTheBar) {
  for (char variant : {char(1), '2'}) {
    StartIn(variant);
    ProgramData set = data;
    // One letter is sent in lower case and the other in upper case; both must find their item.
    Loop({key::F4, Letter('t')});
    EXPECT_EQ(menu.CCur, 8);
    EXPECT_EQ(CellAttr(40, 8), BarAttr());
    EXPECT_EQ(CellAttr(40, 3), MenuAttr());
    Loop({key::F2, Letter('B')});
    EXPECT_EQ(menu.SCur, 10);
    EXPECT_EQ(CellAttr(40, 10), BarAttr());
    // The B of " Beep Tone ": the text starts in column 12 and the hot letter is its second
    // character, hence 13.
    EXPECT_EQ(CellAttr(13, 10), HotAttr(true));
    EXPECT_EQ(CellAttr(40, 3), MenuAttr());
    // The letter moves the bar to Beep Tone without toggling it; that takes a Space.
    EXPECT_EQ(data.BeepEd, set.BeepEd);
    EXPECT_EQ(data.JFlag, 2u);
    EXPECT_EQ(windows.WCnT, 1);
  }
}

// Open..., Save As... and Print all have no command in this build.
TEST_F(PullDownTest, OpenSaveAsAndPrintAllOpenTheirDialogsAndEndOnTheGrid) {
  struct Case {
    int row;
    int title_x, title_y;
    const char* title;
  };
  for (auto [row, x, y, title] : std::vector<Case>{{4, 34, 5, " Open a File "},
                                                   {6, 41, 6, " Save File As "},
                                                   {8, 34, 6, " Customer Info"}}) {
    // The remembered row is set directly, so Enter runs the wanted item without moving the bar
    // there first.
    menu.FCur = row;
    EditKey(key::F1);
    // Queued before Enter is sent, because the dialog reads its own keys while EditKey is still
    // running. ShownText then looks at what was on the screen during that wait, as the dialog is
    // gone by the time the call returns.
    Keys({key::Esc});
    EditKey(key::Enter);
    EXPECT_EQ(ShownText(x, y, static_cast<int>(std::string_view(title).size())), title) << row;
    EXPECT_EQ(windows.WCnT, 0) << row;
    EXPECT_EQ(data.JFlag, 1u) << row;
    EXPECT_EQ(ScreenText(14, 23, 25), "F7 Up Load") << row;
  }
}

TEST_F(PullDownTest, SpaceTogglesTheBeepToneAndThePort) {
  struct Case {
    std::initializer_list<int> to_item;
    // Reads the live field at each call, and gives the two fields a common type.
    std::function<int()> value;
    int x, row;
    int first, second;  // the value after one Space and after two
    const char *first_text, *second_text;
  };
  const Case cases[] = {
      {{key::F2, key::End, key::Up}, [] { return int{data.BeepEd}; }, 39, 10, 1, 0, "Disable",
       "Enable "},
      {{key::F3, key::End}, [] { return data.ComPort; }, 47, 6, 2, 1, "COM 2", "COM 1"},
  };
  for (char variant : {char(1), '2'}) {
    for (const Case& c : cases) {
      StartIn(variant);
      // Both texts must have the same length, which is why "Enable " carries a blank: it has to
      // cover the last letter of "Disable".
      const int len = static_cast<int>(std::string(c.first_text).size());
      Loop(c.to_item);
      EditKey(key::Space);
      EXPECT_EQ(c.value(), c.first);
      EXPECT_EQ(ScreenText(c.x, c.x + len - 1, c.row), c.first_text);
      EXPECT_EQ(CellAttr(c.x, c.row), BarAttr());
      EditKey(key::Space);
      EXPECT_EQ(c.value(), c.second);
      EXPECT_EQ(ScreenText(c.x, c.x + len - 1, c.row), c.second_text);
    }
    // Space on an item without a toggle does nothing.
    ProgramData set = data;
    // Home is needed because the loop above left the third menu's bar on the port, where Space
    // would toggle it.
    Loop({key::F3, key::Home, key::Space, key::F1, key::Space, key::F5, key::Space});
    EXPECT_EQ(data.ComPort, set.ComPort);
    EXPECT_EQ(data.BeepEd, set.BeepEd);
    EXPECT_EQ(data.ChBuf, set.ChBuf);
    EXPECT_EQ(data.JFlag, 2u);
  }
}

TEST_F(PullDownTest, PgUpAndPgDnActAsEnterOutsideChannelOptions) {
  data.PSavTim = 0;
  menu.SCur = 8;
  // These two keys are for the item's own input, not for the menu: Space steps the power saving
  // time from 0 to 1 and Enter ends the input. They are used up by the first run, so PgDn needs a
  // new pair.
  Keys({key::Space, key::Enter});
  Loop({key::F2, key::PgUp});
  EXPECT_EQ(data.PSavTim, 1);
  Keys({key::Space, key::Enter});
  EditKey(key::PgDn);
  EXPECT_EQ(data.PSavTim, 2);
  // PgUp on File's eXit asks before leaving; Esc stays.
  menu.FCur = 10;
  Keys({key::Esc});
  Loop({key::F1, key::PgUp});
  EXPECT_EQ(ShownText(32, 8, 17), " WARNING MESSAGE ");
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_EQ(windows.WCnT, 0);
}

TEST_F(PullDownTest, NewFromTheMenuWithTheBandQuestion) {
  // Esc in the band window: the set and the grid as they were, the grid's
  // status line back.
  Program(3, "150.0000", "150.0000");
  // The channel was programmed behind the screen's back; without a redraw the grid saved below
  // would lack its frequencies.
  Redraw();
  EditKey(key::Down);
  auto grid = platform::Video().cells;
  Keys({key::Esc});
  Loop({key::F1, key::Enter});
  EXPECT_EQ(platform::Video().cells, grid);
  EXPECT_EQ(data.ChBuf[3].RxFStr, "150.0000");
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_EQ(windows.WCnT, 0);
  EXPECT_EQ(CursorX(), 20);
  EXPECT_EQ(CursorY(), 8);
  // Down and Enter: a new UHF set on channel 1.
  Keys({key::Down, key::Enter});
  Loop({key::F1, Letter('n')});
  EXPECT_EQ(data.MODEL, 2);
  EXPECT_EQ(data.ChBuf[3].RxFStr, "___.____");
  EXPECT_EQ(data.WorkCh, 0);
  EXPECT_EQ(ScreenText(1, 12, 25), "   Prompt  \xB3");
  EXPECT_EQ(ScreenText(14, 23, 25), "F7 Up Load");
  EXPECT_EQ(CursorX(), 20);
  EXPECT_EQ(CursorY(), 6);
  EXPECT_EQ(Shape(), ui.HCURSOR);
  EXPECT_EQ(windows.WCnT, 0);
  // No title may keep its open look once the grid has the keyboard again.
  ExpectTitles(-1);
}

TEST_F(PullDownTest, EXitThenEscEndsOnTheGridsCurrentCell) {
  // Grid rows are two screen lines apart, so two Downs from row 6 end on row 10, the position
  // expected after Esc.
  Loop({key::Down, key::Down});
  auto grid = platform::Video().cells;
  Keys({key::Esc});
  Loop({key::F1, Letter('x')});
  EXPECT_EQ(platform::Video().cells, grid);
  EXPECT_EQ(CursorX(), 20);
  EXPECT_EQ(CursorY(), 10);
  EXPECT_EQ(Shape(), ui.HCURSOR);
  EXPECT_EQ(data.JFlag, 1u);
  // Alt+X with a menu open: the same.
  Keys({key::Esc});
  Loop({key::F3, key::AltX});
  EXPECT_EQ(platform::Video().cells, grid);
  EXPECT_EQ(CursorY(), 10);
  EXPECT_EQ(data.JFlag, 1u);
  // Any other key ends the program.
  Keys({Letter('q')});
  EditKey(key::F1);
  // Leaving the program arrives here as an exception, so the test can check the exit without
  // ending its own process.
  EXPECT_THROW(EditKey(key::AltX), platform::ProgramExit);
}

}  // namespace
}  // namespace kb
