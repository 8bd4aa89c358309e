// What the items of the pull-down menus do: Enter runs an item's command,
// Space toggles an item's value, PgUp and PgDn move the Channel options
// menu's work channel.
#pragma once

namespace kb {

// Every command runs so: the open menu closed, the command, and the
// keyboard back to the grid (EndCommand). Menu items, Alt+S, Alt+X, F7 and
// F8 all run through it.
void RunCommand(void (*command)());

// Enter on the selected item of menu MMcnt.
void RunMenuItem();
// Space on the selected item of menu MMcnt.
void ToggleMenuItem();

// The Channel options menu on the work channel ChBuf[WorkCh].
void ShowChannelValues();
void ToggleChannelOption(int row);
// PgUp: the next channel, PgDn: the previous one, with the grid's marks.
void MoveWorkChannel(int key);

}  // namespace kb
