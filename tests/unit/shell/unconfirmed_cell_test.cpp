// A frequency cell that shows text the set does not hold (the receive
// frequency offered on the transmit side, digits typed without Enter) shows
// the set's text again before a menu, a transfer or a save gets the keyboard:
// what they act on is what the screen shows. Alt+X keeps the edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/grid.h"
#include "files/rpd_file.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "shell/edit_loop.h"
#include "shell/menu_commands.h"
#include "shell/startup.h"
#include "support/drive_tree.h"
#include "support/link_fixture.h"
#include "ui/screen.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using platform::CharKey;
using test::ScreenText;

constexpr int kRow = 22;  // channel 9: below every menu and the transfer prompt
constexpr int kTxX = 50;
constexpr int kRxX = 20;

class UnconfirmedCellTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    old_cwd_ = fs::current_path();
    fs::current_path(tree.root());
    platform::Settings().drives = {{'C', tree.Dir("c").string()}};
    Keys({key::Enter, key::Enter});  // past the logo and the band window
    StartUp("");
    // Channel 9 receives on 152.3250 and has no transmit frequency.
    data.ChBuf[8].RxFStr = "152.3250";
    data.ChBuf[8].RxInhibit = 1;
    ShowChNo(6, 0, 8);
    Edit({key::CtrlEnd});
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    LinkTest::TearDown();
  }
  static void Edit(std::initializer_list<int> keys) {
    for (int k : keys) EditKey(k);
  }
  static void Digits(const std::string& digits) {
    for (char c : digits) EditKey(CharKey(static_cast<unsigned char>(c)));
  }
  // Channel 9's transmit cell, showing the offered receive frequency.
  static void ToTheOffer() {
    Edit({key::Tab, key::Tab});
    ASSERT_EQ(data.InFlag, kTxFreqColumn);
    ASSERT_EQ(ScreenText(kTxX, kTxX + 7, kRow), "152.3250");
  }
  static std::string TxCell() { return ScreenText(kTxX, kTxX + 7, kRow); }

  test::TempTree tree;
  fs::path old_cwd_;
};

// Each way the grid gives the keyboard away, with the keys its command reads.
TEST_F(UnconfirmedCellTest, TheOfferLeavesTheScreenBeforeAnyCommandRuns) {
  struct Case {
    const char* what;
    int key;
    std::vector<int> queued;  // a transfer's answer to its question
    bool waits;               // the command waits for a key: look at what it showed then
  };
  const Case cases[] = {
      {"F1 opens File", key::F1, {}, false},
      {"Alt+F opens File", key::AltF, {}, false},
      {"F4 opens Channel options", key::F4, {}, false},
      {"F6 opens the summary", key::F6, {}, false},
      {"F7 asks before a read", key::F7, {CharKey('n')}, true},
      {"F8 asks before a write", key::F8, {CharKey('n')}, true},
      {"Alt+S saves", key::AltS, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ToTheOffer();
    for (int k : c.queued) hl.console->push(k);
    Edit({c.key});
    if (c.waits) {
      EXPECT_EQ(ShownText(kTxX, kRow, 8), "___.____");
    }
    EXPECT_EQ(TxCell(), "___.____");
    if (data.JFlag == kMenuHasKeys) Edit({key::Esc});
    ASSERT_EQ(data.JFlag, kGridHasKeys);
    EXPECT_EQ(TxCell(), "___.____") << "the grid has the keyboard back";
    EXPECT_EQ(data.TxFBuf, "___.____");
    EXPECT_EQ(data.InFLen, 0);
    EXPECT_EQ(platform::Video().cur_x, kTxX);
    EXPECT_EQ(platform::Video().cur_y, kRow);
    // Enter stores what the cell shows.
    Edit({key::Enter});
    EXPECT_EQ(data.ChBuf[8].TxFStr, "___.____");
    EXPECT_EQ(data.ChBuf[8].TxInhibit, 0);
  }
}

// The file Alt+S wrote holds what the screen showed after it: no transmit
// frequency on channel 9.
TEST_F(UnconfirmedCellTest, AltSSavesWhatTheScreenShows) {
  ToTheOffer();
  Edit({key::AltS});
  ASSERT_TRUE(fs::exists(tree / "c/UNTITLED.RPD"));
  EXPECT_EQ(TxCell(), "___.____");
  RunCommand([] { ReadProgramFile("UNTITLED.RPD"); });
  EXPECT_EQ(data.ChBuf[8].TxFStr, "___.____");
  EXPECT_EQ(data.ChBuf[8].RxFStr, "152.3250");
}

// Digits typed over a stored frequency go before a menu opens; after it the
// field edits the stored text from its start.
TEST_F(UnconfirmedCellTest, TypedDigitsGoBeforeAMenu) {
  Digits("1534");
  ASSERT_EQ(ScreenText(kRxX, kRxX + 7, kRow), "153.4250");
  Edit({key::F1});
  EXPECT_EQ(ScreenText(kRxX, kRxX + 7, kRow), "152.3250");
  Edit({key::Esc});
  EXPECT_EQ(data.RxFBuf, "152.3250");
  EXPECT_EQ(platform::Video().cur_x, kRxX);
  Digits("16");
  Edit({key::Enter});
  EXPECT_EQ(data.ChBuf[8].RxFStr, "162.3250");
}

// A confirmed cell keeps the cursor where it stood.
TEST_F(UnconfirmedCellTest, AStoredCellIsLeftAsItIs) {
  Edit({key::End});
  const platform::ScreenImage before = platform::Video();
  Edit({key::F1, key::Esc});
  EXPECT_EQ(platform::Video().cells, before.cells);
  EXPECT_EQ(platform::Video().cur_x, kRxX + 7);
}

// Alt+X then Esc goes back to the same edit, offer or typed digits.
TEST_F(UnconfirmedCellTest, AltXThenEscKeepsTheEdit) {
  ToTheOffer();
  Keys({key::Esc});
  Edit({key::AltX});
  EXPECT_EQ(TxCell(), "152.3250");
  Digits("15");
  EXPECT_EQ(TxCell(), "152.3250");  // typed over the same digits
  Keys({key::Esc});
  Edit({key::AltX});
  EXPECT_EQ(platform::Video().cur_x, kTxX + 2);
  Edit({key::Enter});
  EXPECT_EQ(data.ChBuf[8].TxFStr, "152.3250");
  EXPECT_EQ(data.ChBuf[8].TxInhibit, 1);
}

// Channel options' PgUp moves the work channel while the menu keeps the
// keyboard: the new channel's transmit cell shows what it holds.
TEST_F(UnconfirmedCellTest, ChannelOptionsMovesOntoAChannelWithoutTheOffer) {
  Edit({key::Up, key::Tab, key::Tab, key::F4, key::PgUp});
  ASSERT_EQ(data.WorkCh, 8);
  ASSERT_EQ(data.JobY, kRow);
  EXPECT_EQ(TxCell(), "___.____");
  Edit({key::Esc});
  EXPECT_EQ(TxCell(), "___.____");
  EXPECT_EQ(data.TxFBuf, "___.____");
}

}  // namespace
}  // namespace kb
