/*
 * Asks for the band of a set and shows the model that follows from it. SelectBand runs its own key
 * loop over a two-row window and changes data.MODEL only on Enter. BandQuestion packs the question
 * for the image decoder: its first function calls NewFile, which opens SelectBand in turn, and its
 * second is ShowModelName.
 */
#include "editor/band_window.h"

#include <string_view>
#include <utility>

#include "editor/edit_screen.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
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

void ShowBandRow(int row, bool selected) {
  std::string_view text = row == kBandRow1 ? kBandVhf : kBandUhf;
  if (selected) {
    ytOutString(25, row, ui.white, ui.black, text);
  } else {
    ytOutString(25, row, ui.black, ui.gray, text);
  }
}

}  // namespace

bool SelectBand() {
  data.MaxChNo = 99;
  ytOpenWindowXy(19, 7, 63, 13, ui.black, ui.gray, 2);
  ytOutString(31, 7, ui.yellow, ui.gray, " Select Frequency Band ");
  ytOutString(22, 9, ui.blue, ui.gray, "    Band              Frequency Range ");
  // The bar starts on the band now in force; any model other than kUhf starts on the first row.
  int row = data.MODEL == kUhf ? kBandRow2 : kBandRow1;
  ShowBandRow(kBandRow1, row == kBandRow1);
  ShowBandRow(kBandRow2, row == kBandRow2);
  for (;;) {
    int before = row;
    int ch = platform::ReadChar();
    // A 0 announces an extended key, whose code is then fetched with ExtendKey.
    if (ch == 0) {
      int code = ExtendKey();
      if (code == key::Up || code == key::Down) {
        // With two rows, Up and Down both mean the other row.
        row = row == kBandRow1 ? kBandRow2 : kBandRow1;
      } else {
        WarningSound();
      }
    } else if (ch == 27) {
      ytCloseWindow();
      return false;
    }
    // The old row is drawn plain before the new one is marked, so the order matters when the row
    // has not changed: it must end up marked.
    ShowBandRow(before, false);
    ShowBandRow(row, true);
    if (ch == 13) break;
  }
  if (row == kBandRow1) {
    data.MODEL = kVhf;
    ytOutString(74, 1, ui.red, ui.gray, "KB300V");
  } else {
    data.MODEL = kUhf;
    ytOutString(74, 1, ui.blue, ui.gray, "KB300U");
  }
  ytCloseWindow();
  return true;
}


void ShowModelName() {
  if (data.MODEL == kVhf) {
    ytOutString(74, 1, ui.blue, ui.gray, "KB300V");
  } else {
    ytOutString(74, 1, ui.red, ui.gray, "KB300U");
  }
}

// The function keeps its own copy of dir, as it may be called after this one has returned.
DecodeScreen BandQuestion(std::string dir) {
  return {[dir = std::move(dir)] { NewFile(kNewSetAskBand, dir); }, ShowModelName};
}

}  // namespace kb
