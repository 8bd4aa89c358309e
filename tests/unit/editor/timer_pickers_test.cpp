// The power saving and time-out pickers on their sYstem menu lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/timer_pickers.h"
#include "menu_fixture.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "support/headless.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using platform::RecordingSpeaker;
using test::A;
using test::ScreenText;

// A refused Up or Down must leave exactly this sound on the recording speaker.
constexpr RecordingSpeaker::Sound kKeyError{400, 150};

// Each picker edits a value shown in columns 39 to 46 of its own menu row, so the helpers take the
// row and the tests pick the matching data field by it.
class TimerPickerTest : public test::MenuTest {
 protected:
  // Enter on the picker's row (8 power saving, 9 time-out) with the keys.
  void Pick(int row, const std::vector<int>& keys) {
    // The keys are queued before the menu opens because the picker reads them itself while Enter
    // is still being handled; Loop gets only the two keys that lead to it.
    for (int k : keys) hl.console->push(k);
    menu.SCur = row;
    Loop({key::F2, key::Enter});
    // A key left over would mean that the picker closed too early.
    EXPECT_TRUE(hl.console->keys.empty());
  }
  // Leaves the picker open, without a closing key, so that ShownText and ShownAttr see it as it
  // was when the queue ran dry.
  void ShowWhilePicking(int row, const std::vector<int>& keys) {
    for (int k : keys) hl.console->push(k);
    menu.SCur = row;
    EditKey(key::F2);
    RunUntilItWaits(key::Enter);
  }
  static std::string Value(int row) { return ScreenText(39, 46, row); }
};

// Index 4 is the last of the five power saving texts and 15 the last of the sixteen time-outs; one
// Space from either goes to index 0, OFF, without a sound.
TEST_F(TimerPickerTest, SpaceWrapsAtTheLastText) {
  struct Case {
    int row, stored;
    const char* before;
  };
  for (const Case& c : {Case{8, 4, "1200mSEC"}, Case{9, 15, "225 SEC "}}) {
    (c.row == 8 ? data.PSavTim : data.TOTTime) = static_cast<std::uint8_t>(c.stored);
    ShowWhilePicking(c.row, {});
    EXPECT_EQ(ShownText(39, c.row, 8), c.before);
    EXPECT_EQ(ShownAttr(39, c.row), A(ui.white, ui.green));
    ShowWhilePicking(c.row, {key::Space});
    EXPECT_EQ(ShownText(39, c.row, 8), "OFF     ");
    EXPECT_EQ(ShownAttr(39, c.row), A(ui.white, ui.green));
    EXPECT_TRUE(hl.speaker->tones.empty());
    // The picker was left waiting above, so the next row starts from a fresh program and menu.
    Restart(1, 1);
    ShowMainMenu();
  }
}

// Unlike Space, the arrows do not wrap: the text stays and one tone sounds.
TEST_F(TimerPickerTest, UpAndDownStopAtTheEndsWithTheKeyErrorTone) {
  struct Case {
    int row, stored, key;
    const char* shown;
  };
  const Case cases[] = {
      {8, 4, key::Up, "1200mSEC"},
      {8, 0, key::Down, "OFF     "},
      {9, 15, key::Up, "225 SEC "},
      {9, 0, key::Down, "OFF     "},
  };
  for (const Case& c : cases) {
    Restart(1, 1);
    ShowMainMenu();
    (c.row == 8 ? data.PSavTim : data.TOTTime) = static_cast<std::uint8_t>(c.stored);
    ShowWhilePicking(c.row, {c.key});
    EXPECT_EQ(ShownText(39, c.row, 8), c.shown);
    EXPECT_EQ(hl.speaker->tones, std::vector<RecordingSpeaker::Sound>{kKeyError});
  }
}

// PSavEd runs opposite to the index: 1 when OFF is stored, 0 for a time. Five Spaces from 0 pass
// 1, 2, 3 and 4 and return to 0, so that case expects PSavEd 1. The time-out rows hold -1, which
// skips the check.
TEST_F(TimerPickerTest, EnterStoresTheIndexShown) {
  struct Case {
    int row;
    std::vector<int> keys;
    int stored;
    const char* shown;
    int psaved;  // PSavEd after it, power saving only
  };
  const Case cases[] = {
      {8, {key::Up, key::Enter}, 1, "300mSEC ", 0},
      {8, {key::Up, key::Up, key::Up, key::Up, key::Down, key::Enter}, 3, "900mSEC ", 0},
      {8, {key::Space, key::Space, key::Space, key::Space, key::Space, key::Enter}, 0, "OFF     ", 1},
      {8, {key::Space, key::Enter}, 1, "300mSEC ", 0},
      {9, {key::Up, key::Up, key::Up, key::Enter}, 3, "45  SEC ", -1},
      {9, {key::Up, key::Up, key::Up, key::Up, key::Up, key::Up, key::Up, key::Enter}, 7,
       "105 SEC ", -1},
  };
  for (const Case& c : cases) {
    Restart(1, 1);
    ShowMainMenu();
    Pick(c.row, c.keys);
    EXPECT_EQ(c.row == 8 ? data.PSavTim : data.TOTTime, c.stored);
    if (c.psaved >= 0) {
      EXPECT_EQ(data.PSavEd, c.psaved);
    }
    EXPECT_EQ(Value(c.row), c.shown);
    EXPECT_EQ(CellAttr(39, c.row), BarAttr());
    EXPECT_EQ(windows.WCnT, 1);
    EXPECT_EQ(data.JFlag, 2u);
  }
  // Back to off: power saving off again.
  Pick(8, {key::Up, key::Enter});
  Pick(8, {key::Down, key::Enter});
  EXPECT_EQ(data.PSavTim, 0);
  EXPECT_EQ(data.PSavEd, 1);
}

// Up and Space move the display from index 2 to 4, yet Esc must bring back 600mSEC and leave both
// fields alone.
TEST_F(TimerPickerTest, EscShowsAndKeepsTheStoredValue) {
  data.PSavTim = 2;
  data.PSavEd = 0;
  data.TOTTime = 9;
  Pick(8, {key::Up, key::Space, key::Esc});
  EXPECT_EQ(data.PSavTim, 2);
  EXPECT_EQ(data.PSavEd, 0);
  EXPECT_EQ(Value(8), "600mSEC ");
  EXPECT_EQ(CellAttr(39, 8), A(ui.black, ui.green));
  Pick(9, {key::Down, key::Down, Letter('x'), key::Tab, key::Esc});
  EXPECT_EQ(data.TOTTime, 9);
  EXPECT_EQ(Value(9), "135 SEC ");
}

// F2 draws the stored values without a picker being opened. Past OFF the texts are multiples of
// the index: 300 mSEC steps for power saving, 15 SEC steps for the time-out, so index 9 reads 135.
TEST_F(TimerPickerTest, EveryTextOfTheLists) {
  const char* power[] = {"OFF     ", "300mSEC ", "600mSEC ", "900mSEC ", "1200mSEC"};
  for (int i = 0; i < 5; ++i) {
    data.PSavTim = static_cast<std::uint8_t>(i);
    EditKey(key::F2);
    EXPECT_EQ(Value(8), power[i]);
    EXPECT_EQ(CellAttr(39, 8), MenuAttr());
  }
  const char* timeout[] = {"OFF     ", "15  SEC ", "30  SEC ", "45  SEC ", "60  SEC ", "75  SEC ",
                           "90  SEC ", "105 SEC ", "120 SEC ", "135 SEC ", "150 SEC ", "165 SEC ",
                           "180 SEC ", "195 SEC ", "210 SEC ", "225 SEC "};
  for (int i = 0; i < 16; ++i) {
    data.TOTTime = static_cast<std::uint8_t>(i);
    EditKey(key::F2);
    EXPECT_EQ(Value(9), timeout[i]);
  }
}

}  // namespace
}  // namespace kb
