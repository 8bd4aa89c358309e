// The power saving and time-out pickers of the sYstem menu: they step
// through their texts in place on their menu lines.
#pragma once

#include "ui/screen.h"

namespace kb {

// joben 0: writes the stored value in fcolor on gray (drawing the menu);
// otherwise picks on the selection bar until Enter stores or Esc restores.
void SetPwrSave(int joben, uchar fcolor);
void SetTxTOT(int joben, uchar fcolor);

}  // namespace kb
