/*
 * Calls the drawing and key functions of the menu bar directly, then reads characters and
 * attributes back from the video cells. The selection travels through shared state: menu.MMcnt
 * picks the menu and a row variable of that menu picks the item, so a test sets these before it
 * calls OutReference or ChkHKey. Columns and rows count from 1, and Attr takes the foreground
 * before the background. Colours depend on the display variant, so Variant runs before anything is
 * drawn.
 */
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "model/program_data.h"
#include "shell/menu_bar.h"
#include "support/fixture.h"
#include "ui/status_line.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using test::ProgramTest;
using test::ScreenText;

using test::Attr;

class MenuBarTest : public ProgramTest {
 protected:
  // The colour style is the number 1, while the plain styles are the characters '2' and '3'.
  // SetColor comes after the assignment so that the colours follow the new mode.
  void Variant(char v) {
    ui.VIDEOMODE = v;
    SetColor();
  }
};

TEST_F(MenuBarTest, ColourStyleTitles) {
  Variant(1);
  ShowMainMenu();
  EXPECT_EQ(ScreenText(1, 80, 1).substr(2, 71),
            " F1 File  F2 sYstem  F3 Program  F4 Channel options  F5 Option  F6 sUm ");
  // Key names and hot letters red, the rest black.
  for (int x : {3, 4, 5, 6, 7, 12, 13, 14, 15, 17, 23, 27, 35, 39, 55, 59, 66, 69, 71})
    EXPECT_EQ(CellAttr(x, 1), Attr(4, 7)) << x;
  // The title text starts at column 3 with a space, which puts "F1" on 4 and 5, the hot F of
  // "File" on 7 and its black "ile" on 8 to 10.
  for (int x : {1, 8, 11, 16, 18, 28, 40, 60, 70, 72, 80}) EXPECT_EQ(CellAttr(x, 1), Attr(0, 7)) << x;
}

TEST_F(MenuBarTest, PlainStyleIsRedButTheTwoSmallS) {
  for (char v : {'2', '3'}) {
    Variant(v);
    ShowMainMenu();
    for (int x = 1; x <= 80; ++x) {
      // Columns 16 and 70 hold the s of "sYstem" and of "sUm".
      uchar want = (x == 16 || x == 70) ? Attr(ui.black, ui.gray) : Attr(ui.red, ui.gray);
      ASSERT_EQ(CellAttr(x, 1), want) << v << " column " << x;
    }
  }
}

TEST_F(MenuBarTest, TitleStatesRoundTripInTheColourStyle) {
  Variant(1);
  ShowMainMenu();
  auto drawn = platform::Video().cells;
  // The whole screen is compared after each title, so a cell left wrong is reported with the title
  // that caused it.
  for (int n = 0; n < 6; ++n) {
    OpenTitle(n);
    for (int x = MMx[n]; x < MMx[n] + MMl[n]; ++x) EXPECT_EQ(CellAttr(x, 1), Attr(0, 2));
    RestoreTitle(n);
    EXPECT_EQ(platform::Video().cells, drawn) << n;
  }
}

TEST_F(MenuBarTest, GridStatusLine) {
  Variant(1);
  ShowComment();
  // The space after \xB3 also ends the hex escape; an F directly behind it would be read as
  // another hex digit.
  EXPECT_EQ(ScreenText(1, 40, 25), "   Prompt  \xB3 F7 Up Load  F8 Down Load   ");
  EXPECT_EQ(CellAttr(14, 25), Attr(4, 7));
  EXPECT_EQ(CellAttr(15, 25), Attr(4, 7));
  EXPECT_EQ(CellAttr(16, 25), Attr(0, 7));
  EXPECT_EQ(CellAttr(27, 25), Attr(4, 7));
  EXPECT_EQ(CellAttr(28, 25), Attr(0, 7));
}

TEST_F(MenuBarTest, HelpTextsAndKeyHints) {
  Variant(1);
  ShowComment();
  struct Case {
    int menu, row;
    std::string help;
    std::string hint;
    int hint_col;
  };
  for (const Case& c : {
           Case{0, 10, " Exit KB300V/KB300U Programmer", "", 0},
           Case{1, 3, " Input Serial No ", "ENTER  ESC ", 65},
           Case{1, 9, " Select Tx Time Out Time ", "ENTER  SPACE  UP  DOWN", 55},
           Case{1, 11, " Set System Scan Funtion", "ENTER  TAB  SPACE  UP  DOWN", 53},
           Case{2, 6, " Set Serial Port for program communication", "SPACE Toggle", 67},
           Case{3, 9, " Select Channel Spacing ", "SPACE Toggle  PAGE_UP, DOWN", 52},
           Case{4, 3, " ", "", 0},
           Case{5, 7, " Channel Summary", "", 0},
       }) {
    menu.MMcnt = c.menu;
    // All six row variables get the row, so MMcnt alone decides which menu's text appears.
    menu.FCur = menu.SCur = menu.PCur = menu.CCur = menu.OCur = data.UCur = c.row;
    OutReference();
    EXPECT_EQ(ScreenText(1, 12, 25), "   Prompt  \xB3");
    EXPECT_EQ(ScreenText(13, 12 + static_cast<int>(c.help.size()), 25), c.help);
    if (!c.hint.empty()) {
      EXPECT_EQ(ScreenText(c.hint_col, c.hint_col + static_cast<int>(c.hint.size()) - 1, 25), c.hint);
      // Each hint begins with ENTER or SPACE, five letters, so offset 4 is the last red letter and
      // offset 5 the gap after it.
      EXPECT_EQ(CellAttr(c.hint_col + 4, 25), Attr(4, 7));
      EXPECT_EQ(CellAttr(c.hint_col + 5, 25), Attr(0, 7));
    }
    // The grid's F7/F8 hints are gone.
    EXPECT_EQ(ScreenText(14, 80, 25).find("F7 Up Load"), std::string::npos);
  }
}

TEST_F(MenuBarTest, HotLettersSelectInEitherCase) {
  Variant(1);
  menu.MMcnt = 1;
  EXPECT_EQ(ChkHKey(platform::CharKey('s')), key::Enter);
  EXPECT_EQ(menu.SCur, 11);
  EXPECT_EQ(CellAttr(12, 11), Attr(0, 2));
  EXPECT_EQ(CellAttr(13, 11), Attr(4, 2));  // hot letter at position 2
  EXPECT_EQ(ChkHKey(platform::CharKey('H')), key::Enter);
  EXPECT_EQ(menu.SCur, 5);
  EXPECT_EQ(CellAttr(12, 11), Attr(0, 7));  // old bar restored
  EXPECT_EQ(CellAttr(13, 11), Attr(4, 7));

  // The same letter leads to row 5 here and to row 11 in menu 1, since letters are looked up in
  // the current menu.
  menu.MMcnt = 0;
  EXPECT_EQ(ChkHKey(platform::CharKey('S')), key::Enter);
  EXPECT_EQ(menu.FCur, 5);
  EXPECT_EQ(ScreenText(13, 53, 25), " Save the file in the active edit window ");
}

TEST_F(MenuBarTest, OtherKeysPassUnchangedButRewriteTheStatusLine) {
  Variant(1);
  menu.MMcnt = 2;
  ShowComment();
  EXPECT_EQ(ChkHKey(platform::CharKey('z')), platform::CharKey('z'));
  EXPECT_EQ(ChkHKey(key::Down), key::Down);
  EXPECT_EQ(menu.PCur, 3);
  EXPECT_EQ(ScreenText(13, 50, 25), " Reads the programmed data from radio ");
  menu.MMcnt = 5;
  EXPECT_EQ(ChkHKey(platform::CharKey('u')), platform::CharKey('u'));
}

TEST_F(MenuBarTest, CloseWithoutAnOpenMenuOnlyRestoresTheTitle) {
  Variant(1);
  ShowMainMenu();
  auto drawn = platform::Video().cells;
  ytOpenWindowXy(10, 10, 20, 15, 0, 7, 2);  // a dialog that is not a menu
  // Taken before the title is opened, so a match after CloseMMenu shows both the title restored
  // and the dialog untouched.
  auto with_dialog = platform::Video().cells;
  menu.MMcnt = 5;
  OpenTitle(5);
  CloseMMenu();
  EXPECT_EQ(windows.WCnT, 1);
  EXPECT_EQ(platform::Video().cells, with_dialog);
  ytCloseWindow();
  EXPECT_EQ(platform::Video().cells, drawn);
}

}  // namespace
}  // namespace kb
