// Main screen: menu bar, title states, status line, help texts, hot letters.
#pragma once

#include <array>

#include "ui/screen.h"

namespace kb {

// The menus of the bar by their numbers (MMcnt), left to right.
constexpr int kFileMenu = 0;
constexpr int kSystemMenu = 1;
constexpr int kProgramMenu = 2;
constexpr int kChannelMenu = 3;
constexpr int kOptionMenu = 4;
constexpr int kSummaryMenu = 5;

struct MenuState {
  int MMcnt = 0;
  int FCur = 3, SCur = 3, PCur = 3, CCur = 3, OCur = 3;
  bool open = false;  // a pull-down menu window is on the window stack
};
inline MenuState menu;

constexpr std::array<int, 6> MMx{3, 12, 23, 35, 55, 66};
constexpr std::array<int, 6> MMl{9, 11, 12, 20, 11, 8};

void ShowMainMenu();
// The help text and key hint of the selected item of the current menu.
void OutReference();
// Closes the open pull-down menu, if any, and restores its title.
void CloseMMenu();
int ChkHKey(int okey);

// Title looks of menu n (open: black on green; restored: as ShowMainMenu drew it).
void OpenTitle(int n);
void RestoreTitle(int n);

// The selected row of menu n (FCur ... OCur, data.UCur for the sUm menu).
int& CurrentRow(int n);
// The 1-based position of the hot letter in the item on `row` of menu n
// (0 to 4); 99 on a separator and on rows without an item.
int HotPosition(int n, int row);
// The selection bar of an item row of menus 0 to 4: its columns in fore on
// back, the item's hot letter red on back.
void PaintBar(int n, int row, uchar fore, uchar back);
// The bar's columns of menus 0 to 4.
int BarStart(int n);
int BarEnd(int n);

}  // namespace kb
