#include "shell/edit_loop.h"

#include "editor/grid.h"
#include "files/rpd_file.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "shell/exit_job.h"
#include "link/transfer.h"
#include "shell/menu_commands.h"
#include "shell/pull_down.h"

namespace kb {

void EditKey(int key) {
  if (key == key::AltX) {
    RunCommand(ExitJob);
    return;
  }
  if (key == key::AltS && data.JFlag != kMenuHasKeys) {
    RunCommand(SaveFile);
    return;
  }
  if (int n = MenuNumber(key); n >= 0) {
    OpenMenu(n);
    return;
  }
  if (data.JFlag == kMenuHasKeys) {
    ChoiceSubMenu(key);
  } else if (key == key::F7 && data.JFlag == kGridHasKeys) {
    RunCommand(UpLoad);
  } else if (key == key::F8 && data.JFlag == kGridHasKeys) {
    RunCommand(DownLoad);
  } else if (data.JFlag == kGridHasKeys) {
    InputData(key);
  }
}

void EditData() {
  for (;;) EditKey(platform::ReadKey());
}

}  // namespace kb
