// The Channel options menu: the work channel's option values, their
// toggles, and PgUp and PgDn moving the work channel in the grid.
#include <string>
#include <string_view>

#include "editor/grid.h"
#include "editor/grid_parts.h"
#include "model/freq_rules.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "shell/pull_down.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr int kValueX = 61;
// The spacing texts are seven characters long and start two columns further left, filling columns
// 59 to 65, where the selection bar of this menu ends.
constexpr int kSpacingX = 59;

constexpr std::string_view kNoRx = " Rx frequency not entered !";
constexpr std::string_view kNoTx = " Tx frequency not entered !";
constexpr std::string_view kNoRxTx = "R,Tx frequency not entered !";
constexpr std::string_view kBclFirst = " You must set BCL option fast !";

// A result of 2 from ChkFreq is what counts as entered, the same test the report uses to list a
// channel.
bool Entered(const std::string& freq) { return ChkFreq(freq) == 2; }

// Green is the background of the selection bar. A toggled item is the selected one, so its new
// value has to be drawn in the bar's colours.
void ShowOnBar(int x, int row, std::string_view text) {
  ytOutString(x, row, BarFore(), ui.green, text);
}

// A requirement of a toggle; refused with its message.
bool Require(bool met, std::string_view message) {
  if (!met) MessageWindow(message);
  return met;
}

// Keeps the rule that BCLO is on only together with BCL: switching BCL off clears both.
void ToggleBcl(data_buffer& c) {
  if (c.BCL == 0) {
    c.BCL = 1;
    ShowOnBar(kValueX, 3, "ON  ");
    return;
  }
  c.BCL = 0;
  c.BCLO = 0;
  ShowOnBar(kValueX, 3, "OFF ");
  // Row 4 is not under the bar at this moment, so its value goes on the gray background instead of
  // through ShowOnBar.
  ytOutString(kValueX, 4, PlainStyle() ? ui.red : ui.black, ui.gray, "OFF ");
}

// Flips BCLO only while BCL is 1. Otherwise it is forced to 0 and shown as OFF before the message
// appears, so screen and data agree.
void ToggleBclo(data_buffer& c) {
  if (c.BCL == 1) {
    c.BCLO = c.BCLO == 0 ? 1 : 0;
    ShowOnBar(kValueX, 4, c.BCLO == 1 ? "ON  " : "OFF ");
    return;
  }
  c.BCLO = 0;
  ShowOnBar(kValueX, 4, "OFF ");
  MessageWindow(kBclFirst);
}

// Closes the window but leaves the title highlighted, unlike CloseMMenu, since MoveWorkChannel
// opens the same menu again. The flag guards against closing a window that is not the menu's.
void CloseMenuWindow() {
  if (!menu.open) return;
  ytCloseWindow();
  menu.open = false;
}

}  // namespace

void ShowChannelValues() {
  const data_buffer& c = data.ChBuf[data.WorkCh];
  ytOutString(kValueX, 3, ui.black, ui.gray, c.BCL == 1 ? "ON " : "OFF");
  ytOutString(kValueX, 4, ui.black, ui.gray, c.BCLO == 1 ? "ON  " : "OFF");
  ytOutString(kValueX, 5, ui.black, ui.gray, c.ScanFDs == 0 ? "OFF" : "ON");
  ytOutString(kValueX, 6, ui.black, ui.gray, c.PenaltyTimer == 1 ? "ON " : "OFF");
  // Stored the other way round from the options above: 0 is shown as ON.
  ytOutString(kValueX, 8, ui.black, ui.gray, c.TxInhibit == 0 ? "ON " : "OFF");
  ytOutString(kSpacingX, 9, ui.black, ui.gray, c.RefFreq == 0 ? "25.0KHz" : "12.5KHz");
  // WorkCh counts from 0, the screen from 1.
  ytOutString(60, 11, ui.black, ui.gray, TwoDigits(data.WorkCh + 1));
  ytOutString(63, 11, ui.black, ui.gray, "CH");
}

// row is the screen row of the item, as held in menu.CCur. Most options need an entered frequency
// first; a refused toggle leaves the channel as it was.
void ToggleChannelOption(int row) {
  data_buffer& c = data.ChBuf[data.WorkCh];
  const bool rx = Entered(c.RxFStr);
  switch (row) {
    case 3:
      if (Require(rx, kNoRx)) ToggleBcl(c);
      break;
    case 4:
      if (Require(rx, kNoRx)) ToggleBclo(c);
      break;
    case 5:
      // The one toggle here that asks for no frequency.
      c.ScanFDs = c.ScanFDs == 1 ? 0 : 1;
      ShowOnBar(kValueX, 5, c.ScanFDs == 1 ? "ON " : "OFF");
      break;
    case 6:
      if (!Require(rx, kNoRx)) break;
      c.PenaltyTimer = c.PenaltyTimer == 1 ? 0 : 1;
      ShowOnBar(kValueX, 6, c.PenaltyTimer == 1 ? "ON " : "OFF");
      break;
    case 8:
      if (!Require(Entered(c.TxFStr), kNoTx)) break;
      c.TxInhibit = c.TxInhibit == 0 ? 1 : 0;
      ShowOnBar(kValueX, 8, c.TxInhibit == 0 ? "ON " : "OFF");
      break;
    case 9:
      // The spacing concerns both directions, so either frequency is enough.
      if (!Require(Entered(c.TxFStr) || rx, kNoRxTx)) break;
      c.RefFreq = c.RefFreq == 1 ? 0 : 1;
      ShowOnBar(kSpacingX, 9, c.RefFreq == 0 ? "25.0KHz" : "12.5KHz");
      break;
    default:
      break;
  }
}

// The grid's marks move with the menu's window closed: cells under the
// window would otherwise come back with their old marks when it closes.
void MoveWorkChannel(int key) {
  const bool next = key == key::PgUp;
  if (next ? data.WorkCh == data.MaxChNo - 1 : data.WorkCh == 0) return;
  CloseMenuWindow();
  RecvJobCh();
  RecvJobRng();
  data.WorkCh += next ? 1 : -1;
  data.JobY += next ? 2 : -2;
  if (data.JobY >= grid::kFirstRow && data.JobY <= grid::kLastRow) {
    ytSetCurXy(static_cast<uchar>(data.JobX), static_cast<uchar>(data.JobY));
  } else {
    // The page scrolls by one channel and the new one comes in at its edge.
    if (next) {
      data.JobY = grid::kLastRow;
      grid::ScrollPageUp(true);
    } else {
      data.JobY = grid::kFirstRow;
      grid::ScrollPageDown();
    }
    auto ch = static_cast<unsigned char>(data.WorkCh);
    ShowChNo(static_cast<unsigned char>(data.JobY), ch, ch);
  }
  MarkJobCh();
  MarkJobRng();
  ShowStoredCell();  // the menu keeps the keyboard: no offer on the screen
  ShowSubMenu();
}

}  // namespace kb
