/*
 * Ends a command by restoring status line and cursor and setting JFlag to 1, so EditKey feeds the
 * grid again.
 */
#include "model/program_data.h"
#include "shell/status_line.h"
#include "ui/screen.h"

namespace kb {

void EndCommand() {
  ShowComment();
  ytSetCurXy(static_cast<uchar>(data.JobX), static_cast<uchar>(data.JobY));
  ytSetCurShape(InFreqField() ? ui.HCURSOR : ui.OFF);
  data.JFlag = 1;
}

}  // namespace kb
