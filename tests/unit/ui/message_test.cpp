/*
 * Checks the message box and the warning sounds against recorded devices. Keys are queued before
 * MessageWindow runs, because it waits for one; the Shown helpers then read the picture presented
 * during that wait, while platform::Video() holds the screen left after the box has closed. The
 * sound test reads the speaker's list and the clock instead.
 */
#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "support/fixture.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

using platform::RecordingSpeaker;
using test::ProgramTest;
using test::ScreenText;

class MessageTest : public ProgramTest {};

TEST_F(MessageTest, ShowsTheTextCentredAndRestoresTheScreen) {
  SetColor();
  ytOpenWindowXy(5, 5, 60, 20, 0, 7, 2);  // a dialog under the message
  auto before = platform::Video().cells;
  hl.console->push(key::Enter);
  // Inspect the window as it was presented while waiting for the key.
  MessageWindow(std::string(27, 'x'));
  EXPECT_EQ(ShownText(33, 10, 14), " System Error ");
  EXPECT_EQ(ShownAttr(33, 10), ui.red + ui.gray * 16);
  EXPECT_EQ(ShownChar(25, 12), ' ');
  EXPECT_EQ(ShownChar(26, 12), 'x');
  EXPECT_EQ(ShownChar(52, 12), 'x');
  EXPECT_EQ(ShownAttr(26, 12), ui.white + ui.gray * 16);
  EXPECT_EQ(ShownText(11, 14, 59), "               Press any key to continue...                ");
  EXPECT_EQ(ShownAttr(11, 14), ui.yellow + ui.blue * 16);
  EXPECT_EQ(ShownAttr(69, 14), ui.yellow + ui.blue * 16);
  EXPECT_EQ(platform::Video().cells, before);
  EXPECT_EQ(windows.WCnT, 1);
}

// The first column is (80 - length) / 2, rounded down: 27 gives 53 / 2 = 26, and 1 gives 79 / 2 =
// 39.
TEST_F(MessageTest, EvenAndOddLengthsUseTheTruncatingFormula) {
  for (auto [len, col] : {std::pair{26, 27}, {27, 26}, {1, 39}}) {
    hl.console->push(key::Esc);
    MessageWindow(std::string(static_cast<size_t>(len), 'm'));
    EXPECT_EQ(ShownChar(col, 12), 'm') << len;
    EXPECT_EQ(ShownChar(col - 1, 12), ' ') << len;
  }
}

TEST_F(MessageTest, AFunctionKeyIsConsumedWhole) {
  // If only part of F1 were taken, ReadKey would return the remainder instead of the 'a' queued
  // behind it.
  Keys({key::F1, platform::CharKey('a')});
  MessageWindow(" Oops ");
  EXPECT_EQ(platform::ReadKey(), platform::CharKey('a'));
}

TEST_F(MessageTest, TonesAndTheirDurations) {
  using S = RecordingSpeaker::Sound;
  ytAlertKeyErr();
  WarningSound();
  beep();
  EXPECT_EQ(hl.speaker->tones,
            (std::vector<S>{{400, 150}, {65, 100}, {80, 100}, {0, 100}, {70, 100}}));
  // The entry with frequency 0 takes its 100 ms like the others.
  EXPECT_EQ(hl.clock->now_ms(), 150 + 100 + 300);
}

}  // namespace
}  // namespace kb
