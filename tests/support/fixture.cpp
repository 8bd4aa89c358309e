/*
 * Resets the program's global state between tests and reads its screen back. ScreenText reads the
 * cells through CellChar, while the Shown methods read the image last presented to the headless
 * console, so the two may differ until the program presents again.
 */
#include "support/fixture.h"

#include "files/drives.h"
#include "files/file_list.h"
#include "link/port.h"
#include "model/program_data.h"
#include "platform/host_fs.h"
#include "platform/keycodes.h"
#include "sim/simulated_serial.h"
#include "shell/menu_bar.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb::test {

platform::Headless ResetAll() {
  platform::Headless h = platform::InstallHeadless();
  ui = UiState{};
  windows = WindowStack{};
  data = ProgramData{};
  menu = MenuState{};
  drives = DriveTable{};
  filedlg = FileDialogState{};
  platform::WriteCalls() = platform::SystemWriteCalls();
  modem = ModemState{};
  // Needs the clock of the platform installed above, so line and program share one virtual time.
  sim::InstallSimulatedSerial(*h.clock);  // no radio connected
  return h;
}

std::string ScreenText(int x1, int x2, int y) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s += static_cast<char>(CellChar(x, y));
  return s;
}

void ProgramTest::Type(const std::string& text) {
  for (char c : text) hl.console->push(platform::CharKey(static_cast<unsigned char>(c)));
}

namespace {
// Columns and rows count from 1 and a cell is two bytes, character then attribute. With 80
// columns, column 3 of row 2 starts at (80 + 2) * 2 = 164.
int CellOffset(int x, int y) { return ((y - 1) * platform::kCols + (x - 1)) * 2; }
}  // namespace

std::string ProgramTest::ShownText(int x, int y, int n) const {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(ShownChar(x + i, y));
  return s;
}

unsigned char ProgramTest::ShownChar(int x, int y) const {
  return hl.console->last.cells[static_cast<size_t>(CellOffset(x, y))];
}

unsigned char ProgramTest::ShownAttr(int x, int y) const {
  return hl.console->last.cells[static_cast<size_t>(CellOffset(x, y)) + 1];
}

}  // namespace kb::test
