/*
 * Draws the menu titles, the selection bar and the help and hint texts from constant tables. The
 * number of the menu and its current row, kept in shared state, select the table entries. A hot
 * letter changes that row, and the help is then looked up again from it. Opening a title recolours
 * it, and closing the menu puts its colours back.
 */
#include "shell/menu_bar.h"

#include <cctype>
#include <span>
#include <string_view>

#include "model/program_data.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr std::array<std::string_view, 6> kTitles{
    " F1 File ", " F2 sYstem  ", " F3 Program ", " F4 Channel options ", " F5 Option ", " F6 sUm "};

// Hot-letter positions inside each item's text, rows 3 on; 99 marks a separator.
constexpr std::array<int, 8> FHotK{2, 2, 2, 7, 99, 2, 99, 3};
// Entry 0 is row 3, so the 99 in second place makes row 4 a separator.
constexpr std::array<int, 9> SHotK{9, 99, 2, 3, 99, 2, 2, 2, 2};
constexpr std::array<int, 4> PHotK{2, 2, 99, 12};
constexpr std::array<int, 7> CHotK{2, 5, 2, 2, 99, 2, 10};
constexpr std::array<int, 1> OHotK{2};

// The letter has to be a capital, since the key is upper-cased before it is compared.
struct HotLetter {
  char letter;
  int row;
};

struct PullDown {
  int text_col;  // column of the item texts
  int bar_end;   // last column of the selection bar
  std::span<const int> hot;
  std::span<const HotLetter> letters;
};

constexpr std::array<HotLetter, 6> kFileLetters{{{'N', 3}, {'O', 4}, {'S', 5}, {'A', 6}, {'P', 8}, {'X', 10}}};
constexpr std::array<HotLetter, 7> kSystemLetters{
    {{'N', 3}, {'H', 5}, {'R', 6}, {'P', 8}, {'T', 9}, {'B', 10}, {'S', 11}}};
constexpr std::array<HotLetter, 3> kProgramLetters{{{'U', 3}, {'D', 4}, {'P', 6}}};
constexpr std::array<HotLetter, 6> kChannelLetters{{{'B', 3}, {'O', 4}, {'C', 5}, {'P', 6}, {'T', 8}, {'S', 9}}};
constexpr std::array<HotLetter, 1> kOptionLetters{{{'S', 3}}};

// Indexed by menu number. The last entry is empty: that menu has no rows to paint and no hot
// letters.
const std::array<PullDown, 6> kPullDowns{{
    {3, 22, FHotK, kFileLetters},
    {12, 49, SHotK, kSystemLetters},
    {23, 52, PHotK, kProgramLetters},
    {35, 65, CHotK, kChannelLetters},
    {55, 75, OHotK, kOptionLetters},
    {0, 0, {}, {}},
}};

struct Help {
  int menu, row;
  std::string_view text;
};
constexpr std::array<Help, 23> kHelp{{
    {0, 3, " Creates a new programming window"},
    {0, 4, " Locate and open a file"},
    {0, 5, " Save the file in the active edit window"},
    {0, 6, " Save the file in the active window under a new name"},
    {0, 8, " Prints the programmed data"},
    {0, 10, " Exit KB300V/KB300U Programmer"},
    {1, 3, " Input Serial No "},
    {1, 5, " Input Home number of channel"},
    {1, 6, " Input Priority Number of channel"},
    {1, 8, " Select Power Saving time "},
    {1, 9, " Select Tx Time Out Time "},
    {1, 10, " Select Beep Tone"},
    {1, 11, " Set System Scan Funtion"},
    {2, 3, " Reads the programmed data from radio"},
    {2, 4, " Writes programming data to radio"},
    {2, 6, " Set Serial Port for program communication"},
    {3, 3, " Select Busy Channel LockOut (B C L)"},
    {3, 4, " Select Busy Channel LockOut Override (BCLO) "},
    {3, 5, " Select channel Scan"},
    {3, 6, " Select Penalty time"},
    {3, 8, " Select Tx_inhibit "},
    {3, 9, " Select Channel Spacing "},
    {4, 3, " "},
}};

struct Hint {
  int menu, row;
  std::string_view text;
  int col;
};
constexpr std::array<Hint, 8> kHints{{
    {1, 3, "ENTER  ESC ", 65},
    {1, 5, "ENTER  ESC ", 65},
    {1, 6, "ENTER  ESC ", 65},
    {1, 8, "ENTER  SPACE  UP  DOWN", 55},
    {1, 9, "ENTER  SPACE  UP  DOWN", 55},
    {1, 10, "SPACE", 55},
    {1, 11, "ENTER  TAB  SPACE  UP  DOWN", 53},
    {2, 6, "SPACE Toggle", 67},
}};
// Shown on every row of the channel menu, so it stands apart from the table by row.
constexpr std::string_view kChannelHint = "SPACE Toggle  PAGE_UP, DOWN";

// The first five characters, ENTER or SPACE, come out red and the rest black. A hint shorter than
// five would make the second substr throw.
void WriteHint(std::string_view hint, int col) {
  ytOutString(col, 25, ui.red, ui.gray, hint.substr(0, 5));
  ytOutString(col + 5, 25, ui.black, ui.gray, hint.substr(5));
}

}  // namespace

// Gives a reference, so that a caller can move the menu's row by assigning to it. Any number
// outside the five listed menus gets the summary's row.
int& CurrentRow(int n) {
  switch (n) {
    case kFileMenu: return menu.FCur;
    case kSystemMenu: return menu.SCur;
    case kProgramMenu: return menu.PCur;
    case kChannelMenu: return menu.CCur;
    case kOptionMenu: return menu.OCur;
    default: return data.UCur;
  }
}

// Position of the red letter in an item's text, counted from 1, or 99 where there is nothing to
// select. A row above 3 on the screen wraps to a huge index, so one bounds test covers both ends.
int HotPosition(int n, int row) {
  if (n < 0 || n > 4) return 99;
  const PullDown& p = kPullDowns[static_cast<size_t>(n)];
  size_t i = static_cast<size_t>(row - 3);
  return i < p.hot.size() ? p.hot[i] : 99;
}

int BarStart(int n) { return kPullDowns[static_cast<size_t>(n)].text_col; }
int BarEnd(int n) { return kPullDowns[static_cast<size_t>(n)].bar_end; }

// Recolours a row without rewriting its text; separators are left alone. The hot letter is painted
// last, or the bar's colour would cover it. Row 6 of the file menu has position 7, so its letter
// is at column 3 + 7 - 1 = 9.
void PaintBar(int n, int row, uchar fore, uchar back) {
  int hot = HotPosition(n, row);
  if (hot == 99) return;
  const PullDown& p = kPullDowns[static_cast<size_t>(n)];
  ytSetAttrib(p.text_col, p.bar_end, row, fore, back);
  ytSetAttrib(p.text_col + hot - 1, p.text_col + hot - 1, row, ui.red, back);
}

void ShowMainMenu() {
  if (PlainStyle()) {
    ytClearScreenXy(1, 1, 80, 1, ui.red, ui.gray, ' ');
    for (int n = 0; n < 6; ++n) ytOutString(MMx[n], 1, ui.red, ui.gray, kTitles[n]);
  } else {
    ytClearScreenXy(1, 1, 80, 1, ui.black, ui.gray, ' ');
    for (int n = 0; n < 6; ++n) {
      // In most titles the hot letter is the fifth cell, as in " F1 F". These two have a small s
      // before it, as in " F2 sY", so the red runs one cell further.
      int span = (n == kSystemMenu || n == kSummaryMenu) ? 6 : 5;
      ytOutString(MMx[n], 1, ui.black, ui.gray, kTitles[n]);
      ytSetAttrib(MMx[n], MMx[n] + span - 1, 1, ui.red, ui.gray);
    }
  }
  // The small s of those two titles goes back to black, leaving the key name and the hot letter
  // red.
  ytOutString(16, 1, ui.black, ui.gray, "s");
  ytOutString(70, 1, ui.black, ui.gray, "s");
}

void OpenTitle(int n) { ytSetAttrib(MMx[n], MMx[n] + MMl[n] - 1, 1, ui.black, ui.green); }

// Undoes the colours of OpenTitle for one title. The order counts: the whole title turns black,
// then its first five cells red, and for the two titles with a small s the fifth goes black again
// and the sixth red.
void RestoreTitle(int n) {
  int x = MMx[n];
  if (PlainStyle()) {
    ytSetAttrib(x, x + MMl[n] - 1, 1, ui.red, ui.gray);
    return;
  }
  ytSetAttrib(x, x + MMl[n] - 1, 1, ui.black, ui.gray);
  ytSetAttrib(x, x + 4, 1, ui.red, ui.gray);
  if (n == kSystemMenu || n == kSummaryMenu) {
    ytSetAttrib(x + 4, x + 4, 1, ui.black, ui.gray);
    ytSetAttrib(x + 5, x + 5, 1, ui.red, ui.gray);
  }
}

void OutReference() {
  int n = menu.MMcnt;
  int row = CurrentRow(n);
  std::string_view text;
  if (n == kSummaryMenu) {
    text = " Channel Summary";
  } else {
    // A row without an entry leaves the text empty.
    for (const Help& h : kHelp) {
      if (h.menu == n && h.row == row) text = h.text;
    }
  }
  ytOutReference(ui.black, ui.gray, text);
  if (n == kChannelMenu) {
    WriteHint(kChannelHint, 52);
    return;
  }
  for (const Hint& h : kHints) {
    if (h.menu == n && h.row == row) WriteHint(h.text, h.col);
  }
}

// Looks the key's low byte up among the open menu's hot letters, in either case. On a match the
// row moves and 0x1C0D is returned instead of the key; otherwise the key comes back unchanged. In
// the file menu, 'a' sets row 6. The menu number must be 0 to 5, as it indexes the table
// unchecked.
int ChkHKey(int okey) {
  int n = menu.MMcnt;
  int result = okey;
  char letter = static_cast<char>(std::toupper(okey & 0xFF));
  for (const HotLetter& h : kPullDowns[static_cast<size_t>(n)].letters) {
    if (h.letter != letter) continue;
    int& row = CurrentRow(n);
    // The old row has to lose its green bar before row changes, because row refers to the menu's
    // stored value. The file menu's bar is not repainted here.
    if (n != kFileMenu) PaintBar(n, row, ui.black, ui.gray);
    row = h.row;
    if (n != kFileMenu) PaintBar(n, row, ui.black, ui.green);
    result = 0x1C0D;
    break;
  }
  OutReference();
  return result;
}

// The flag keeps a second call from closing some other window; the title's colours are restored
// either way.
void CloseMMenu() {
  if (menu.open) {
    ytCloseWindow();
    menu.open = false;
  }
  RestoreTitle(menu.MMcnt);
}

}  // namespace kb
