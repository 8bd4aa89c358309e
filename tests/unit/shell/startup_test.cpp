/*
 * Drives StartUp() with scripted keys and checks the video settings, the logo, the band window,
 * and then the leave dialog and menus reached through EditKey. Keys are queued before the call
 * that reads them. When a script runs out, the call throws KeysExhausted, which some tests use on
 * purpose to stop at a waiting screen and look at what was last shown. LeaveTest adds a helper
 * that gets past the logo and the band window, so its checks begin on the grid.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/program_data.h"
#include "platform/keycodes.h"
#include "shell/edit_loop.h"
#include "shell/startup.h"
#include "support/fixture.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using platform::CharKey;
using platform::RecordingSpeaker;
using test::ProgramTest;
using test::ScreenText;

constexpr auto A = test::Attr;

// Runs each test in a directory of its own, for video.cfg.
class StartUpTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The old directory is saved before the switch so that TearDown can go back to it. The process
    // id keeps test processes that run side by side apart, and the removal clears files left under
    // a reused id.
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("kb_startup_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Step out before deleting, since some systems refuse to remove a process's current directory.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Binary mode keeps "\r\n" and the 0xFF byte as given. The temporary stream closes at the end of
  // the statement, so the bytes are on disk before ReadVideoConfig runs.
  void VideoCfg(const std::string& bytes) { std::ofstream("video.cfg", std::ios::binary) << bytes; }

  fs::path old_, dir_;
};

TEST_F(StartUpTest, VideoConfigVariants) {
  struct Case {
    const char* what;
    std::function<void()> make;
    char mode;
  };
  // The mode is the first byte of the file, so "32\r\n" gives '3'. A missing file gives the number
  // 1, not the character '1', while a file that is there but yields no byte gives 0xFF. The binary
  // case passes its length because the text holds a zero byte.
  const Case cases[] = {
      {"missing", [] {}, 1},
      {"empty", [&] { VideoCfg(""); }, char(0xFF)},
      {"3", [&] { VideoCfg("3"); }, '3'},
      {"32", [&] { VideoCfg("32\r\n"); }, '3'},
      {"2", [&] { VideoCfg("2\n"); }, '2'},
      {"1", [&] { VideoCfg("1"); }, '1'},
      {"binary", [&] { VideoCfg(std::string("\x80\x00\xFF", 3)); }, char(0x80)},
      {"directory", [] { fs::create_directory("video.cfg"); }, char(0xFF)},
  };
  for (const Case& c : cases) {
    fs::remove_all("video.cfg");
    c.make();
    ReadVideoConfig();
    EXPECT_EQ(ui.VIDEOMODE, c.mode) << c.what;
  }
}

TEST_F(StartUpTest, CursorShapesOfTheMonochromeVariant) {
  VideoCfg("3");
  // Enter leaves the logo and Esc closes the band window, so StartUp can return.
  Keys({key::Enter, key::Esc});
  StartUp();
  EXPECT_EQ(ui.OFF, 1);
  EXPECT_EQ(ui.HCURSOR, 0);
  EXPECT_EQ(ui.ICURSOR, 0);
  EXPECT_EQ(ui.white, 15);
  EXPECT_EQ(ui.blue, 7);
}

TEST_F(StartUpTest, LogoOverTheGridThenTheBandWindow) {
  hl.console->push(key::Right);  // an extended key leaves the logo at once
  Keys({key::Esc});
  StartUp();
  // What was shown while the logo waited for its key.
  EXPECT_EQ(ui.OFF, 0);
  EXPECT_EQ(windows.WCnT, 0);
  // Esc closes the band window without a choice: MODEL stays 1 and the corner keeps its neutral
  // text, where Enter would have written a model name.
  EXPECT_EQ(ScreenText(74, 80, 1), " KBxxx ");
  EXPECT_EQ(CellAttr(75, 1), A(14, 7));
  EXPECT_EQ(data.MODEL, 1);
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_EQ(ytCurX(), 20);
  EXPECT_EQ(ytCurY(), 6);
  EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR);
  EXPECT_EQ(data.ChBuf[0].RxFStr, "___.____");
}

TEST_F(StartUpTest, LogoTextsAndColours) {
  // Stop at the logo: the script ends while it waits.
  EXPECT_THROW(StartUp(), platform::KeysExhausted);
  // ShownText takes column, row and length, unlike ScreenText, which takes first column, last
  // column and row.
  EXPECT_EQ(ShownText(28, 10, 25), "KB300V/KB300U  PROGRAMMER");
  EXPECT_EQ(ShownText(35, 12, 12), "Version 1.31");
  EXPECT_EQ(ShownText(27, 14, 29), "Kelvaro Radio Engineering Ltd");
  EXPECT_EQ(ShownText(35, 15, 9), "  98.10.1");
  EXPECT_EQ(ShownText(25, 16, 30), " Press any key to continue... ");
  EXPECT_EQ(ShownAttr(28, 10), A(0, 7));
  EXPECT_EQ(ShownAttr(25, 16), A(15, 4));
  EXPECT_EQ(ShownChar(13, 8), 0xC9);
  // The logo counts as an open window itself; the count is back at 0 once StartUp returns.
  EXPECT_EQ(windows.WCnT, 1);
}

TEST_F(StartUpTest, ChoosingUhfInTheBandWindow) {
  // 'x' leaves the logo, Down moves to the second row, F1 does not change the choice, and Enter
  // takes row 2. The four keys together may sound just one tone.
  Keys({CharKey('x'), key::Down, key::F1, key::Enter});
  StartUp();
  EXPECT_EQ(data.MODEL, 2);
  EXPECT_EQ(ScreenText(74, 79, 1), "KB300U");
  EXPECT_EQ(CellAttr(74, 1), A(1, 7));
  EXPECT_EQ(hl.speaker->tones, (std::vector<RecordingSpeaker::Sound>{{65, 100}}));
  EXPECT_EQ(windows.WCnT, 0);
}

TEST_F(StartUpTest, BandWindowWrapsBothWays) {
  // With two rows and the first selected at the start, Up wraps to 2, Down twice comes back to 1,
  // and Up three times goes 2, 1, 2.
  for (auto [keys, model] : {std::pair{std::vector<int>{key::Up, key::Enter}, 2},
                             {std::vector<int>{key::Down, key::Down, key::Enter}, 1},
                             {std::vector<int>{key::Up, key::Up, key::Up, key::Enter}, 2}}) {
    // Each pass needs a fresh program, or the model chosen in the pass before would still be set.
    hl = test::ResetAll();
    hl.console->push(key::Enter);  // the logo
    for (int k : keys) hl.console->push(k);
    StartUp();
    EXPECT_EQ(data.MODEL, model);
    EXPECT_EQ(ScreenText(74, 79, 1), model == 1 ? "KB300V" : "KB300U");
  }
}

TEST_F(StartUpTest, BandWindowShowsTheCurrentRowSelected) {
  Keys({key::Enter, key::Down});
  EXPECT_THROW(StartUp(), platform::KeysExhausted);
  // Down has moved the selection from screen row 10 to row 11, so row 10 is back in the plain
  // colours.
  EXPECT_EQ(ShownAttr(25, 10), A(0, 7));
  EXPECT_EQ(ShownAttr(25, 11), A(15, 0));
  EXPECT_EQ(ShownChar(32, 7), 'S');
}

class LeaveTest : public StartUpTest {
 protected:
  // Uses up both of its keys, so whatever a test queues afterwards is read by EditKey.
  void Started() {
    Keys({key::Enter, key::Esc});
    StartUp();
  }
};

TEST_F(LeaveTest, EscReturnsToTheSameCellAndShape) {
  Started();
  // Moves off the starting cell first, so that a return to the start instead of the current cell
  // would show.
  EditKey(key::Right);
  auto before = platform::Video();
  Keys({key::Esc});
  EditKey(key::AltX);
  EXPECT_EQ(platform::Video().cells, before.cells);
  EXPECT_EQ(platform::Video().cur_x, before.cur_x);
  EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR);
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_EQ(windows.WCnT, 0);
  // The list holds every sound since the start, in order, so one tone too many also fails.
  EXPECT_EQ(hl.speaker->tones,
            (std::vector<RecordingSpeaker::Sound>{{80, 100}, {0, 100}, {70, 100}}));
}

TEST_F(LeaveTest, TheDialogAsShown) {
  Started();
  EXPECT_THROW(EditKey(key::AltX), platform::KeysExhausted);
  EXPECT_EQ(ShownText(32, 8, 17), " WARNING MESSAGE ");
  EXPECT_EQ(ShownText(20, 10, 43), "HAVE YOU SAVED CURRENT PROGRAMMING DATA ?  ");
  EXPECT_EQ(ShownText(15, 12, 53), "[ESC] to return to file menu, any other key to EXIT. ");
  EXPECT_EQ(ShownAttr(32, 8), A(14, 7));
  EXPECT_EQ(hl.console->last.cur_shape, ui.OFF);
}

TEST_F(LeaveTest, AnyOtherKeyEndsWithAClearedScreen) {
  for (int k : {CharKey('q'), key::Enter, key::Space, key::F3}) {
    hl = test::ResetAll();
    Started();
    Keys({k});
    // Leaving is reported by an exception, so FAIL is reached only if EditKey returns.
    try {
      EditKey(key::AltX);
      FAIL() << "did not end";
    } catch (const platform::ProgramExit& e) {
      EXPECT_EQ(e.status, 0);
    }
    for (int y = 1; y <= 25; ++y) ASSERT_EQ(ScreenText(1, 80, y), std::string(80, ' '));
    EXPECT_EQ(CellAttr(40, 12), A(7, 0));
    EXPECT_EQ(ytCurX(), 1);
    EXPECT_EQ(ytCurY(), 2);
    EXPECT_EQ(platform::Video().cur_shape, ui.ICURSOR);
  }
}

TEST_F(LeaveTest, MenuKeysOpenMenusAndEscGivesTheSameGridBack) {
  Started();
  auto before = platform::Video().cells;
  // Each menu key replaces the open menu instead of stacking another, so the window count stays 1.
  // EditKey returns with the menu still open, and JFlag is 2 until Esc brings it back to 1.
  for (int k : {key::F1, key::F6, key::AltF, key::AltU}) {
    EditKey(k);
    EXPECT_EQ(data.JFlag, 2u);
    EXPECT_EQ(windows.WCnT, 1);
  }
  EditKey(key::Esc);
  EXPECT_EQ(platform::Video().cells, before);
  EXPECT_TRUE(hl.speaker->tones.empty());
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_EQ(windows.WCnT, 0);
}

TEST_F(LeaveTest, EscWithAMenuOpenEndsOnTheGridsCurrentCell) {
  Started();
  EditKey(key::Right);
  // Copied before F3 opens a menu, so the cells match only if both the dialog and the menu under
  // it are taken away.
  auto before = platform::Video();
  EditKey(key::F3);
  Keys({key::Esc});
  EditKey(key::AltX);
  EXPECT_EQ(platform::Video().cells, before.cells);
  EXPECT_EQ(platform::Video().cur_x, before.cur_x);
  EXPECT_EQ(platform::Video().cur_y, before.cur_y);
  EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR);
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_EQ(windows.WCnT, 0);
}

}  // namespace
}  // namespace kb
