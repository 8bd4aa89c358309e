// The lowest drawing layer: palettes, display variant, cursor shapes and the
// primitives that write cells into the screen memory. Coordinates are 1-based,
// rectangles inclusive of both corners.
#pragma once

#include <cstdint>
#include <string_view>

namespace kb {

using uchar = unsigned char;

// Toolkit palette: the 16 standard text colours, the same in every variant.
constexpr uchar BlacK = 0, BluE = 1, GreeN = 2, CyaN = 3, ReD = 4, MagentA = 5, BrowN = 6,
                GraY = 7, DGraY = 8, LBluE = 9, LGreeN = 10, LCyaN = 11, LReD = 12,
                LMagenta = 13, YelloW = 14, WhitE = 15;

// Screen state fixed at start-up: display variant, application palette and
// cursor shapes. Program-load values as the defaults.
struct UiState {
  char VIDEOMODE = 1;  // first byte of video.cfg, or the number 1 without one
  // Application palette (SetColor fills it from VIDEOMODE).
  uchar black = 0, blue = 1, green = 2, cyan = 3, red = 4, gray = 7, yellow = 14, dgray = 8,
        lblue = 9, white = 15;
  uchar OFF = 0, HCURSOR = 7, ICURSOR = 14;
  int video_mode = 3;  // BIOS video mode, as ytGetVideoAdd leaves it
};
inline UiState ui;

// True in the plain drawing style (VIDEOMODE '2' or '3').
inline bool PlainStyle() { return ui.VIDEOMODE == '2' || ui.VIDEOMODE == '3'; }

int ytGetVideoMode();
void ytSetVideoMode(uchar mode);
void ytGetVideoAdd();
void ytSetCurXy(uchar x, uchar y);
void ytSetCurShape(uchar eline);
// The console library's normal cursor: the terminal's own, visible.
void ytNormalCursor();
void SetColor();

// Reads the cursor back (the console library's wherex/wherey).
int ytCurX();
int ytCurY();

void ytOutChar(int x, int y, uchar fore, uchar back, char ch);
void ytOutString(int x, int y, uchar fore, uchar back, std::string_view s);
void ytACOutString(int x, int y, uchar fore, uchar back, std::string_view s, int chx);
void ytASOutString(int x, int y, uchar fore, uchar back, std::string_view s, int length);
void ytSetAttrib(int x1, int x2, int y, uchar fore, uchar back);
void ytClearScreenXy(int x1, int y1, int x2, int y2, uchar fore, uchar back, char ch);
void ytClearScreen(uchar fore, uchar back, char ch);
void ytStoreVideo(int x1, int y1, int x2, int y2, uchar* video_buf);
void ytRestoreVideo(int x1, int y1, int x2, int y2, const uchar* video_buf);
void ytScrollUp(uchar x1, uchar y1, uchar x2, uchar y2, uchar upsu, uchar back);
void ytScrollDown(uchar x1, uchar y1, uchar x2, uchar y2, uchar dnsu, uchar back);

// Reading cells back (tests and routines that inspect the screen).
uchar CellChar(int x, int y);
uchar CellAttr(int x, int y);

}  // namespace kb
