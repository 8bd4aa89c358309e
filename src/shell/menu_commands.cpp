// Enter and Space on the items of the File, sYstem and Program menus.
#include "shell/menu_commands.h"

#include <string_view>

#include "editor/number_dialogs.h"
#include "editor/scan_dialog.h"
#include "editor/timer_pickers.h"
#include "files/file_dialogs.h"
#include "files/rpd_file.h"
#include "link/transfer.h"
#include "editor/edit_screen.h"
#include "files/drives.h"
#include "model/program_data.h"
#include "platform/host_fs.h"
#include "platform/options.h"
#include "platform/printer.h"
#include "report/report.h"
#include "shell/exit_job.h"
#include "shell/menu_bar.h"
#include "shell/pull_down.h"
#include "editor/grid.h"
#include "ui/message.h"
#include "ui/screen.h"

namespace kb {
namespace {

void NewSet() { NewFile(kNewSetAskBand, GetCurDirText()); }

constexpr std::string_view kPrinterIsTheFile = " The printer is the file being edited ! ";

// A printer path (--printer) that names the file being edited would replace
// it with the report: Print all says so and prints nothing.
void PrintAllBesideTheFile() {
  const std::string& printer = platform::Settings().printer;
  if (printer != platform::kSpoolPrinter) {
    auto file = ResolveDosPath(data.CurFName);
    if (file && file->exists && platform::SameFile(printer, file->host)) {
      MessageWindow(kPrinterIsTheFile);
      return;
    }
  }
  PrintAll();
}

void RunFileItem(int row) {
  switch (row) {
    case 3: RunCommand(NewSet); break;
    case 4: RunCommand(LoadFile); break;
    case 5: RunCommand(SaveFile); break;
    case 6: RunCommand(SaveAsFile); break;
    case 8: RunCommand(PrintAllBesideTheFile); break;
    case 10: RunCommand(ExitJob); break;
    default: break;
  }
}

// The dialogs and pickers open over the menu and return with it open.
void RunSystemItem(int row) {
  switch (row) {
    case 3: SetSerNo(); break;
    case 5: SetHomeCh(); break;
    case 6: SetPriCh(); break;
    case 8: SetPwrSave(1, ui.white); break;
    case 9: SetTxTOT(1, ui.white); break;
    // Row 10, the beep tone, is missing because Space switches it, in ToggleMenuItem.
    case 11: SetScan(); break;
    default: break;
  }
}

void RunProgramItem(int row) {
  switch (row) {
    case 3: RunCommand(UpLoad); break;
    case 4: RunCommand(DownLoad); break;
    default: break;
  }
}

// For values on the selected row, which lies under the green bar.
void ShowOnBar(int x, int row, std::string_view text) {
  ytOutString(x, row, BarFore(), ui.green, text);
}

}  // namespace

void RunCommand(void (*command)()) {
  CloseMMenu();
  command();
  EndCommand();
}

void RunMenuItem() {
  switch (menu.MMcnt) {
    case kFileMenu: RunFileItem(menu.FCur); break;
    case kSystemMenu: RunSystemItem(menu.SCur); break;
    case kProgramMenu: RunProgramItem(menu.PCur); break;
    default: break;  // Channel options, Option and sUm run nothing on Enter
  }
}

void ToggleMenuItem() {
  if (menu.MMcnt == kSystemMenu && menu.SCur == 10) {
    data.BeepEd = data.BeepEd == 1 ? 0 : 1;
    ShowOnBar(39, 10, data.BeepEd == 0 ? "Enable " : "Disable");
  } else if (menu.MMcnt == kProgramMenu && menu.PCur == 6) {
    data.ComPort = data.ComPort == 1 ? 2 : 1;
    ShowOnBar(47, 6, data.ComPort == 2 ? "COM 2" : "COM 1");
  } else if (menu.MMcnt == kChannelMenu) {
    ToggleChannelOption(menu.CCur);
  }
}

}  // namespace kb
