/*
 * Draws the pull-down menus from fixed tables and handles the keys while one is open. OpenMenu and
 * SwitchMenu set menu.MMcnt; ShowSubMenu then closes the old window, draws the new one and puts
 * the selection bar on its row. ChoiceSubMenu turns later keys into bar moves, menu switches or
 * commands. The helpers look up the menu and row themselves, so a title is restored before MMcnt
 * changes and a bar before the row does. The sUm menu has no table here: ShowSummary draws it and
 * data.UCur holds its row.
 */
#include "shell/pull_down.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "editor/summary.h"
#include "editor/timer_pickers.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "editor/grid.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr int kFirstRow = 3;

// An item row of a pull-down; a separator has no text.
struct Item {
  int row;
  std::string_view text;
};

// The separator columns are read only for an item with empty text, so the Option menu can leave
// them 0.
struct PullDownShape {
  int x1, x2, y2;  // the window, from row 2
  int text_x;
  int separator_from, separator_to;
  int last_item;  // the row of the last selectable item
  std::span<const Item> items;
};

constexpr std::array<Item, 8> kFileItems{{
    {3, " New"},
    {4, " Open...            "},
    {5, " Save         Alt+S "},
    {6, " Save As..."},
    {7, ""},
    {8, " Print all"},
    {9, ""},
    {10, " eXit         Alt+X "},
}};
constexpr std::array<Item, 9> kSystemItems{{
    {3, " Serial No : "},
    {4, ""},
    {5, " Home Channel NO...        CH "},
    {6, " PRiority Channel NO...    CH "},
    {7, ""},
    {8, " Power Saving Time "},
    {9, " Tx Time Out Time "},
    {10, " Beep Tone "},
    {11, " System Scan....  "},
}};
// COM 1 is part of the text, 24 characters in, at column 23 + 24 = 47, where DrawPullDown and
// ToggleMenuItem write over it.
constexpr std::array<Item, 4> kProgramItems{{
    {3, " Up   Load              F7    "},
    {4, " Down Load              F8    "},
    {5, ""},
    {6, " Connected Port         COM 1 "},
}};
constexpr std::array<Item, 8> kChannelItems{{
    {3, " BCL                       "},
    {4, " BCLO                    "},
    {5, " Channel Scan            "},
    {6, " Penalty timer     "},
    {7, ""},
    {8, " Tx_inhibit             "},
    {9, " Channel Spacing     "},
    {10, ""},
}};
constexpr std::array<Item, 1> kOptionItems{{{3, " Not Used  "}}};

// Indexed by menu number, so the order must follow kFileMenu to kOptionMenu. The Channel options
// window reaches past last_item, 9, to hold the work channel on row 11, which stepping and End do
// not select.
constexpr std::array<PullDownShape, 5> kShapes{{
    {1, 24, 11, 3, 2, 23, 10, kFileItems},
    {10, 51, 12, 12, 11, 50, 11, kSystemItems},
    {21, 54, 7, 23, 22, 53, 6, kProgramItems},
    {33, 67, 12, 35, 34, 66, 9, kChannelItems},
    {53, 77, 4, 55, 0, 0, 3, kOptionItems},
}};

// Only for menus 0 to 4; the sUm menu, 5, would index past the table.
const PullDownShape& Shape(int n) { return kShapes[static_cast<size_t>(n)]; }

void ShowSystemValues() {
  ytOutString(39, 3, ui.black, ui.gray, data.SerNo);
  ytOutString(42, 5, ui.black, ui.gray, data.HomeChStr);
  ytOutString(42, 6, ui.black, ui.gray, data.PriChStr);
  SetPwrSave(0, ui.black);
  SetTxTOT(0, ui.black);
  ytOutString(39, 10, ui.black, ui.gray, data.BeepEd == 0 ? "Enable " : "Disable");
}

void DrawPullDown(int n) {
  const PullDownShape& s = Shape(n);
  ytOpenPopWindowXy(s.x1, 2, s.x2, s.y2, ui.black, ui.gray);
  for (const Item& item : s.items) {
    if (item.text.empty()) {
      ytDrawInLine(s.separator_from, s.separator_to, item.row, ui.black, ui.gray, 2);
    } else {
      ytOutString(s.text_x, item.row, ui.black, ui.gray, item.text);
      // HotPosition counts from 1: a hot letter third in a text that starts at column 3 is at 3 +
      // 3 - 1 = 5.
      int hot = s.text_x + HotPosition(n, item.row) - 1;
      ytSetAttrib(hot, hot, item.row, ui.red, ui.gray);
    }
  }
  switch (n) {
    case kSystemMenu:
      ShowSystemValues();
      break;
    case kProgramMenu:
      if (data.ComPort == 2) ytOutString(47, 6, ui.black, ui.gray, "COM 2");
      break;
    case kChannelMenu:
      ytOutString(s.text_x, 11, ui.black, ui.gray, " Work Channel     ");
      ShowChannelValues();
      break;
    default:
      break;
  }
}

// The bar of the current row of menu MMcnt in the bar colours, in the
// plain style with the cursor on it; and its removal.
void DrawBar() {
  const int n = menu.MMcnt;
  if (n == kSummaryMenu) {
    ytSetAttrib(kSummaryBarFrom, kSummaryBarTo, data.UCur, BarFore(), ui.green);
    if (PlainStyle()) ytSetCurXy(kSummaryBarFrom + 1, static_cast<uchar>(data.UCur));
    return;
  }
  int row = CurrentRow(n);
  PaintBar(n, row, BarFore(), ui.green);
  if (PlainStyle()) ytSetCurXy(static_cast<uchar>(MMx[n] + 1), static_cast<uchar>(row));
}

void RestoreBar() {
  const int n = menu.MMcnt;
  if (n == kSummaryMenu) {
    ytSetAttrib(kSummaryBarFrom, kSummaryBarTo, data.UCur, ui.black, ui.gray);
  } else {
    PaintBar(n, CurrentRow(n), ui.black, ui.gray);
  }
}

// Up and Down: the next item row, over a separator, wrapping at both ends.
int StepRow(int n, int row, int step) {
  const int last = Shape(n).last_item;
  int r = row + step;
  // One extra step is enough, as the tables have no two separators in a row. In the File menu Down
  // from 6 meets the separator on 7 and gives 8; Down from 10 gives 11, past the last item, and
  // wraps to 3.
  if (r >= kFirstRow && r <= last && HotPosition(n, r) == 99) r += step;
  if (r < kFirstRow) return last;
  if (r > last) return kFirstRow;
  return r;
}

void SelectRow(int row) {
  // RestoreBar finds the bar through the current row, so it has to run before the row changes.
  RestoreBar();
  CurrentRow(menu.MMcnt) = row;
  DrawBar();
}

void MoveBar(int key) {
  const int n = menu.MMcnt;
  if (n == kSummaryMenu) {
    RestoreBar();
    ShowSummary(key, {MMx[n], MMl[n]});
    DrawBar();
    return;
  }
  SelectRow(StepRow(n, CurrentRow(n), key == key::Up ? -1 : +1));
}

void SwitchMenu(int step) {
  RestoreTitle(menu.MMcnt);
  // Adding 6 keeps the sum from going negative: Left from 0 gives 5 % 6 = 5, and Right from 5
  // gives 12 % 6 = 0.
  menu.MMcnt = (menu.MMcnt + step + 6) % 6;
  OpenTitle(menu.MMcnt);
  ShowSubMenu();
}

// Enter: the item's command. A command that leaves the menu open (the
// sYstem dialogs and pickers, items that run nothing) gets the bar back in
// the bar colours, on the row the command was run from.
void RunSelected(int row_before) {
  const int n = menu.MMcnt;
  RunMenuItem();
  // A command run through RunCommand has closed the menu, so there is no bar to repaint.
  if (!menu.open || data.JFlag != kMenuHasKeys || menu.MMcnt != n) return;
  // If the row has moved since the key came in, the bar on the earlier row is cleared first.
  if (n != kSummaryMenu && CurrentRow(n) != row_before) PaintBar(n, row_before, ui.black, ui.gray);
  if (PlainStyle()) ytNormalCursor();
  DrawBar();
}

}  // namespace

uchar BarFore() { return PlainStyle() ? ui.red : ui.black; }

int MenuNumber(int key) {
  switch (key) {
    case key::F1: case key::AltF: return kFileMenu;
    case key::F2: case key::AltY: return kSystemMenu;
    case key::F3: case key::AltP: return kProgramMenu;
    case key::F4: case key::AltC: return kChannelMenu;
    case key::F5: case key::AltO: return kOptionMenu;
    case key::F6: case key::AltU: return kSummaryMenu;
    default: return -1;
  }
}

void OpenMenu(int n) {
  // The cursor is saved only when coming from the grid; going from one open menu to another must
  // not overwrite the grid position in oldc. JFlag is therefore set last.
  if (data.JFlag != kMenuHasKeys) {
    data.oldc = CursorPos{static_cast<std::uint8_t>(ytCurX()), static_cast<std::uint8_t>(ytCurY())};
    ytSetCurShape(ui.OFF);
  }
  RestoreTitle(menu.MMcnt);
  if (PlainStyle()) ytNormalCursor();
  menu.MMcnt = n;
  OpenTitle(n);
  ShowSubMenu();
  OutReference();
  data.JFlag = kMenuHasKeys;
}

void ShowSubMenu() {
  if (menu.open) {
    ytCloseWindow();
    menu.open = false;
  }
  const int n = menu.MMcnt;
  if (n == kSummaryMenu) {
    data.UCur = kSummaryFirstRow;
    data.SChEnd = 0;
    ShowSummary(0, {MMx[n], MMl[n]});
  } else {
    DrawPullDown(n);
  }
  menu.open = true;
  DrawBar();
}

void ChoiceSubMenu(int key) {
  const int n = menu.MMcnt;
  // Taken before ChkHKey so that RunSelected can tell whether the row has moved since the key came
  // in.
  const int row_before = CurrentRow(n);
  key = ChkHKey(key);
  switch (key) {
    case key::Esc:
      CloseMMenu();
      EndCommand();
      return;
    case key::Up:
    case key::Down:
      MoveBar(key);
      break;
    case key::Home:
    case key::End:
      if (n != kSummaryMenu) SelectRow(key == key::Home ? kFirstRow : Shape(n).last_item);
      break;
    case key::Left:
    case key::Right:
      SwitchMenu(key == key::Left ? -1 : +1);
      break;
    case key::PgUp:
    case key::PgDn:
      if (n == kChannelMenu) {
        MoveWorkChannel(key);
      } else {
        // Outside the Channel options menu these keys run the selected item, as Enter does.
        RunSelected(row_before);
      }
      return;
    case key::Enter:
      RunSelected(row_before);
      return;
    case key::Space:
      ToggleMenuItem();
      return;
    default:
      return;
  }
  OutReference();
}

}  // namespace kb
