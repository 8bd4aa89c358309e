// The home channel, priority channel and serial number dialogs, opened from
// the sYstem menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/number_dialogs.h"
#include "menu_fixture.h"
#include "model/image_codec.h"
#include "model/image_layout.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using test::Attr;
using test::ScreenText;

// Opens the sYstem menu's dialogs through the main loop. A dialog reads its keys inside the
// EditKey call that opens it, so a test queues the whole entry first and then opens the dialog.
// One that runs out of keys ends in an exception, which RunUntilItWaits uses to look at a dialog
// still open.
class NumberDialogTest : public test::MenuTest {
 protected:
  // Opens the dialog of the sYstem menu's row with the keys queued for it.
  void Dialog(int row) {
    // Set before F2 so that the menu opens with its bar on this row and the Enter picks it without
    // any arrow keys.
    menu.SCur = row;
    Loop({key::F2, key::Enter});
  }
  // Clears the field (the cursor starts on its first character).
  void ClearField() { Keys({key::Del, key::Del, key::Del, key::Del, key::Del, key::Del}); }
};

TEST_F(NumberDialogTest, TheDialogsAsShown) {
  // field_to is the last blue column. The field starts at 69, one column before the value, and
  // ends one column after it: two digits in 70 and 71 give 72, six digits in 70 to 75 give 76.
  struct Case {
    int row;
    const char* title;
    const char* prompt;
    int field_to;
    const char* value;
  };
  const Case cases[] = {
      {5, " Home Channel ", "Set CH : ", 72, "01"},
      {6, " Pri Channel ", "Set CH : ", 72, "01"},
      {3, " Set serial no ", "Set NO : ", 76, "000000"},
  };
  // These two variants cover both outcomes of PlainStyle(), on which the prompt and value colours
  // depend.
  for (char variant : {char(1), '2'}) {
    for (const Case& c : cases) {
      StartIn(variant);
      SCOPED_TRACE(testing::Message() << "variant " << int(variant) << " row " << c.row);
      menu.SCur = c.row;
      EditKey(key::F2);
      RunUntilItWaits(key::Enter);
      // 0xC9 and 0xBC are the upper left and lower right corners of a double-line frame in the PC
      // character set, so the frame spans columns 55 to 78 and rows 3 to 5.
      EXPECT_EQ(ShownChar(55, 3), 0xC9);
      EXPECT_EQ(ShownChar(78, 5), 0xBC);
      std::string title = c.title;
      EXPECT_EQ(ShownText(60, 3, static_cast<int>(title.size())), title);
      EXPECT_EQ(ShownAttr(60, 3), Attr(ui.white, ui.gray));
      EXPECT_EQ(ShownText(60, 4, 9), c.prompt);
      EXPECT_EQ(ShownAttr(60, 4), PlainStyle() ? Attr(ui.black, ui.cyan) : Attr(ui.white, ui.gray));
      EXPECT_EQ(ShownAttr(69, 4), Attr(ui.white, ui.blue));
      EXPECT_EQ(ShownAttr(c.field_to, 4), Attr(ui.white, ui.blue));
      std::string value = c.value;
      EXPECT_EQ(ShownText(70, 4, static_cast<int>(value.size())), value);
      EXPECT_EQ(ShownAttr(70, 4), PlainStyle() ? Attr(ui.black, ui.cyan) : Attr(ui.white, ui.green));
      EXPECT_EQ(hl.console->last.cur_shape, ui.ICURSOR);
      EXPECT_EQ(hl.console->last.cur_x, 70);
      EXPECT_EQ(hl.console->last.cur_y, 4);
      // The menu's window and the dialog over it.
      EXPECT_EQ(windows.WCnT, 2);
    }
  }
}

// What each entry stores, with the dialog's flag off and on.
TEST_F(NumberDialogTest, ChannelEntries) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // after the dialog opened on "01"
    int flag;
    const char* stored;
  };
  const int del = key::Del, enter = key::Enter;
  auto ch = [](char c) { return platform::CharKey(static_cast<unsigned char>(c)); };
  // With the flag off, an entry that gives no channel falls back to "01"; with it on, the old
  // number is kept. Entries of two characters that give no number are refused under either flag:
  // the Esc in those rows dismisses the message and the last Enter accepts the number proposed in
  // the field. Where two Dels come first they empty the field, so that the next character stands
  // alone.
  const Case cases[] = {
      {"07", {ch('0'), ch('7'), enter}, 1, "07"},
      {"7 then a space", {ch('7'), ch(' '), enter}, 1, "07"},
      {"12 with the flag off", {ch('1'), ch('2'), enter}, 0, "12"},
      {"99", {ch('9'), ch('9'), enter}, 1, "99"},
      {"1x: its leading digit", {ch('1'), ch('x'), enter}, 1, "01"},
      {"one digit, flag off", {del, del, ch('7'), enter}, 0, "07"},
      {"one digit, flag on", {del, del, ch('7'), enter}, 1, "07"},
      {"1 alone, flag off", {del, del, ch('1'), enter}, 0, "01"},
      {"9 alone, flag off", {del, del, ch('9'), enter}, 0, "09"},
      {"0 alone, flag off", {del, del, ch('0'), enter}, 0, "01"},
      {"a letter alone, flag on: the old number", {del, del, ch('x'), enter}, 1, "34"},
      {"empty, flag off", {del, del, enter}, 0, "01"},
      {"empty, flag on: the old number", {del, del, enter}, 1, "34"},
      {"0 alone, flag on: the old number", {del, del, ch('0'), enter}, 1, "34"},
      {"00, then Enter on the proposal", {ch('0'), ch('0'), enter, key::Esc, enter}, 1, "01"},
      {"two letters", {ch('a'), ch('b'), enter, key::Esc, enter}, 0, "01"},
      {" 5: not a number", {ch(' '), ch('5'), enter, key::Esc, enter}, 1, "01"},
  };
  for (int row : {5, 6}) {
    for (const Case& c : cases) {
      Restart(1, 1);
      ShowMainMenu();
      SCOPED_TRACE(testing::Message() << "row " << row << ": " << c.what);
      // The home and priority channels must behave alike, so one table serves both; the row
      // selects the string and the flag that belong to it.
      std::string& text = row == 5 ? data.HomeChStr : data.PriChStr;
      // Rows that expect the old number start from "34", since starting from "01" would not tell
      // keeping it from falling back to channel 1.
      text = std::string(c.stored) == "34" ? "34" : "01";
      (row == 5 ? data.HomeChEd : data.PScanEd) = static_cast<std::uint8_t>(c.flag);
      for (int k : c.keys) hl.console->push(k);
      menu.SCur = row;
      EditKey(key::F2);
      EditKey(key::Enter);
      EXPECT_EQ(text, c.stored);
      EXPECT_EQ(ScreenText(42, 43, row), c.stored);
      EXPECT_EQ(CellAttr(42, row), BarAttr());
      EXPECT_TRUE(hl.console->keys.empty());
      // The dialog has closed but its menu is still open, which is also why JFlag is 2.
      EXPECT_EQ(windows.WCnT, 1);
      EXPECT_EQ(data.JFlag, 2u);
      EXPECT_EQ(Shape(), ui.OFF);
      EXPECT_EQ((row == 5 ? data.HomeChEd : data.PScanEd), c.flag);  // only read
    }
  }
}

TEST_F(NumberDialogTest, ARefusedNumberIsAnsweredWithTheLowestChannelThatTransmits) {
  // Records 6 and 11 are channels 7 and 12. Both have a transmit frequency, so 07 is the lower of
  // two candidates, and channel 3 below them has to be passed over.
  Program(6, "150.0000", "150.5000");
  Program(11, "151.0000", "151.5000");
  data.ChBuf[2].RxFStr = "150.0000";  // receive only: not proposed
  Type("00");
  Keys({key::Enter, key::Esc});  // the message, then the proposal in the field
  menu.SCur = 5;
  EditKey(key::F2);
  RunUntilItWaits(key::Enter);
  EXPECT_EQ(ShownText(70, 4, 2), "07");
  EXPECT_EQ(windows.WCnT, 2);  // the dialog is still open
  EXPECT_EQ(data.HomeChStr, "01");
  // While the dialog is open the menu shows the refused entry ("01" with
  // the flag off).
  EXPECT_EQ(ShownText(42, 5, 2), "01");
  EXPECT_EQ(ProposedChannel(), "07");
}

TEST_F(NumberDialogTest, TheMessageOfARefusal) {
  // With the flag on, the menu behind the message shows the refused "00" itself, unlike the "01"
  // it shows with the flag off.
  data.PScanEd = 1;
  Type("00");
  // Just the Enter that submits the entry; with no key left for the message, the run stops while
  // it is displayed.
  Keys({key::Enter});
  menu.SCur = 6;
  EditKey(key::F2);
  RunUntilItWaits(key::Enter);
  // The message window over the dialog, waiting for its key.
  EXPECT_EQ(ShownText(29, 12, 22), "  Invalid Channel No. ");
  EXPECT_EQ(ShownText(33, 10, 14), " System Error ");
  EXPECT_EQ(ShownText(42, 6, 2), "00");
}

TEST_F(NumberDialogTest, EscKeepsTheNumberAndTheMenuValue) {
  data.PScanEd = 1;
  // A number other than "01" makes a fallback to channel 1 visible.
  data.PriChStr = "05";
  // Straight away, and after a refused entry whose proposal was not taken.
  const std::vector<std::vector<int>> runs = {
      {platform::CharKey('3'), key::Esc},
      {platform::CharKey('0'), platform::CharKey('0'), key::Enter, key::Esc, key::Esc},
  };
  for (const auto& keys : runs) {
    for (int k : keys) hl.console->push(k);
    menu.SCur = 6;
    EditKey(key::F2);
    EditKey(key::Enter);
    EXPECT_EQ(data.PriChStr, "05");
    EXPECT_EQ(ScreenText(42, 43, 6), "05");
    EXPECT_TRUE(hl.console->keys.empty());
    EXPECT_EQ(windows.WCnT, 1);
    // Closes the menu, so that the F2 of the next run opens it afresh.
    EditKey(key::Esc);
  }
}

// What the menu line shows is what the file and the radio get: six digits.
TEST_F(NumberDialogTest, SerialNumberEntries) {
  struct Case {
    const char* typed;     // over a cleared field, then Enter
    const char* stored;
  };
  // Short entries are filled with zeros on the left, so "12" becomes "000012", and an empty field
  // counts as zero instead of keeping the old number.
  const Case cases[] = {
      {"654321", "654321"},
      {"12", "000012"},
      {"7", "000007"},
      {"", "000000"},
      {"000000", "000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Restart(1, 1);
    ShowMainMenu();
    data.SerNo = "123456";
    ClearField();
    Type(c.typed);
    Keys({key::Enter});
    Dialog(3);
    EXPECT_EQ(data.SerNo, c.stored);
    EXPECT_EQ(ScreenText(39, 44, 3), c.stored);
    EXPECT_EQ(CellAttr(39, 3), BarAttr());
    EXPECT_TRUE(hl.speaker->tones.empty());
    EXPECT_EQ(windows.WCnT, 1);
    EXPECT_EQ(Shape(), ui.OFF);
    // ConParaEep writes the settings into eepdata. The serial number lies in three consecutive
    // entries there, which are joined to compare all six digits with what the menu shows.
    ConParaEep();
    std::string image;
    for (int i = 0; i < 3; ++i) image.append(data.eepdata[kEepSerial + i].begin(), data.eepdata[kEepSerial + i].end());
    EXPECT_EQ(image, c.stored);
  }
}

// A character that is not a digit is refused at Enter: the warning tone, and
// the dialog stays with the entry to mend.
TEST_F(NumberDialogTest, SerialNumberRefusesWhatIsNotADigit) {
  // Refused, then mended and taken, or left with Esc.
  enum class Then { Wait, Mend, Esc };
  // Blanks count as wrong characters too, both leading and in the middle, as do a sign and a
  // decimal point.
  for (const char* typed : {"12a", "a", "12 34", " 12", "1.5", "-1"}) {
    for (Then then : {Then::Wait, Then::Mend, Then::Esc}) {
      SCOPED_TRACE(testing::Message() << typed << " then " << static_cast<int>(then));
      Restart(1, 1);
      ShowMainMenu();
      data.SerNo = "123456";
      ClearField();
      Type(typed);
      Keys({key::Enter});
      if (then == Then::Wait) {
        menu.SCur = 3;
        EditKey(key::F2);
        RunUntilItWaits(key::Enter);
        // Exactly one tone, so the refusal sounds once and the earlier keys make no sound.
        EXPECT_EQ(hl.speaker->tones, (std::vector<platform::RecordingSpeaker::Sound>{{65, 100}}));
        EXPECT_EQ(windows.WCnT, 2) << "the dialog is still open";
        EXPECT_EQ(ShownText(70, 4, static_cast<int>(std::string(typed).size())), typed);
        EXPECT_EQ(data.SerNo, "123456");
        EXPECT_EQ(ShownText(39, 3, 6), "123456");
        // The dialog was left by the exception while still open; the Restart of the next round
        // sets everything up again.
        continue;
      }
      if (then == Then::Mend) {
        // The refused entry is still in the field, so it has to be deleted before the new one. Six
        // Dels are enough for the longest here, "12 34" with five characters.
        ClearField();
        Type("42");
        Keys({key::Enter});
      } else {
        Keys({key::Esc});
      }
      Dialog(3);
      EXPECT_EQ(data.SerNo, then == Then::Mend ? "000042" : "123456");
      EXPECT_EQ(ScreenText(39, 44, 3), data.SerNo);
      EXPECT_TRUE(hl.console->keys.empty());
      EXPECT_EQ(windows.WCnT, 1);
    }
  }
}

TEST_F(NumberDialogTest, SerialNumberEscKeepsTheNumberTheMenuShows) {
  Type("654321");
  Keys({key::Enter});
  Dialog(3);
  Type("999");
  Keys({key::Esc});
  // The menu stayed open on the same row after the first dialog, so Enter alone opens it again and
  // reads the queued keys.
  EditKey(key::Enter);
  EXPECT_EQ(data.SerNo, "654321");
  EXPECT_EQ(ScreenText(39, 44, 3), "654321");
  // The field takes at most six characters.
  ClearField();
  // The seventh digit is dropped and the first six are kept.
  Type("1234567");
  Keys({key::Enter});
  EditKey(key::Enter);
  EXPECT_EQ(data.SerNo, "123456");
}

TEST_F(NumberDialogTest, ThePlainStyleGetsItsBarAndCursorBack) {
  StartIn('2');
  Type("42");
  Keys({key::Enter});
  menu.SCur = 5;
  EditKey(key::F2);
  EditKey(key::Enter);
  EXPECT_EQ(data.HomeChStr, "42");
  // The bar must be whole again over its full width, including the columns of the new value at 42
  // and 43. ASSERT stops at the first wrong column instead of reporting up to 38 of them.
  for (int x = 12; x <= 49; ++x) ASSERT_EQ(CellAttr(x, 5), Attr(ui.red, ui.green)) << x;
  // In the plain style the cursor stays visible in a menu and sits on the bar, whereas variant 1
  // hides it.
  EXPECT_EQ(Shape(), platform::kNormalCursorShape);
  EXPECT_EQ(CursorX(), 13);
  EXPECT_EQ(CursorY(), 5);
}

}  // namespace
}  // namespace kb
