// The scan settings dialog, opened from the sYstem menu: its groups, the
// focus ring with its skips, changing choices with their redraws, the
// palette of the plain styles, and what Enter and Esc store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/scan_dialog.h"
#include "menu_fixture.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using test::Attr;

// The five values in their order: scan, attack, resume, priority scan,
// sample period.
struct Scan {
  int scan, attack, resume, pri, period;
  bool operator==(const Scan&) const = default;
};
Scan Stored() { return {data.ScanEd, data.ScanWTime, data.ScanDTime, data.PScanEd, data.PriSTime}; }
void Store(const Scan& s) {
  data.ScanEd = static_cast<std::uint8_t>(s.scan);
  data.ScanWTime = static_cast<std::uint8_t>(s.attack);
  data.ScanDTime = static_cast<std::uint8_t>(s.resume);
  data.PScanEd = static_cast<std::uint8_t>(s.pri);
  data.PriSTime = static_cast<std::uint8_t>(s.period);
}

class ScanDialogTest : public test::MenuTest {
 protected:
  // Opens the dialog with the queued keys; it stays as it was shown when
  // they ran out.
  void ShowAfter(const std::vector<int>& keys) {
    for (int k : keys) hl.console->push(k);
    menu.SCur = 11;
    EditKey(key::F2);
    RunUntilItWaits(key::Enter);
  }
  // Runs the dialog to its end with the keys.
  void Run(const std::vector<int>& keys) {
    for (int k : keys) hl.console->push(k);
    menu.SCur = 11;
    Loop({key::F2, key::Enter});
    EXPECT_TRUE(hl.console->keys.empty());
  }
  // The group the shown cursor stands in.
  int FocusShown() const {
    int x = hl.console->last.cur_x, y = hl.console->last.cur_y;
    if (x == 24 && (y == 8 || y == 9)) return 0;
    if (x == 24 && y >= 11 && y <= 15) return 1;
    if (x == 24 && y >= 17 && y <= 21) return 2;
    if (x == 42 && (y == 8 || y == 9)) return 3;
    if (x == 42 && y >= 13 && y <= 17) return 4;
    return -1;
  }
};

TEST_F(ScanDialogTest, OpensWithTheFocusOnTheScanFunction) {
  Store({1, 2, 3, 0, 4});
  ShowAfter({});
  EXPECT_EQ(ShownChar(19, 6), 0xC9);
  EXPECT_EQ(ShownChar(75, 23), 0xBC);
  EXPECT_EQ(ShownText(45, 6, 6), " Scan ");
  EXPECT_EQ(ShownAttr(45, 6), Attr(15, 7));
  struct Label {
    int x, y;
    const char* text;
    uchar attr;
  };
  const Label labels[] = {
      {22, 7, "Scan Function", Attr(15, 7)},         {22, 10, "Attack Time", Attr(0, 7)},
      {22, 16, "Resume Time", Attr(0, 7)},           {40, 7, "Priority Scan Setting", Attr(0, 7)},
      {40, 12, "Priority Channel Sample Period", Attr(8, 7)},
  };
  for (const Label& l : labels) {
    std::string text = l.text;
    EXPECT_EQ(ShownText(l.x, l.y, static_cast<int>(text.size())), text);
    EXPECT_EQ(ShownAttr(l.x, l.y), l.attr) << text;
  }
  struct Button {
    int x, y;
    const char* text;
  };
  const Button buttons[] = {
      {22, 8, " ( ) Off     "}, {22, 9, " (X) On      "}, {22, 11, " ( ) 0 sec"},
      {22, 13, " (X) 2 sec"},     {22, 15, " ( ) 4 sec"},     {22, 20, " (X) 3 sec"},
      {40, 8, " (X) Off             "}, {40, 9, " ( ) On              "},
      {40, 13, " ( ) 0.5  sec"}, {40, 14, " ( ) 1.0  sec"}, {40, 17, " (X) 2.5  sec"},
  };
  for (const Button& b : buttons) {
    std::string text = b.text;
    EXPECT_EQ(ShownText(b.x, b.y, static_cast<int>(text.size())), text) << b.y;
  }
  // The focused group's chosen button is lit; group 3 all black on cyan;
  // the sample period dimmed.
  for (int x = 22; x <= 34; ++x) ASSERT_EQ(ShownAttr(x, 9), Attr(15, 3)) << x;
  EXPECT_EQ(ShownAttr(35, 9), Attr(15, 7));  // the window behind the button
  EXPECT_EQ(ShownAttr(22, 8), Attr(0, 3));
  EXPECT_EQ(ShownAttr(22, 13), Attr(0, 3));
  EXPECT_EQ(ShownAttr(40, 8), Attr(0, 3));
  EXPECT_EQ(ShownAttr(55, 8), Attr(0, 3));
  EXPECT_EQ(ShownAttr(40, 17), Attr(8, 3));
  EXPECT_EQ(ShownAttr(72, 15), Attr(8, 3));
  EXPECT_EQ(hl.console->last.cur_shape, ui.ICURSOR);
  EXPECT_EQ(FocusShown(), 0);
  EXPECT_EQ(hl.console->last.cur_y, 9);
  EXPECT_EQ(windows.WCnT, 2);
}

TEST_F(ScanDialogTest, TheUnchosenOneSecondSampleButtonAsDrawnNormallyAndDimmed) {
  Store({0, 0, 0, 1, 0});
  ShowAfter({});
  EXPECT_EQ(ShownText(40, 14, 13), " ( ) 1.0 sec ");
  EXPECT_EQ(ShownAttr(40, 14), Attr(0, 3));
  // Priority scan off: the group is drawn again, dimmed.
  Store({0, 0, 0, 1, 0});
  ShowAfter({key::Tab, key::Up});
  EXPECT_EQ(ShownText(40, 14, 13), " ( ) 1.0  sec");
  EXPECT_EQ(ShownAttr(40, 14), Attr(8, 3));
  EXPECT_EQ(ShownAttr(40, 12), Attr(8, 7));
}

// Tab and Shift+Tab from the scan function, for each On/Off combination of
// scan and priority scan.
TEST_F(ScanDialogTest, FocusRing) {
  struct Case {
    int scan, pri;
    std::vector<int> tab, shift_tab;  // the groups reached one key after the other
  };
  const Case cases[] = {
      {1, 1, {1, 2, 3, 4, 0}, {4, 3, 2, 1, 0}},
      {1, 0, {1, 2, 3, 0}, {3, 2, 1, 0}},
      {0, 1, {3, 4, 0}, {4, 3, 0}},
      {0, 0, {3, 0}, {3, 0}},
  };
  for (const Case& c : cases) {
    for (bool backwards : {false, true}) {
      const std::vector<int>& ring = backwards ? c.shift_tab : c.tab;
      for (int ctrl : {0, 1}) {
        int key = backwards ? (ctrl ? key::CtrlLeft : key::ShiftTab)
                            : (ctrl ? key::CtrlRight : key::Tab);
        for (size_t n = 1; n <= ring.size(); ++n) {
          Restart(1, 1);
          ShowMainMenu();
          Store({c.scan, 1, 2, c.pri, 3});
          ShowAfter(std::vector<int>(n, key));
          SCOPED_TRACE(testing::Message() << "scan " << c.scan << " pri " << c.pri
                                          << (backwards ? " backwards " : " ") << n);
          int g = ring[n - 1];
          EXPECT_EQ(FocusShown(), g);
          // The focused group's label and chosen span are white, the left
          // ones black again.
          const int label_x[] = {22, 22, 22, 40, 40}, label_y[] = {7, 10, 16, 7, 12};
          for (int other = 0; other < 5; ++other) {
            bool dimmed = (other == 1 || other == 2) ? !c.scan : other == 4 ? !c.pri : false;
            uchar want = other == g ? Attr(15, 7) : dimmed ? Attr(8, 7) : Attr(0, 7);
            EXPECT_EQ(ShownAttr(label_x[other], label_y[other]), want) << "group " << other;
          }
          EXPECT_EQ(ShownAttr(hl.console->last.cur_x + 2, hl.console->last.cur_y), Attr(15, 3));
        }
      }
    }
  }
}

TEST_F(ScanDialogTest, UpAndDownWrapInTheFocusedGroup) {
  Store({1, 0, 4, 1, 2});
  ShowAfter({key::Tab, key::Up});
  EXPECT_EQ(ShownText(22, 15, 10), " (X) 4 sec");
  EXPECT_EQ(ShownText(22, 11, 10), " ( ) 0 sec");
  EXPECT_EQ(ShownAttr(22, 15), Attr(15, 3));
  EXPECT_EQ(ShownAttr(35, 15), Attr(15, 3));
  EXPECT_EQ(ShownAttr(22, 11), Attr(0, 3));
  EXPECT_EQ(hl.console->last.cur_y, 15);
  Store({1, 0, 4, 1, 2});
  ShowAfter({key::Tab, key::Tab, key::Down});
  EXPECT_EQ(ShownText(22, 17, 10), " (X) 0 sec");
  EXPECT_EQ(ShownText(22, 21, 10), " ( ) 4 sec");
  EXPECT_EQ(hl.console->last.cur_y, 17);
  // Off and On wrap both ways.
  Store({1, 0, 4, 1, 2});
  ShowAfter({key::Down, key::Down});
  EXPECT_EQ(ShownText(22, 9, 5), " (X) ");
  EXPECT_EQ(ShownText(22, 8, 5), " ( ) ");
}

TEST_F(ScanDialogTest, SwitchingAFunctionOnRedrawsItsGroupsWithTheirChoices) {
  Store({0, 3, 1, 0, 4});
  ShowAfter({key::Down});  // scan function On
  EXPECT_EQ(ShownAttr(22, 10), Attr(0, 7));
  EXPECT_EQ(ShownText(22, 14, 10), " (X) 3 sec");
  EXPECT_EQ(ShownText(22, 18, 10), " (X) 1 sec");
  EXPECT_EQ(ShownAttr(22, 14), Attr(0, 3));
  EXPECT_EQ(ShownAttr(35, 20), Attr(0, 3));
  Store({0, 3, 1, 0, 4});
  ShowAfter({key::Tab, key::Up});  // priority scan On
  EXPECT_EQ(ShownAttr(40, 12), Attr(0, 7));
  const char* periods[] = {" ( ) 0.5  sec", " ( ) 1.0 sec", " ( ) 1.5  sec", " ( ) 2.0  sec",
                           " (X) 2.5  sec"};
  for (int i = 0; i < 5; ++i) {
    std::string text = periods[i];
    EXPECT_EQ(ShownText(40, 13 + i, static_cast<int>(text.size())), text);
    EXPECT_EQ(ShownAttr(40, 13 + i), Attr(0, 3));
  }
  // And off again: dimmed.
  Store({1, 3, 1, 0, 4});
  ShowAfter({key::Up});
  EXPECT_EQ(ShownAttr(22, 10), Attr(8, 7));
  EXPECT_EQ(ShownAttr(22, 14), Attr(8, 3));
  EXPECT_EQ(ShownText(22, 14, 10), " (X) 3 sec");
}

TEST_F(ScanDialogTest, EnterStoresExactlyTheFiveValues) {
  Store({0, 1, 2, 0, 0});
  data.PriChStr = "07";
  ProgramData before = data;
  // Scan on, attack 1 -> 2, resume 2 -> 1, priority scan on, period 0 -> 3.
  Run({key::Down, key::Tab, key::Down, key::Tab, key::Up, key::Tab, key::Down, key::Tab,
       key::Down, key::Down, key::Down, key::Enter});
  EXPECT_EQ(Stored(), (Scan{1, 2, 1, 1, 3}));
  EXPECT_EQ(data.ChBuf, before.ChBuf);
  EXPECT_EQ(data.PriChStr, "07");
  EXPECT_EQ(data.SerNo, before.SerNo);
  EXPECT_EQ(data.HomeChStr, before.HomeChStr);
  EXPECT_EQ(data.PSavTim, before.PSavTim);
  EXPECT_EQ(data.PSavEd, before.PSavEd);
  EXPECT_EQ(data.TOTTime, before.TOTTime);
  EXPECT_EQ(data.BeepEd, before.BeepEd);
  EXPECT_EQ(windows.WCnT, 1);
  EXPECT_EQ(Shape(), ui.OFF);
}

TEST_F(ScanDialogTest, PriorityScanOffStoresNoSamplePeriod) {
  Store({1, 4, 4, 1, 3});
  data.PriChStr = "07";
  // Priority scan off; the times keep their values while their function is off.
  Run({key::Tab, key::Tab, key::Tab, key::Down, key::ShiftTab, key::ShiftTab, key::ShiftTab,
       key::Up, key::Enter});
  EXPECT_EQ(Stored(), (Scan{0, 4, 4, 0, 0}));
}

// Priority scan on takes any channel from the first to the last.
TEST_F(ScanDialogTest, PriorityScanTakesEveryChannelOfTheSet) {
  for (const char* pri : {"01", "42", "99"}) {
    SCOPED_TRACE(pri);
    Restart(1, 1);
    ShowMainMenu();
    Store({0, 0, 3, 0, 0});
    data.PriChStr = pri;
    Run({key::Tab, key::Down, key::Enter});
    EXPECT_EQ(Stored(), (Scan{0, 0, 3, 1, 0}));
    EXPECT_EQ(windows.WCnT, 1) << "the dialog closed";
  }
}

TEST_F(ScanDialogTest, PriorityScanNeedsAPriorityChannel) {
  for (const char* pri : {"00", "ab"}) {
    SCOPED_TRACE(pri);
    Restart(1, 1);
    ShowMainMenu();
    Store({0, 0, 3, 0, 0});
    data.PriChStr = pri;
    // Enter refused with the message; the choices stay and Esc leaves.
    ShowAfter({key::Tab, key::Down, key::Enter});
    EXPECT_EQ(ShownText(25, 12, 30), "  Invalid Priority Channel No.");
    EXPECT_EQ(ShownText(33, 10, 14), " System Error ");
    // Esc after the refusal stores nothing.
    Restart(1, 1);
    ShowMainMenu();
    Store({0, 0, 3, 0, 0});
    data.PriChStr = pri;
    Run({key::Tab, key::Down, key::Enter, key::Esc, key::Esc});
    EXPECT_EQ(Stored(), (Scan{0, 0, 3, 0, 0}));
    // After it the choices are as they were: priority scan off again and
    // the scan function on, then Enter stores.
    Run({key::Tab, key::Down, key::Enter, key::Esc, key::Down, key::ShiftTab, key::Down,
         key::Enter});
    EXPECT_EQ(Stored(), (Scan{1, 0, 3, 0, 0}));
  }
}

TEST_F(ScanDialogTest, EscAfterChangesStoresNothing) {
  Store({1, 2, 3, 1, 4});
  Run({key::Down, key::Tab, key::Down, key::Tab, key::Up, key::Tab, key::Down, key::Esc});
  EXPECT_EQ(Stored(), (Scan{1, 2, 3, 1, 4}));
  EXPECT_EQ(windows.WCnT, 1);
  EXPECT_EQ(data.JFlag, 2u);
}

TEST_F(ScanDialogTest, ThePlainStylesSwapThePaletteWhileItIsOpen) {
  for (char variant : {'2', '3', '1', char(1)}) {
    for (int way_out : {key::Enter, key::Esc}) {
      StartIn(variant);
      const UiState normal = ui;
      data.PriChStr = "05";
      ShowAfter({});
      bool plain = variant == '2' || variant == '3';
      // A label without the focus is drawn in `black`, the focused one in `white`.
      EXPECT_EQ(ShownAttr(40, 7) & 0x0F, plain ? 15 : 0) << variant;
      EXPECT_EQ(ShownAttr(22, 7) & 0x0F, plain ? 0 : 15) << variant;
      EXPECT_EQ(ui.black, normal.black);  // put back however the dialog is left
      StartIn(variant);
      Run({key::Down, way_out});
      EXPECT_EQ(ui.black, normal.black);
      EXPECT_EQ(ui.white, normal.white);
      EXPECT_EQ(ui.dgray, normal.dgray);
    }
  }
}

}  // namespace
}  // namespace kb
