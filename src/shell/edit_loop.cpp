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

namespace {

// A save, a transfer or a menu never runs while the grid's cell shows text
// the set does not hold. Alt+X is not one of them: its Esc goes back to the
// same edit.
void GridGivesKeysAway() {
  if (data.JFlag == kGridHasKeys) ShowStoredCell();
}

}  // namespace

void EditKey(int key) {
  if (key == key::AltX) {
    RunCommand(ExitJob);
    return;
  }
  if (key == key::AltS && data.JFlag != kMenuHasKeys) {
    GridGivesKeysAway();
    RunCommand(SaveFile);
    return;
  }
  if (int n = MenuNumber(key); n >= 0) {
    GridGivesKeysAway();
    OpenMenu(n);
    return;
  }
  if (data.JFlag == kMenuHasKeys) {
    ChoiceSubMenu(key);
  } else if ((key == key::F7 || key == key::F8) && data.JFlag == kGridHasKeys) {
    GridGivesKeysAway();
    RunCommand(key == key::F7 ? UpLoad : DownLoad);
  } else if (data.JFlag == kGridHasKeys) {
    InputData(key);
  }
}

void EditData() {
  for (;;) EditKey(platform::ReadKey());
}

}  // namespace kb
