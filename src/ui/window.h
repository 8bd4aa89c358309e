// Frames, separators, shadows, the window stack, the button bar and the
// key-reference line.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "ui/screen.h"

namespace kb {

struct win_record {
  int xx1 = 0, yy1 = 0, xx2 = 0, yy2 = 0;
  std::vector<uchar> win_buf;  // saved cells, layout of ytStoreVideo
};

constexpr int kMaxWindows = 50;
struct WindowStack {
  std::array<win_record, kMaxWindows> win{};
  uchar WCnT = 0;
};
inline WindowStack windows;

void ytDrawBoxXy(int x1, int y1, int x2, int y2, uchar fore, uchar back, uchar style);
void ytDrawInLine(int x1, int x2, int y, uchar fore, uchar back, uchar style);
void ytShowBoxShadow(int x1, int y1, int x2, int y2);
int ytOpenWindowXy(int x1, int y1, int x2, int y2, uchar fore, uchar back, int line);
int ytOpenPopWindowXy(int x1, int y1, int x2, int y2, uchar fore, uchar back);
void ytCloseWindow();
void ytOutButtonBar(int x, int y, uchar wcolor, std::string_view ch, int chx);
void ytOutReference(uchar fore, uchar back, std::string_view s);

}  // namespace kb
