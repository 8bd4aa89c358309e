/*
 * Paints the transfer window at fixed screen positions, so OpenTransferWindow has to come before
 * the functions that update it. During the transfer CountBlock moves the bar and the address on,
 * with its place kept in the caller's Progress; at the end ShowState and ShowEndLine overwrite the
 * state and hint lines.
 */
#include "link/transfer_window.h"

#include "platform/platform.h"
#include "platform/text.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr char kShade = static_cast<char>(0xB0);
constexpr int kEsc = 27;

}  // namespace

void OpenTransferWindow(int title_x, std::string_view title, std::string_view address_line,
                        std::string_view state_line) {
  ytOpenWindowXy(20, 6, 63, 15, ui.white, ui.gray, 2);
  ytOutString(title_x, 6, ui.white, ui.gray, title);
  ytOutString(22, 9, ui.black, ui.gray, address_line);
  ytOutString(22, 10, ui.black, ui.gray, state_line);
  DrawProgressBar();
  ytOutString(21, 14, ui.cyan, ui.blue, "         Press [ESC] key to cancel        ");
}

void DrawProgressBar() {
  for (int x = 26; x <= 58; ++x) ytOutChar(x, 12, ui.black, ui.gray, kShade);
}

void CountBlock(Progress& progress, unsigned addr) {
  progress.counted = (progress.counted + 1) % 6;
  if (progress.counted != 0) return;
  bool plain = PlainStyle();
  // The bar has 33 cells, columns 26 to 58, enough for 198 counted blocks; more would paint past
  // its end.
  ytOutChar(progress.column++, 12, plain ? ui.white : ui.red, plain ? ui.cyan : ui.gray, kShade);
  // From 100h on the number covers the space before the "H".
  ytOutString(41, 9, ui.black, ui.gray, platform::HexText(addr + 3, 2));
}

std::string EndState(const TransferResult& result) {
  switch (result.end) {
    case TransferEnd::Complete: return std::string(kStateComplete);
    case TransferEnd::NoAnswer: return std::string(kStateNoAnswer);
    case TransferEnd::Stopped: return std::string(kStateCancelled);
    // Failed, and an end not listed here such as Disconnected, gets the line with the address.
    case TransferEnd::Failed: break;
  }
  return " Working         : Stopped at " + Hex4(result.at) + " H ";
}

void ShowState(std::string_view state) { ytOutString(22, 10, ui.black, ui.gray, state); }

void ShowEndLine() {
  ytOutString(21, 14, ui.cyan, ui.blue, "   End   :          Press any key      ");
  ytSetAttrib(21, 28, 14, ui.cyan, ui.lblue);
}

bool EscPressed() {
  if (!platform::KeyWaiting()) return false;
  // Any waiting key is taken, so one that is not Esc is dropped.
  return (platform::ReadKey() & 0xFF) == kEsc;
}

}  // namespace kb
