// The status line on row 25 and the way every command gives the keyboard
// back to the grid. Commands in every subsystem use these.
#pragma once

namespace kb {

// The grid's status line: the prompt and the F7 and F8 hints.
void ShowComment();
// The help text and key hint of the selected item of the current menu.
void OutReference();
// Closes the open pull-down menu, if any, and restores its title.
void CloseMMenu();

// How every command ends: the grid's status line, the cursor on the current
// cell (HCURSOR in a frequency field, OFF in a tone field), the keyboard to
// the grid.
void EndCommand();

}  // namespace kb
