/*
 * Asks whether the data was saved and reads one key. Esc closes the window and returns to the
 * caller; any other key resets cursor and screen, then ends the program.
 */
#include "shell/exit_job.h"

#include "platform/platform.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {

void ExitJob() {
  ytSetCurShape(ui.OFF);
  ytOpenWindowXy(5, 8, 75, 13, ui.black, ui.gray, 2);
  ytOutString(32, 8, ui.yellow, ui.gray, " WARNING MESSAGE ");
  ytOutString(20, 10, ui.red, ui.gray, "HAVE YOU SAVED CURRENT PROGRAMMING DATA ?  ");
  ytOutString(15, 12, ui.red, ui.gray, "[ESC] to return to file menu, any other key to EXIT. ");
  beep();
  // 27 is the Esc character.
  if (platform::ReadChar() != 27) {
    ytSetCurXy(1, 2);
    ytSetCurShape(ui.ICURSOR);
    ytClearScreen(ui.gray, ui.black, ' ');
    platform::ExitProgram(0);
  }
  ytCloseWindow();
}

}  // namespace kb
