/*
 * Gives the keys back to the grid after a command, with the cursor where data last had it.
 */
#include "editor/grid.h"
#include "model/program_data.h"
#include "ui/screen.h"
#include "ui/status_line.h"

namespace kb {

void EndCommand() {
  ShowComment();
  ytSetCurXy(static_cast<uchar>(data.JobX), static_cast<uchar>(data.JobY));
  ytSetCurShape(InFreqField() ? ui.HCURSOR : ui.OFF);
  data.JFlag = kGridHasKeys;
}

}  // namespace kb
