/*
 * Sets up the editing screen over a new set or a decoded one. NewFile puts the shared cursor state
 * in data on the first channel's receive frequency, prepares the set, and only then draws, because
 * the drawing reads the file name and the channel count from data.
 */
#include "editor/edit_screen.h"

#include <algorithm>
#include <string>

#include "editor/band_window.h"
#include "editor/grid.h"
#include "model/new_set.h"
#include "model/program_data.h"
#include "model/set_changes.h"
#include "ui/screen.h"
#include "ui/screen_text.h"
#include "ui/status_line.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr int kFrameWidth = 75;  // columns 3 to 77 of the frame's top line

void DrawEditScreen() {
  if (ui.VIDEOMODE == '2') {
    ytDrawBoxXy(1, 2, 80, 24, ui.black, ui.green, 2);
  } else {
    ytDrawBoxXy(1, 2, 80, 24, ui.white, ui.blue, 2);
  }
  DisplayFileName(data.CurFName);
  ytOutString(20, 4, ui.dgray, ui.green, "  Rx Freq  ");
  ytOutString(35, 4, ui.dgray, ui.green, "  Rx Tone  ");
  ytOutString(50, 4, ui.dgray, ui.green, "  Tx Freq  ");
  ytOutString(65, 4, ui.dgray, ui.green, "  Tx Tone  ");
  // Channel indexes start at 0 and the first page holds nine: 5 channels give a last index of 4,
  // and 99 give 8.
  int last = data.MaxChNo < 9 ? data.MaxChNo - 1 : 8;
  ShowChNo(6, 0, static_cast<unsigned char>(last));
  MarkJobCh();
  MarkJobRng();
  ShowComment();
  ytSetCurXy(20, 6);
  ytSetCurShape(ui.HCURSOR);
}

}  // namespace

void NewFile(int oldmax, std::string_view dir) {
  data.JFlag = kGridHasKeys;
  // Only kNewSetAskBand opens the window; kNewSetOfBand, being negative, goes straight on to the
  // default set below.
  if (oldmax == kNewSetAskBand && !SelectBand()) return;
  // JobX, JobY, WorkCh and InFlag must name the same cell, since the grid works out the place in a
  // field from JobX.
  data.JobX = 20;
  data.JobY = 6;
  data.WorkCh = 0;
  data.InFLen = 0;
  data.InFlag = kRxFreqColumn;
  if (oldmax > 0) {
    ResetInvalidChannels();
  } else {
    MakeDefaultSet(dir);
  }
  NoteSetKept();
  DrawEditScreen();
}

void DisplayFileName(std::string_view fname) {
  if (ui.VIDEOMODE == '2') {
    ytClearScreenXy(3, 2, 77, 2, ui.black, ui.green, static_cast<char>(0xCD));
  } else {
    ytClearScreenXy(3, 2, 77, 2, ui.white, ui.blue, static_cast<char>(0xCD));
  }
  // The name in the screen's characters; one too long for the frame line is
  // shown with its start cut off. The name itself is kept whole.
  std::string name = ScreenName(fname);
  constexpr size_t kRoom = kFrameWidth - 4;
  // The room is 71 characters. A name of 80 keeps its last 68 behind the dots, and with the
  // brackets the text is 75 wide, from column 3 to 77.
  if (name.size() > kRoom) name = "..." + name.substr(name.size() - (kRoom - 3));
  std::string text = "[ " + name + " ]";
  ytOutString(40 - static_cast<int>(text.size()) / 2, 2, ui.white, ui.blue, text);
}

}  // namespace kb
