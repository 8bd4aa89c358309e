// The pull-down menus: opening one from the main loop, drawing it with the
// current values and its selection bar, and the keys while it is open.
#pragma once

#include "ui/screen.h"

namespace kb {

// The main loop's menu key for menu n (0 File ... 5 sUm), from the grid or
// from another open menu.
void OpenMenu(int n);
// Closes the previous pull-down, if any, and draws menu MMcnt.
void ShowSubMenu();
// One key while a menu is open.
void ChoiceSubMenu(int key);

// The selection bar's text colour: black in the colour style, red in the
// plain one; on green.
uchar BarFore();

// The menu number of a menu key (F1 to F6, Alt+F, Y, P, C, O, U), else -1.
int MenuNumber(int key);

}  // namespace kb
