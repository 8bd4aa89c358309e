/*
 * Starts the editing of a set: NewFile picks the band where needed, has the records filled or
 * checked, then draws the screen. With oldmax 0 the band window comes first, and leaving it with
 * Esc ends the call before any record or the screen is touched. The steps share the global set, so
 * the data must be ready before DrawEditScreen reads it.
 */
#include "model/new_file.h"

#include <algorithm>
#include <string>

#include "editor/grid.h"
#include "files/dos_names.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "shell/status_line.h"
#include "ui/line_editor.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr int kBandRow1 = 10;  // KB300V
constexpr int kBandRow2 = 11;  // KB300U
constexpr std::string_view kBandVhf = " KB300V                148-175 MHz ";
constexpr std::string_view kBandUhf = " KB300U                450-470 MHz ";
constexpr int kFrameWidth = 75;  // columns 3 to 77 of the frame's top line

void ShowBandRow(int row, bool selected) {
  std::string_view text = row == kBandRow1 ? kBandVhf : kBandUhf;
  if (selected) {
    ytOutString(25, row, ui.white, ui.black, text);
  } else {
    ytOutString(25, row, ui.black, ui.gray, text);
  }
}

// The band window; false when the user left it with Esc.
bool SelectBand() {
  // Set before the window opens, so it stays 99 even after Esc; MODEL changes only once Enter
  // confirms a row.
  data.MaxChNo = 99;
  ytOpenWindowXy(19, 7, 63, 13, ui.black, ui.gray, 2);
  ytOutString(31, 7, ui.yellow, ui.gray, " Select Frequency Band ");
  ytOutString(22, 9, ui.blue, ui.gray, "    Band              Frequency Range ");
  // The bar starts on the band in use, so Enter alone keeps it.
  int row = data.MODEL == 2 ? kBandRow2 : kBandRow1;
  ShowBandRow(kBandRow1, row == kBandRow1);
  ShowBandRow(kBandRow2, row == kBandRow2);
  for (;;) {
    int before = row;
    int ch = platform::ReadChar();
    // A 0 announces an extended key, whose code ExtendKey then delivers.
    if (ch == 0) {
      int code = ExtendKey();
      // With two rows, Up and Down both mean "the other row", so the bar wraps at either end.
      if (code == key::Up || code == key::Down) {
        row = row == kBandRow1 ? kBandRow2 : kBandRow1;
      } else {
        WarningSound();
      }
    } else if (ch == 27) {
      ytCloseWindow();
      return false;
    }
    // The old row is cleared first: when the row has not changed, the second call must be the one
    // that leaves it marked.
    ShowBandRow(before, false);
    ShowBandRow(row, true);
    if (ch == 13) break;
  }
  if (row == kBandRow1) {
    data.MODEL = 1;
    ytOutString(74, 1, ui.red, ui.gray, "KB300V");
  } else {
    data.MODEL = 2;
    ytOutString(74, 1, ui.blue, ui.gray, "KB300U");
  }
  ytCloseWindow();
  return true;
}

void DrawEditScreen() {
  if (ui.VIDEOMODE == '2') {
    ytDrawBoxXy(1, 2, 80, 24, ui.black, ui.green, 2);
  } else {
    ytDrawBoxXy(1, 2, 80, 24, ui.white, ui.blue, 2);
  }
  DisplayFileName(data.CurFName);
  ytOutString(20, 4, ui.dgray, ui.green, "  Rx Freq  ");
  ytOutString(35, 4, ui.dgray, ui.green, "  Rx Tone  ");
  ytOutString(50, 4, ui.dgray, ui.green, "  Tx Freq  ");
  ytOutString(65, 4, ui.dgray, ui.green, "  Tx Tone  ");
  // Index of the last record shown, counted from 0: 99 channels give 8, for nine rows, and 5
  // channels give 4.
  int last = data.MaxChNo < 9 ? data.MaxChNo - 1 : 8;
  ShowChNo(6, 0, static_cast<unsigned char>(last));
  MarkJobCh();
  MarkJobRng();
  ShowComment();
  ytSetCurXy(20, 6);
  ytSetCurShape(ui.HCURSOR);
}

}  // namespace

void NewFile(int oldmax) {
  data.JFlag = 1;
  if (oldmax == 0 && !SelectBand()) return;
  data.JobX = 20;
  data.JobY = 6;
  data.WorkCh = 0;
  data.InFLen = 0;
  data.InFlag = 1;
  // A decoded set keeps its valid channels. MakeDefaultSet also replaces CurFName, which the
  // screen's top line shows, so this runs before the drawing.
  if (oldmax > 0) {
    ResetInvalidChannels();
  } else {
    MakeDefaultSet();
  }
  DrawEditScreen();
}

void DisplayFileName(std::string_view fname) {
  if (ui.VIDEOMODE == '2') {
    ytClearScreenXy(3, 2, 77, 2, ui.black, ui.green, static_cast<char>(0xCD));
  } else {
    ytClearScreenXy(3, 2, 77, 2, ui.white, ui.blue, static_cast<char>(0xCD));
  }
  // The name in the screen's characters; one too long for the frame line is
  // shown with its start cut off. The name itself is kept whole.
  std::string name = ScreenName(fname);
  // The brackets and their blanks take four of the 75 columns, leaving 71. A name of 80 characters
  // becomes "..." and its last 68.
  constexpr size_t kRoom = kFrameWidth - 4;
  if (name.size() > kRoom) name = "..." + name.substr(name.size() - (kRoom - 3));
  std::string text = "[ " + name + " ]";
  // Centred on column 40: the longest text, 75 characters, starts at 40 - 37 = 3, the first column
  // cleared above.
  ytOutString(40 - static_cast<int>(text.size()) / 2, 2, ui.white, ui.blue, text);
}

}  // namespace kb
