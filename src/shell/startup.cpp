/*
 * Brings the program up to the editor's main loop, with either the file named at the start or the
 * band choice. StartUp fixes the order: ReadVideoConfig fills ui.VIDEOMODE before the screen and
 * colours are set up, and the cursor shapes for mode '3' are put in after SetColor.
 */
#include "shell/startup.h"

#include "files/drives.h"
#include "files/rpd_file.h"
#include "editor/edit_screen.h"
#include "model/program_data.h"
#include "model/set_changes.h"
#include "platform/config_file.h"
#include "platform/platform.h"
#include "shell/menu_bar.h"
#include "editor/grid.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "version.h"

namespace kb {

void ReadVideoConfig() {
  auto head = platform::ReadFileHead("video.cfg", 1);
  if (!head) {
    ui.VIDEOMODE = 1;
  } else if (head->empty()) {
    ui.VIDEOMODE = static_cast<char>(0xFF);  // the end-of-file result kept in a byte
  } else {
    // The character is kept, not its numeric value: a file starting with 3 gives '3', which
    // StartUp tests for.
    ui.VIDEOMODE = (*head)[0];
  }
}

void LogoDisplay() {
  ytOpenWindowXy(13, 8, 66, 17, ui.black, ui.gray, 2);
  ytOutString(28, 10, ui.black, ui.gray, "KB300V/KB300U  PROGRAMMER");
  ytOutString(35, 12, ui.black, ui.gray, "Version " KB_VERSION);
  ytOutString(27, 14, ui.black, ui.gray, "Kelvaro Radio Engineering Ltd");
  ytOutString(35, 15, ui.black, ui.gray, "  98.10.1");
  ytOutString(25, 16, ui.white, ui.red, " Press any key to continue... ");
  // A first result of 0 is followed by a second read, so that a key delivered in two parts leaves
  // nothing for the next reader.
  if (platform::ReadChar() == 0) platform::ReadChar();
  ytCloseWindow();
}

namespace {

// Reads the file as the Open dialog does, from its own directory, which
// becomes the current one.
bool OpenAtStart(std::string_view dos_path) {
  std::size_t slash = dos_path.rfind('\\');
  std::string_view dir = dos_path.substr(0, slash + 1);
  SetDrive(dos_path[0] - 'A');
  if (DosChDir(dir) != 0) return false;
  if (!ReadProgramFile(dos_path.substr(slash + 1))) return false;
  // This places the cursor and gives the grid the keyboard, so StartUp can return without its own
  // cursor lines.
  EndCommand();
  return true;
}

}  // namespace

void StartUp(std::string_view open_file) {
  ReadVideoConfig();
  ytGetVideoAdd();
  SetColor();
  if (ui.VIDEOMODE == '3') {
    ui.OFF = 1;
    ui.HCURSOR = 0;
    ui.ICURSOR = 0;
  }
  // Disk errors from here on are recorded by DriveCheck and fail quietly.
  InitDrives();
  platform::Installed().unsaved_work = [] { return SetChangedSinceKept(); };
  data.MaxChNo = 99;
  ShowMainMenu();
  ytOutString(74, 1, ui.yellow, ui.gray, " KBxxx ");
  ytSetCurShape(ui.OFF);
  NewFile(kNewSetOfBand, GetCurDirText());
  LogoDisplay();
  if (!open_file.empty() && OpenAtStart(open_file)) return;
  NewFile(kNewSetAskBand, GetCurDirText());
  ytSetCurXy(20, 6);
  ytSetCurShape(ui.HCURSOR);
}

}  // namespace kb
