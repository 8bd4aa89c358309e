/*
 * Draws by writing pairs of bytes, character then attribute, into the platform's screen image.
 * Each primitive turns its 1-based position into an offset and goes through Poke or Peek, which
 * check it against the image, so callers need not clip at the top or bottom. The palette and video
 * mode live in the shared ui state; a palette change affects later drawing only, as cells keep the
 * attributes they were written with.
 */
#include "ui/screen.h"

#include "platform/platform.h"

namespace kb {
namespace {

constexpr int kScreenBytes = platform::kCols * platform::kRows * 2;

// 160 is one row of 80 two-byte cells. Columns are not checked: x 81 on row 1 gives 160, which is
// column 1 of row 2.
int Offset(int x, int y) { return (y - 1) * 160 + (x - 1) * 2; }

// Writes one byte of screen memory; writes outside it are dropped.
void Poke(int offset, uchar value) {
  if (offset >= 0 && offset < kScreenBytes) platform::Video().cells[offset] = value;
}

uchar Peek(int offset) {
  return offset >= 0 && offset < kScreenBytes ? platform::Video().cells[offset] : 0;
}

// The background takes the high four bits: red (4) on gray (7) gives 0x74. A fore above 15 would
// spill into the background.
uchar Attr(uchar fore, uchar back) { return static_cast<uchar>(back * 16 + fore); }

// The BIOS scroll services: a rectangle moved by n rows, blank rows coming
// in with attribute back * 16; n 0 or at least the height blanks it all.
void Scroll(int x1, int y1, int x2, int y2, int n, uchar back, bool up) {
  if (x2 < x1 || y2 < y1) return;
  int height = y2 - y1 + 1;
  // Limiting n to the height keeps the blanked rows inside the rectangle; with n equal to the
  // height no row is copied.
  if (n == 0 || n > height) n = height;
  uchar blank = static_cast<uchar>(back * 16);
  auto copy_row = [&](int from, int to) {
    for (int x = x1; x <= x2; ++x) {
      Poke(Offset(x, to), Peek(Offset(x, from)));
      Poke(Offset(x, to) + 1, Peek(Offset(x, from) + 1));
    }
  };
  auto blank_row = [&](int y) {
    for (int x = x1; x <= x2; ++x) {
      Poke(Offset(x, y), ' ');
      Poke(Offset(x, y) + 1, blank);
    }
  };
  if (up) {
    // Rows are copied from the top so that each is read before it is overwritten. For rows 5 to 10
    // and n 2, rows 7 to 10 move to 5 to 8, then 9 and 10 are blanked.
    for (int y = y1; y + n <= y2; ++y) copy_row(y + n, y);
    for (int y = y2 - n + 1; y <= y2; ++y) blank_row(y);
  } else {
    // Moving down has to start at the bottom for the same reason: 8 goes to 10, then 7 to 9, 6 to
    // 8 and 5 to 7, and rows 5 and 6 are blanked.
    for (int y = y2; y - n >= y1; --y) copy_row(y - n, y);
    for (int y = y1; y < y1 + n; ++y) blank_row(y);
  }
}

}  // namespace

int ytGetVideoMode() { return ui.video_mode; }

void ytSetVideoMode(uchar mode) { ui.video_mode = mode; }

void ytGetVideoAdd() {
  // The 40-column modes become their 80-column forms. The cell memory is
  // the platform's screen image whatever the mode.
  int mode = ytGetVideoMode();
  if (mode == 1) ytSetVideoMode(3);
  if (mode == 0) ytSetVideoMode(2);
}

void ytSetCurXy(uchar x, uchar y) {
  platform::Video().cur_x = x;
  platform::Video().cur_y = y;
}

void ytSetCurShape(uchar eline) { platform::Video().cur_shape = eline; }

void ytNormalCursor() { platform::Video().cur_shape = platform::kNormalCursorShape; }

int ytCurX() { return platform::Video().cur_x; }
int ytCurY() { return platform::Video().cur_y; }

// Compares with the character '3', so the number 1 that VIDEOMODE starts with gets the colour
// palette, as does '2'. The toolkit constants such as ReD are not touched.
void SetColor() {
  // The monochrome palette is made for a monochrome adapter, and is shown as
  // one would show it.
  platform::Video().monochrome = ui.VIDEOMODE == '3';
  if (ui.VIDEOMODE == '3') {
    ui.black = 0;
    ui.blue = ui.green = ui.cyan = ui.red = ui.gray = ui.yellow = ui.dgray = 7;
    ui.lblue = ui.white = 15;
  } else {
    ui.black = 0;
    ui.blue = 1;
    ui.green = 2;
    ui.cyan = 3;
    ui.red = 4;
    ui.gray = 7;
    ui.yellow = 14;
    ui.dgray = 8;
    ui.lblue = 9;
    ui.white = 15;
  }
}

void ytOutChar(int x, int y, uchar fore, uchar back, char ch) {
  int at = Offset(x, y);
  Poke(at, static_cast<uchar>(ch));
  Poke(at + 1, Attr(fore, back));
}

// The offset simply runs on, so text past column 80 continues on the next row. Control characters
// such as a newline are stored as cells and do not move the position.
void ytOutString(int x, int y, uchar fore, uchar back, std::string_view s) {
  int at = Offset(x, y);
  for (char ch : s) {
    Poke(at, static_cast<uchar>(ch));
    Poke(at + 1, Attr(fore, back));
    at += 2;
  }
}

// chx counts from 1 within s: 1 recolours the cell at x. The highlight is red on gray whatever
// fore and back are.
void ytACOutString(int x, int y, uchar fore, uchar back, std::string_view s, int chx) {
  ytOutString(x, y, fore, back, s);
  Poke(Offset(x + chx - 1, y) + 1, Attr(ReD, GraY));
}

// Highlights the first length cells; a length of 0 highlights none.
void ytASOutString(int x, int y, uchar fore, uchar back, std::string_view s, int length) {
  ytOutString(x, y, fore, back, s);
  ytSetAttrib(x, x + length - 1, y, ReD, GraY);
}

void ytSetAttrib(int x1, int x2, int y, uchar fore, uchar back) {
  for (int x = x1; x <= x2; ++x) Poke(Offset(x, y) + 1, Attr(fore, back));
}

void ytClearScreenXy(int x1, int y1, int x2, int y2, uchar fore, uchar back, char ch) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) ytOutChar(x, y, fore, back, ch);
  }
}

void ytClearScreen(uchar fore, uchar back, char ch) { ytClearScreenXy(1, 1, 80, 25, fore, back, ch); }

// The caller's buffer must hold width * height * 2 bytes, 60 for 10 by 3 cells; nothing checks it.
// Cells outside the image are stored as 0.
void ytStoreVideo(int x1, int y1, int x2, int y2, uchar* video_buf) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      *video_buf++ = Peek(Offset(x, y));
      *video_buf++ = Peek(Offset(x, y) + 1);
    }
  }
}

// Needs the same rectangle size as the store. A cell outside the image is dropped, but its two
// bytes are still consumed, which keeps the following cells in step.
void ytRestoreVideo(int x1, int y1, int x2, int y2, const uchar* video_buf) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      Poke(Offset(x, y), *video_buf++);
      Poke(Offset(x, y) + 1, *video_buf++);
    }
  }
}

// With upsu 0 the whole rectangle is blanked.
void ytScrollUp(uchar x1, uchar y1, uchar x2, uchar y2, uchar upsu, uchar back) {
  Scroll(x1, y1, x2, y2, upsu, back, true);
}

void ytScrollDown(uchar x1, uchar y1, uchar x2, uchar y2, uchar dnsu, uchar back) {
  Scroll(x1, y1, x2, y2, dnsu, back, false);
}

uchar CellChar(int x, int y) { return Peek(Offset(x, y)); }
uchar CellAttr(int x, int y) { return Peek(Offset(x, y) + 1); }

}  // namespace kb
