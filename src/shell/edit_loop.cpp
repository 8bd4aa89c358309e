#include "shell/edit_loop.h"

#include "editor/grid.h"
#include "files/rpd_file.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "shell/exit_job.h"

namespace kb {
namespace {

bool IsMenuKey(int key) {
  switch (key) {
    case key::F1: case key::F2: case key::F3: case key::F4: case key::F5: case key::F6:
    case key::AltF: case key::AltY: case key::AltP: case key::AltC: case key::AltO:
    case key::AltU:
      return true;
    default:
      return false;
  }
}

}  // namespace

void EditKey(int key) {
  if (key == key::AltX) {
    ExitJob();
    return;
  }
  if (key == key::AltS && data.JFlag != 2) {
    SaveFile();
    return;
  }
  // The pull-down menus are not part of this build yet: their keys are taken
  // here so that they never reach the grid.
  if (IsMenuKey(key)) return;
  if (data.JFlag == 1) InputData(key);
}

void EditData() {
  for (;;) EditKey(platform::ReadKey());
}

}  // namespace kb
