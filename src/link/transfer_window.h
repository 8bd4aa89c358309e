// What the Up Load and Down Load windows share: the progress bar and the
// address shown with it, the Esc test between blocks, the texts of the end.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "link/blocks.h"

namespace kb {

struct Progress {
  int counted = 0;  // finished blocks, shown every sixth
  int column = 26;  // the next progress cell
};

// The connection instructions under the command's title line, for Message_Box.
using InstructionLines = std::array<std::string_view, 7>;
constexpr InstructionLines InstructionText(std::string_view title_line) {
  return {title_line,
          " 1. Please turn off Radio power SW.                     ",
          " 2. Connect adaptor plug to Radio.                      ",
          " 3. Turn on Radio power SW.                             ",
          " 4. 'UP' is appeared on LCD and orange LED is lighted.  ",
          "                                                        ",
          "                                 Are you ready ? (Y/N)  "};
}

// The transfer window: frame, title, address and state lines, bar and hint.
void OpenTransferWindow(int title_x, std::string_view title, std::string_view address_line,
                        std::string_view state_line);
void DrawProgressBar();
// Counts the finished block at addr; every sixth paints the next progress
// cell and shows addr + 3.
void CountBlock(Progress& progress, unsigned addr);

// The state line's texts at the end of a transfer (37 characters).
inline constexpr std::string_view kStateComplete = " Working         : Complete          ";
inline constexpr std::string_view kStateNoAnswer = " Working         : No answer         ";
inline constexpr std::string_view kStateCancelled = " Working         : Cancelled         ";
// The state line for how a transfer ended; "Stopped at" names the block
// that was not read or not confirmed.
std::string EndState(const TransferResult& result);

void ShowState(std::string_view state);
// The hint line gives way to the end line: the transfer waits for a key.
void ShowEndLine();

// Takes a key that is waiting; true when it is Esc.
bool EscPressed();

}  // namespace kb
