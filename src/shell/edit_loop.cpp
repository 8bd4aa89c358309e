/*
 * Reads keys in an endless loop and passes them by data.JFlag, 2 to the open menu and 1 to the
 * grid, after trying the exit, save and menu keys.
 */
#include "shell/edit_loop.h"

#include "editor/grid.h"
#include "files/rpd_file.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "shell/exit_job.h"
#include "shell/pull_down.h"

namespace kb {

void EditKey(int key) {
  if (key == key::AltX) {
    ExitJob();
    return;
  }
  // In an open menu Alt+S goes on to ChoiceSubMenu instead.
  if (key == key::AltS && data.JFlag != 2) {
    SaveFile();
    return;
  }
  if (int n = MenuNumber(key); n >= 0) {
    OpenMenu(n);
    return;
  }
  if (data.JFlag == 2) {
    ChoiceSubMenu(key);
  } else if (data.JFlag == 1) {
    InputData(key);
  }
}

void EditData() {
  for (;;) EditKey(platform::ReadKey());
}

}  // namespace kb
