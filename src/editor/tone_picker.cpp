/*
 * Lets the user pick no tone, a DCS code, a CTCSS tone or an external one for one side of the
 * current channel. ChoiceTone builds a Picker from the record, opens the window and reads keys:
 * some change the active list, some move within it, and Space flips the DCS sign. Nothing reaches
 * the record until Accept runs on Enter. The sign is not part of the Picker but a flag in the
 * shared data, one per side. Each list keeps its own position while another is active, and drawing
 * that touches the sign column has to be followed by a new highlight.
 */
#include "editor/tone_picker.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "model/program_data.h"
#include "model/tones.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr int kTopRow = 10;
constexpr int kBottomRow = 21;
constexpr int kBoxRows = 12;
constexpr int kSignX = 37;

// The order is that of kLabels on the screen, left to right, and ChangeList steps through it
// modulo 4.
enum List { kNone = 0, kDcs = 1, kCtcss = 2, kExternal = 3 };

// Where a list box stands on the screen and what it lists.
struct BoxShape {
  int x1, x2;  // box columns
  int text_x;  // column of the entries' texts
  int last;    // last position of the list
  bool signs;  // the DCS box carries the sign column
};
constexpr BoxShape kDcsBox{35, 45, 39, static_cast<int>(kDcsText.size()) - 1, true};
constexpr BoxShape kCtcssBox{48, 58, 51, static_cast<int>(kCtcssText.size()) - 1, false};

// The kind labels and the columns of their words.
struct Label {
  int x;
  std::string_view text;
  int word_from, word_to;
};
constexpr Label kLabels[4] = {
    {22, "   None   ", 25, 28},
    {35, "    DCS   ", 39, 41},
    {48, "   CTCSS  ", 51, 55},
    {61, " External ", 62, 69},
};

constexpr std::string_view kLegend[4] = {" Spacebar", "   Toggle", " Normal (+)", " Inverse(-)"};

// One list's selection: its position in the list and the screen row of the
// highlight; the box's top entry follows from the two.
struct Selection {
  int pos = 0;
  int row = kTopRow;
  // Position 14 lit on row 12 means the box starts at entry 14 - 2 = 12.
  int Top() const { return pos - (row - kTopRow); }
};

struct Picker {
  bool rx = true;
  int active = kNone;
  Selection dcs, ctcss;
};

int& SideFlag(bool rx) { return rx ? data.rxtrvs : data.txtrvs; }

std::string_view EntryText(const BoxShape& box, int pos) {
  return box.signs ? kDcsText[pos] : kCtcssText[pos];
}

// The selected entry stands on the top row unless it is among the last
// twelve, which then fill the box.
Selection PlaceAt(const BoxShape& box, int pos) {
  // Bad stored numbers end on the nearest entry; a number of 0 arrives as -1 and becomes 0.
  pos = std::clamp(pos, 0, box.last);
  // A box shows twelve entries, so top may not pass last - 11. With last = 49, position 45 gives
  // top 38 and row 10 + 7 = 17. A list needs at least twelve entries, or top would be negative.
  int top = std::min(pos, box.last - (kBoxRows - 1));
  return Selection{pos, kTopRow + pos - top};
}

// The list position of a record's DCS number. An inverted code is stored as
// its partner's number; the picker shows the code the user chose, so that
// confirming it unchanged keeps the record as it is.
int DcsPosition(int number, int inverted) {
  if (inverted) {
    for (int i = 0; i < kDcsCount; ++i) {
      if (DcsNumber(i, true) == number) return i;
    }
  }
  // Stored numbers count from 1. An inverted number without a match in the table is read as a
  // plain one.
  return number - 1;
}

void DrawSigns(const Picker& p) {
  if (p.rx) {
    RxMarking(SideFlag(true));
  } else {
    TxMarking(SideFlag(false));
  }
}

void Highlight(const BoxShape& box, int row) {
  ytSetAttrib(box.x1, box.x2, row, ui.white, ui.green);
}

void Unhighlight(const BoxShape& box, int row) {
  ytSetAttrib(box.x1, box.x2, row, ui.black, ui.cyan);
}

// Clears and refills the whole box, which also wipes the highlight; the caller has to light the
// row again. The list must have twelve entries left, from top to top + 11.
void FillBox(const Picker& p, const BoxShape& box, int top) {
  ytClearScreenXy(box.x1, kTopRow, box.x2, kBottomRow, ui.black, ui.cyan, ' ');
  for (int i = 0; i < kBoxRows; ++i) {
    ytOutString(box.text_x, kTopRow + i, ui.black, ui.cyan, EntryText(box, top + i));
  }
  if (box.signs) DrawSigns(p);
}

void DrawLegend() {
  for (int i = 0; i < 4; ++i) ytOutString(22, 17 + i, ui.red, ui.gray, kLegend[i]);
}

void ClearLegend() { ytClearScreenXy(22, 17, 32, 20, ui.black, ui.gray, ' '); }

void SetWord(int list, uchar fore) {
  ytSetAttrib(kLabels[list].word_from, kLabels[list].word_to, 8, fore, ui.green);
}

Selection* SelectionOf(Picker& p, int list) {
  if (list == kDcs) return &p.dcs;
  if (list == kCtcss) return &p.ctcss;
  return nullptr;
}

const BoxShape& ShapeOf(int list) { return list == kDcs ? kDcsBox : kCtcssBox; }

void DrawLabels() {
  for (const Label& l : kLabels) {
    if (PlainStyle()) {
      ytOutString(l.x, 8, ui.gray, ui.cyan, l.text);
    } else {
      ytOutButtonBar(l.x, 8, ui.gray, l.text, 2);
    }
  }
  for (int list = kNone; list <= kExternal; ++list) SetWord(list, ui.black);
}

void Open(Picker& p) {
  ytOpenWindowXy(20, 6, 75, 22, ui.white, ui.gray, 2);
  // The window is opened in normal colours; from here until Close the plain styles draw with black
  // and white exchanged.
  if (PlainStyle()) {
    ui.black = 15;
    ui.white = 0;
  }
  ytOutString(39, 6, ui.white, ui.gray, " Select Code or Tone ");
  DrawLabels();
  ytClearScreenXy(61, kTopRow, 71, kBottomRow, ui.black, ui.cyan, ' ');
  FillBox(p, kDcsBox, p.dcs.Top());
  FillBox(p, kCtcssBox, p.ctcss.Top());
  if (p.active == kNone) {
    ytSetAttrib(23, 30, 8, ui.white, ui.green);
  } else {
    SetWord(p.active, ui.white);
  }
  if (Selection* s = SelectionOf(p, p.active)) Highlight(ShapeOf(p.active), s->row);
  if (p.active == kDcs) DrawLegend();
}

void Close() {
  // Puts back the fixed values 0 and 15, not saved ones, and does so before the window closes.
  if (PlainStyle()) {
    ui.black = 0;
    ui.white = 15;
  }
  ytCloseWindow();
}

void ChangeList(Picker& p, int step) {
  int from = p.active;
  SetWord(from, ui.black);
  if (Selection* s = SelectionOf(p, from)) Unhighlight(ShapeOf(from), s->row);
  if (from == kDcs) ClearLegend();
  // Adding 4 keeps the remainder from going negative: from None, step -1 gives 3 % 4, External.
  p.active = (from + 4 + step) % 4;
  if (p.active == kNone) {
    // "None" lights a wider span when reached backwards from DCS.
    if (step > 0) {
      ytSetAttrib(25, 28, 8, ui.white, ui.green);
    } else {
      ytSetAttrib(23, 29, 8, ui.white, ui.green);
    }
  } else {
    SetWord(p.active, ui.white);
  }
  if (Selection* s = SelectionOf(p, p.active)) Highlight(ShapeOf(p.active), s->row);
  if (p.active == kDcs) DrawLegend();
}

void MoveDown(const Picker& p, const BoxShape& box, Selection& s) {
  if (s.pos == box.last) return;
  ++s.pos;
  if (s.row < kBottomRow) {
    Unhighlight(box, s.row);
    ++s.row;
  } else {
    // At the bottom row the list scrolls instead. The old highlight moves up to row 20 with its
    // line and is removed there, and the sign column is redrawn because the new row comes in
    // blank.
    ytScrollUp(static_cast<uchar>(box.x1), kTopRow, static_cast<uchar>(box.x2), kBottomRow, 1,
               ui.cyan);
    ytOutString(box.text_x, kBottomRow, ui.black, ui.green, EntryText(box, s.pos));
    if (box.signs) DrawSigns(p);
    Unhighlight(box, kBottomRow - 1);
  }
  // Comes last, since DrawSigns paints its column on every row in the normal colours.
  Highlight(box, s.row);
}

void MoveUp(const Picker& p, const BoxShape& box, Selection& s) {
  if (s.pos == 0) return;
  --s.pos;
  if (s.row > kTopRow) {
    Unhighlight(box, s.row);
    --s.row;
  } else {
    ytScrollDown(static_cast<uchar>(box.x1), kTopRow, static_cast<uchar>(box.x2), kBottomRow, 1,
                 ui.cyan);
    ytOutString(box.text_x, kTopRow, ui.black, ui.green, EntryText(box, s.pos));
    if (box.signs) DrawSigns(p);
    Unhighlight(box, kTopRow + 1);
  }
  Highlight(box, s.row);
}

// Shows the box from a new top entry; the highlight keeps its row.
void ShowFrom(const Picker& p, const BoxShape& box, Selection& s, int top) {
  // With the highlight on row 12, a new top of 24 selects entry 26.
  s.pos = top + (s.row - kTopRow);
  FillBox(p, box, top);
  Highlight(box, s.row);
}

void PageUpList(const Picker& p, const BoxShape& box, Selection& s) {
  if (s.Top() == 0) return;
  ShowFrom(p, box, s, std::max(0, s.Top() - kBoxRows));
}

void PageDownList(const Picker& p, const BoxShape& box, Selection& s) {
  int bottom = s.Top() + kBoxRows - 1;
  if (bottom >= box.last) return;
  // The next page starts just below the old one but stops when the last entry is on the bottom
  // row: with last = 49, top 36 goes to 38, not 48.
  ShowFrom(p, box, s, std::min(bottom + 1, box.last - (kBoxRows - 1)));
}

void HomeList(const Picker& p, const BoxShape& box, Selection& s) {
  if (s.pos == 0) return;
  // The row is set first because ShowFrom derives the position from it.
  s.row = kTopRow;
  ShowFrom(p, box, s, 0);
}

void EndList(const Picker& p, const BoxShape& box, Selection& s) {
  if (s.pos == box.last) return;
  s.row = kBottomRow;
  ShowFrom(p, box, s, box.last - (kBoxRows - 1));
}

// Keys that move in the active list.
void ListKey(Picker& p, int key) {
  // None and External have no list, so movement keys do nothing there.
  Selection* s = SelectionOf(p, p.active);
  if (s == nullptr) return;
  const BoxShape& box = ShapeOf(p.active);
  switch (key) {
    case key::Down:
      MoveDown(p, box, *s);
      break;
    case key::Up:
      MoveUp(p, box, *s);
      break;
    case key::PgUp:
      PageUpList(p, box, *s);
      break;
    case key::PgDn:
      PageDownList(p, box, *s);
      break;
    case key::Home:
      HomeList(p, box, *s);
      break;
    case key::End:
      EndList(p, box, *s);
      break;
    default:
      break;
  }
}

void ToggleSign(Picker& p) {
  if (p.active != kDcs) {
    ytAlertKeyErr();
    return;
  }
  int& flag = SideFlag(p.rx);
  flag = flag ? 0 : 1;
  DrawSigns(p);
  Highlight(kDcsBox, p.dcs.row);
}

// Writes the chosen tone into the record's side and builds its text.
std::string Accept(const Picker& p) {
  data_buffer& ch = data.ChBuf[data.WorkCh];
  ToneChoice c;
  switch (p.active) {
    case kDcs:
      // Only DCS takes the sign flag; the other kinds are chosen as not inverted, whatever it
      // holds.
      c = ChooseTone(kToneDcs, p.dcs.pos, SideFlag(p.rx) != 0);
      break;
    case kCtcss:
      c = ChooseTone(kToneCtcss, p.ctcss.pos, false);
      break;
    case kExternal:
      c = ChooseTone(kToneExternal, 0, false);
      break;
    default:
      c = ChooseTone(kToneNone, 0, false);
      break;
  }
  (p.rx ? ch.RxTKind : ch.TxTKind) = c.kind;
  (p.rx ? ch.RxTRvs : ch.TxTRvs) = c.inverted;
  (p.rx ? ch.RxTNo : ch.TxTNo) = c.number;
  // The text is only returned: the record's own tone text is left to the caller.
  return c.text;
}

Picker FromRecord(bool rx) {
  const data_buffer& ch = data.ChBuf[data.WorkCh];
  int kind = rx ? ch.RxTKind : ch.TxTKind;
  int inverted = rx ? ch.RxTRvs : ch.TxTRvs;
  int number = rx ? ch.RxTNo : ch.TxTNo;
  // Loads the flag from the record at each opening, so a sign flipped and then dropped by Esc does
  // not come back.
  SideFlag(rx) = inverted;
  Picker p;
  p.rx = rx;
  switch (kind) {
    case kToneCtcss:
      p.active = kCtcss;
      p.ctcss = PlaceAt(kCtcssBox, number - 1);
      break;
    case kToneDcs:
      p.active = kDcs;
      p.dcs = PlaceAt(kDcsBox, DcsPosition(number, inverted));
      break;
    case kToneExternal:
      p.active = kExternal;
      break;
    default:
      p.active = kNone;
      break;
  }
  return p;
}

void DrawSignColumn(int flag) {
  char sign = flag ? '-' : '+';
  for (int y = kTopRow; y <= kBottomRow; ++y) ytOutChar(kSignX, y, ui.black, ui.cyan, sign);
}

}  // namespace

void RxMarking(int flag) { DrawSignColumn(flag); }

void TxMarking(int flag) { DrawSignColumn(flag); }

// Returns the chosen text, or "0" when Esc leaves the record unchanged; callers have to test for
// it.
std::string ChoiceTone(int rxtflg) {
  Picker p = FromRecord(rxtflg != 0);
  Open(p);
  for (;;) {
    int key = platform::ReadKey();
    switch (key) {
      case key::Esc:
        Close();
        return "0";
      case key::Enter: {
        std::string text = Accept(p);
        Close();
        return text;
      }
      case key::Tab:
      case key::CtrlRight:
        ChangeList(p, +1);
        break;
      case key::ShiftTab:
      case key::CtrlLeft:
        ChangeList(p, -1);
        break;
      case key::Space:
        ToggleSign(p);
        break;
      default:
        ListKey(p, key);
        break;
    }
  }
}

}  // namespace kb
