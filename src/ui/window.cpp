/*
 * Builds the text-mode windows of the user interface by writing frame characters and colours
 * through the primitives of screen.h. Opening a window first saves the cells it will cover, then
 * draws over them and raises the shared count in windows. Closing puts the saved cells back, so
 * windows must be closed in the reverse order of opening. Separators, button bars and the
 * reference line are drawn straight onto the screen and save nothing.
 */
#include "ui/window.h"

#include <array>

namespace kb {
namespace {

// Frame characters: top-left, horizontal, top-right, vertical, bottom-left,
// bottom-right (code page 437).
constexpr std::array<std::array<uchar, 6>, 4> kFrames{{
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
}};

// Separators: left junction, horizontal, right junction.
constexpr std::array<std::array<uchar, 3>, 4> kSeparators{{
    {0xCC, 0xCD, 0xB9},
    {0xC3, 0xC4, 0xB4},
    {0xC6, 0xCD, 0xB5},
    {0xC7, 0xC4, 0xB6},
}};

char C(uchar code) { return static_cast<char>(code); }

// Pushes a record saving (x1, y1)-(x2 + 2, y2 + 2); false when the stack is full.
bool PushSaved(int x1, int y1, int x2, int y2) {
  if (windows.WCnT >= kMaxWindows) return false;
  // The slot is filled but WCnT stays as it is; the opening routines raise it once the window is
  // drawn.
  win_record& r = windows.win[windows.WCnT];
  r.xx1 = x1;
  r.yy1 = y1;
  // The margin takes in the shadow, which reaches two columns to the right and one row below the
  // window.
  r.xx2 = x2 + 2;
  r.yy2 = y2 + 2;
  // Two bytes per cell: a window (1, 1)-(10, 5) is saved as 12 columns by 7 rows, 168 bytes.
  r.win_buf.assign(static_cast<size_t>((r.xx2 - x1 + 1) * (r.yy2 - y1 + 1) * 2), 0);
  ytStoreVideo(r.xx1, r.yy1, r.xx2, r.yy2, r.win_buf.data());
  return true;
}

}  // namespace

void ytDrawBoxXy(int x1, int y1, int x2, int y2, uchar fore, uchar back, uchar style) {
  // Styles 1 to 4 pick rows 0 to 3; the mask keeps other values inside the table, so 5 gives row 0
  // and 0 gives row 3.
  const auto& a = kFrames[(style - 1) & 3];
  ytClearScreenXy(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fore, back, ' ');
  ytOutChar(x1, y1, fore, back, C(a[0]));
  for (int x = x1 + 1; x < x2; ++x) ytOutChar(x, y1, fore, back, C(a[1]));
  ytOutChar(x2, y1, fore, back, C(a[2]));
  for (int y = y1 + 1; y < y2; ++y) {
    ytOutChar(x1, y, fore, back, C(a[3]));
    ytOutChar(x2, y, fore, back, C(a[3]));
  }
  ytOutChar(x1, y2, fore, back, C(a[4]));
  for (int x = x1 + 1; x < x2; ++x) ytOutChar(x, y2, fore, back, C(a[1]));
  ytOutChar(x2, y2, fore, back, C(a[5]));
}

void ytDrawInLine(int x1, int x2, int y, uchar fore, uchar back, uchar style) {
  // The numbering differs from that of the frames: separator styles 1, 2, 3 and 4 join onto box
  // styles 2, 1, 4 and 3.
  const auto& a = kSeparators[(style - 1) & 3];
  ytOutChar(x1, y, fore, back, C(a[0]));
  for (int x = x1 + 1; x < x2; ++x) ytOutChar(x, y, fore, back, C(a[1]));
  ytOutChar(x2, y, fore, back, C(a[2]));
}

void ytShowBoxShadow(int x1, int y1, int x2, int y2) {
  ytSetAttrib(x1 + 2, x2, y2 + 1, 7, 0);
  for (int y = y1 + 1; y <= y2 + 1; ++y) ytSetAttrib(x2 + 1, x2 + 2, y, 7, 0);
}

int ytOpenWindowXy(int x1, int y1, int x2, int y2, uchar fore, uchar back, int line) {
  if (!PushSaved(x1, y1, x2, y2)) return 0;
  ytDrawBoxXy(x1, y1, x2, y2, fore, back, static_cast<uchar>(line));
  ytShowBoxShadow(x1, y1, x2, y2);
  // The new depth is at least 1, so callers can tell success from the 0 of a full stack.
  return ++windows.WCnT;
}

int ytOpenPopWindowXy(int x1, int y1, int x2, int y2, uchar fore, uchar back) {
  if (!PushSaved(x1, y1, x2, y2)) return 0;
  ytClearScreenXy(x1, y1, x2, y2, fore, back, ' ');
  // The frame sits one column inside the cleared area, leaving a blank margin at the left and
  // right.
  ytDrawBoxXy(x1 + 1, y1, x2 - 1, y2, fore, back, 1);
  ytShowBoxShadow(x1 + 1, y1, x2, y2);
  return ++windows.WCnT;
}

void ytCloseWindow() {
  if (windows.WCnT == 0) return;
  win_record& r = windows.win[--windows.WCnT];
  ytRestoreVideo(r.xx1, r.yy1, r.xx2, r.yy2, r.win_buf.data());
  r.win_buf.clear();
  // The slot lives on in the fixed array, so its buffer is given up here rather than kept until
  // the next use.
  r.win_buf.shrink_to_fit();
}

void ytOutButtonBar(int x, int y, uchar wcolor, std::string_view ch, int chx) {
  int length = static_cast<int>(ch.size());
  ytOutString(x, y, BlacK, GreeN, ch);
  // chx counts from 1: with x = 10 and chx = 1 the highlighted cell is column 10.
  ytSetAttrib(x + chx - 1, x + chx - 1, y, YelloW, GreeN);
  // Half blocks form the button's shadow, one column to the right: a six-character label at x = 10
  // fills 10 to 15, its shadow 11 to 16 on the row below.
  for (int i = 0; i < length; ++i) ytOutChar(x + i + 1, y + 1, BlacK, wcolor, C(0xDF));
  ytOutChar(x + length, y, BlacK, wcolor, C(0xDC));
}

void ytOutReference(uchar fore, uchar back, std::string_view s) {
  // Blanking the row up to column 80 first keeps the tail of a longer earlier text from showing;
  // columns 1 to 11 are left alone.
  ytClearScreenXy(12, 25, 80, 25, BlacK, GraY, ' ');
  ytOutChar(12, 25, BlacK, GraY, C(0xB3));
  ytOutString(13, 25, fore, back, s);
}

}  // namespace kb
