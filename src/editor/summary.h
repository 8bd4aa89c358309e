// The channel summary: the sUm menu's window listing the options of every
// channel that the grid does not show.
#pragma once

namespace kb {

// Where the sUm menu's title is on the menu bar: the window hangs below it.
struct MenuTitle {
  int x;
  int length;
};

// key 0: opens the window and draws the first ten lines; Up or Down: moves
// the bar's row UCur and the channel SChEnd under it, scrolling the list at
// its first and last visible line.
void ShowSummary(int key, const MenuTitle& title);
// One channel line: x is the window's left column, y the row, ch the record.
void ShowSum1(int x, int y, int ch);

// The first and last column of its lines, and its first and last row.
constexpr int kSummaryBarFrom = 9;
constexpr int kSummaryBarTo = 73;
constexpr int kSummaryFirstRow = 4;
constexpr int kSummaryLastRow = 13;

}  // namespace kb
