// What the Up Load and Down Load windows share: the progress bar and the
// address shown with it, the Esc test between blocks, the texts of the end.
#pragma once

#include <string>

namespace kb {

// The last block: 8 * MaxChNo + 16.
unsigned LastBlock();

struct Progress {
  int counted = 0;  // finished blocks, shown every sixth
  int column = 26;  // the next progress cell
};

void DrawProgressBar();
// Counts the finished block at addr; every sixth paints the next progress
// cell and shows addr + 3.
void CountBlock(Progress& progress, unsigned addr);

// Takes a key that is waiting; true when it is Esc.
bool EscPressed();

// "%04X" of addr.
std::string Hex4(unsigned addr);

// Puts the cursor back and gives the keyboard to the grid.
struct SavedCursor {
  int x = 1;
  int y = 1;
};
SavedCursor HideCursor();
void BackToGrid(const SavedCursor& cursor);

}  // namespace kb
