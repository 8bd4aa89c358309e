// The Channel options menu: the six toggles on the work channel with their
// requirements, and PgUp and PgDn moving the work channel in the grid.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/grid.h"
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

constexpr const char* kRx = "150.0125";
constexpr const char* kTx = "151.0125";
constexpr const char* kEmpty = "___.____";

class ChannelOptionsTest : public test::MenuTest {
 protected:
  // The menu on channel 1, its bar on `row`.
  void OpenOn(int row) {
    menu.CCur = row;
    EditKey(key::F4);
  }
  // Space on the bar's row; a refusal's message waits for a key, which is
  // queued. The message shown, or "" when none was.
  std::string Space() {
    int presents = hl.console->presents;
    Keys({key::Esc});
    EditKey(key::Space);
    bool shown = hl.console->keys.empty();
    if (!shown) {
      hl.console->keys.clear();
      return "";
    }
    EXPECT_GT(hl.console->presents, presents);
    return ShownText(11, 12, 59);
  }
  static std::string Trim(std::string s) {
    size_t from = s.find_first_not_of(' ');
    size_t to = s.find_last_not_of(' ');
    return from == std::string::npos ? "" : s.substr(from, to - from + 1);
  }
};

// Space on every toggle, for a channel without frequencies, with both,
// with the receive side only and with the transmit side only.
TEST_F(ChannelOptionsTest, TogglesAndTheirRequirements) {
  using Field = int data_buffer::*;
  struct Case {
    int row;
    Field field;
    int x;
    const char* refusal;  // "" when the channel needs no frequency
    bool needs_rx, needs_tx, needs_either;
    const char* shown_after;  // the value text after one toggle from the new set's value
    int value_after;
  };
  const Case cases[] = {
      {3, &data_buffer::BCL, 61, " Rx frequency not entered !", true, false, false, "ON  ", 1},
      {4, &data_buffer::BCLO, 61, " Rx frequency not entered !", true, false, false, "OFF ", 0},
      {5, &data_buffer::ScanFDs, 61, "", false, false, false, "OFF", 0},
      {6, &data_buffer::PenaltyTimer, 61, " Rx frequency not entered !", true, false, false, "ON ", 1},
      {8, &data_buffer::TxInhibit, 61, " Tx frequency not entered !", false, true, false, "OFF", 1},
      {9, &data_buffer::RefFreq, 59, "R,Tx frequency not entered !", false, false, true, "12.5KHz", 1},
  };
  struct Channel {
    const char* what;
    const char* rx;
    const char* tx;
  };
  const Channel channels[] = {
      {"empty", kEmpty, kEmpty}, {"both", kRx, kTx}, {"rx only", kRx, kEmpty}, {"tx only", kEmpty, kTx}};
  for (char variant : {char(1), '2'}) {
    for (const Case& c : cases) {
      for (const Channel& ch : channels) {
        StartIn(variant);
        SCOPED_TRACE(testing::Message() << "variant " << int(variant) << " row " << c.row << " "
                                        << ch.what);
        Program(0, ch.rx, ch.tx);
        data.ChBuf[0].TxInhibit = std::string(ch.tx) != kEmpty;
        int before = data.ChBuf[0].*c.field;
        OpenOn(c.row);
        std::string value_before = ScreenText(c.x, c.x + 6, c.row);
        bool rx = std::string(ch.rx) != kEmpty, tx = std::string(ch.tx) != kEmpty;
        bool allowed = (!c.needs_rx || rx) && (!c.needs_tx || tx) && (!c.needs_either || rx || tx);
        std::string message = Space();
        if (!allowed) {
          EXPECT_EQ(Trim(message), Trim(c.refusal));
          EXPECT_EQ(data.ChBuf[0].*c.field, before);
          EXPECT_EQ(ScreenText(c.x, c.x + 6, c.row), value_before);
          continue;
        }
        // BCLO on a channel without BCL is set off with its own message.
        if (c.row == 4) {
          EXPECT_EQ(Trim(message), "You must set BCL option fast !");
        } else {
          EXPECT_EQ(message, "");
        }
        int expected = c.field == &data_buffer::TxInhibit ? 1 - before : c.value_after;
        EXPECT_EQ(data.ChBuf[0].*c.field, expected);
        std::string shown = c.field == &data_buffer::TxInhibit ? (expected == 0 ? "ON " : "OFF")
                                                                 : c.shown_after;
        EXPECT_EQ(ScreenText(c.x, c.x + static_cast<int>(shown.size()) - 1, c.row), shown);
        EXPECT_EQ(CellAttr(c.x, c.row), BarAttr());
        EXPECT_EQ(data.JFlag, 2u);
        EXPECT_EQ(windows.WCnT, 1);
      }
    }
  }
}

TEST_F(ChannelOptionsTest, EveryToggleComesBackOnASecondSpace) {
  Program(0, kRx, kTx);
  data.ChBuf[0].TxInhibit = 1;
  data.ChBuf[0].BCL = 1;  // so that BCLO toggles
  const data_buffer start = data.ChBuf[0];
  for (int row : {4, 5, 6, 8, 9}) {
    OpenOn(row);
    std::string value = ScreenText(59, 65, row);
    EXPECT_EQ(Space(), "");
    EXPECT_NE(data.ChBuf[0], start) << row;
    EXPECT_EQ(Space(), "");
    EXPECT_EQ(data.ChBuf[0], start) << row;
    EXPECT_EQ(Trim(ScreenText(59, 65, row)), Trim(value)) << row;
  }
}

TEST_F(ChannelOptionsTest, BclOffTakesBcloWithIt) {
  for (char variant : {char(1), '2'}) {
    StartIn(variant);
    Program(0, kRx, kTx);
    OpenOn(3);
    Space();
    EditKey(key::Down);
    Space();
    EXPECT_EQ(data.ChBuf[0].BCLO, 1);
    EXPECT_EQ(ScreenText(61, 64, 4), "ON  ");
    EditKey(key::Up);
    Space();
    EXPECT_EQ(data.ChBuf[0].BCL, 0);
    EXPECT_EQ(data.ChBuf[0].BCLO, 0);
    EXPECT_EQ(ScreenText(61, 64, 3), "OFF ");
    EXPECT_EQ(ScreenText(61, 64, 4), "OFF ");
    EXPECT_EQ(CellAttr(61, 4), A(PlainStyle() ? ui.red : ui.black, ui.gray));
  }
}

TEST_F(ChannelOptionsTest, TheMenuShowsTheWorkChannelsValues) {
  data_buffer& c = data.ChBuf[0];
  Program(0, kRx, kTx);
  c.BCL = c.BCLO = c.PenaltyTimer = c.RefFreq = 1;
  c.ScanFDs = 0;
  c.TxInhibit = 1;
  OpenOn(3);
  EXPECT_EQ(ScreenText(61, 63, 3), "ON ");
  EXPECT_EQ(ScreenText(61, 64, 4), "ON  ");
  EXPECT_EQ(ScreenText(61, 63, 5), "OFF");
  EXPECT_EQ(ScreenText(61, 63, 6), "ON ");
  EXPECT_EQ(ScreenText(61, 63, 8), "OFF");
  EXPECT_EQ(ScreenText(59, 65, 9), "12.5KHz");
  EXPECT_EQ(ScreenText(35, 64, 11), " Work Channel            01 CH");
}

TEST_F(ChannelOptionsTest, EnterRunsNothing) {
  OpenOn(5);
  auto before = platform::Video().cells;
  ProgramData set = data;
  EditKey(key::Enter);
  EXPECT_EQ(platform::Video().cells, before);
  EXPECT_EQ(data.ChBuf, set.ChBuf);
}

TEST_F(ChannelOptionsTest, PgUpAndPgDnMoveTheWorkChannel) {
  Program(1, kRx, kTx);
  data.ChBuf[1].BCL = 1;
  OpenOn(3);
  EditKey(key::PgUp);
  EXPECT_EQ(data.WorkCh, 1);
  EXPECT_EQ(data.JobY, 8);
  EXPECT_EQ(ScreenText(60, 64, 11), "02 CH");
  EXPECT_EQ(ScreenText(61, 63, 3), "ON ");
  EXPECT_EQ(windows.WCnT, 1);
  EXPECT_EQ(data.JFlag, 2u);
  EXPECT_EQ(CellAttr(6, 8), A(ui.yellow, ui.green));  // the channel's mark
  EXPECT_EQ(CellAttr(6, 6), A(ui.dgray, ui.green));
  EditKey(key::PgDn);
  EXPECT_EQ(data.WorkCh, 0);
  EXPECT_EQ(data.JobY, 6);
  EXPECT_EQ(ScreenText(60, 64, 11), "01 CH");
  EXPECT_EQ(ScreenText(61, 63, 3), "OFF");
}

TEST_F(ChannelOptionsTest, TheTwoEndsChangeNothing) {
  OpenOn(3);
  auto before = platform::Video().cells;
  EditKey(key::PgDn);
  EXPECT_EQ(platform::Video().cells, before);
  EXPECT_EQ(data.WorkCh, 0);
  EditKey(key::Esc);
  EditKey(key::CtrlPgDn);
  EditKey(key::F4);
  before = platform::Video().cells;
  EditKey(key::PgUp);
  EXPECT_EQ(platform::Video().cells, before);
  EXPECT_EQ(data.WorkCh, 98);
  EXPECT_EQ(data.JobY, 22);
}

// On the page's last row PgUp scrolls the grid by one channel; on its first
// row PgDn scrolls back. The menu is drawn again for the new channel with
// its title still open.
TEST_F(ChannelOptionsTest, PgUpOnTheLastVisibleRowScrolls) {
  for (char variant : {char(1), '2', '3'}) {
    StartIn(variant);
    SCOPED_TRACE(testing::Message() << "variant " << int(variant));
    Program(9, kRx, kTx);
    data.ChBuf[9].PenaltyTimer = 1;
    EditKey(key::CtrlEnd);  // channel 9 on row 22
    OpenOn(6);
    EditKey(key::PgUp);
    EXPECT_EQ(data.WorkCh, 9);
    EXPECT_EQ(data.JobY, 22);
    EXPECT_EQ(ScreenText(4, 12, 22), "  Ch 10  ");
    EXPECT_EQ(ScreenText(4, 12, 20), "  Ch  9  ");
    EXPECT_EQ(ScreenText(4, 12, 6), "  Ch  2  ");
    EXPECT_EQ(ScreenText(20, 27, 22), kRx);
    EXPECT_EQ(ScreenText(60, 64, 11), "10 CH");
    EXPECT_EQ(ScreenText(61, 63, 6), "ON ");
    EXPECT_EQ(CellAttr(61, 6), BarAttr());
    for (int x = MMx[3]; x < MMx[3] + MMl[3]; ++x) ASSERT_EQ(CellAttr(x, 1), A(ui.black, ui.green));
    EXPECT_EQ(windows.WCnT, 1);
    // The blank row under the new channel: the scroll's background, and in
    // variant "3" the frame's colours.
    uchar back = ui.VIDEOMODE == '2' ? ui.green : ui.blue;
    EXPECT_EQ(CellAttr(40, 23), ui.VIDEOMODE == '3' ? A(ui.white, ui.cyan) : A(0, back));
    // Back down, then PgDn on the first row scrolls the other way.
    for (int i = 0; i < 8; ++i) EditKey(key::PgDn);
    EXPECT_EQ(data.WorkCh, 1);
    EXPECT_EQ(data.JobY, 6);
    EditKey(key::PgDn);
    EXPECT_EQ(data.WorkCh, 0);
    EXPECT_EQ(data.JobY, 6);
    EXPECT_EQ(ScreenText(4, 12, 6), "  Ch  1  ");
    EXPECT_EQ(ScreenText(4, 12, 8), "  Ch  2  ");
    EXPECT_EQ(ScreenText(60, 64, 11), "01 CH");
  }
}

// The marks of the grid are the same as after the grid's own Down, also in
// the cells under the menu's window, and the grid carries on from the new
// channel when the menu closes.
TEST_F(ChannelOptionsTest, AfterMovingTheGridIsAsAfterItsOwnMoves) {
  for (int column = 1; column <= 4; ++column) {
    auto moved_by = [&](const std::function<void()>& move) {
      Restart(1, 1);
      ShowMainMenu();
      for (int k = 0; k < 4; ++k) Program(k, kRx, kTx);
      Redraw();
      for (int c = 1; c < column; ++c) EditKey(key::Tab);
      move();
      return platform::Video();
    };
    auto by_grid = moved_by([&] { Loop({key::Down, key::Down}); });
    auto by_menu = moved_by([&] { Loop({key::F4, key::PgUp, key::PgUp, key::Esc}); });
    EXPECT_EQ(by_menu.cells, by_grid.cells) << "column " << column;
    EXPECT_EQ(by_menu.cur_shape, by_grid.cur_shape) << "column " << column;
    // The hidden cursor of a tone column stays behind on a grid move.
    if (column == 1 || column == 3) {
      EXPECT_EQ(by_menu.cur_x, by_grid.cur_x) << "column " << column;
      EXPECT_EQ(by_menu.cur_y, by_grid.cur_y) << "column " << column;
    }
  }
  // Typing goes to the new channel.
  Restart(1, 1);
  ShowMainMenu();
  Loop({key::F4, key::PgUp, key::Esc});
  EXPECT_EQ(data.WorkCh, 1);
  TypeInGrid("1520000");
  EditKey(key::Enter);
  EXPECT_EQ(data.ChBuf[1].RxFStr, "152.0000");
}

}  // namespace
}  // namespace kb
