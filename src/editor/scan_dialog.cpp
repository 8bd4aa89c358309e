/*
 * Runs the scan dialog on a copy of the five settings. SetScan fills a Dialog from the set, opens
 * the window and hands over to Run, which draws the groups and then turns keys into focus moves
 * and choice changes until Enter stores the values or Esc drops them. The two on/off groups govern
 * the others: while one is off, its dependent groups are drawn dark gray and the focus passes them
 * by. Drawing works from the value and focus fields, so a helper that clears the old mark has to
 * run before these change.
 */
#include "editor/scan_dialog.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/number_dialogs.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

// The order is shared: it indexes kLayout and Dialog::value, and FromSet lists the stored fields
// in it.
enum GroupId { kScanFunction, kAttack, kResume, kPriorityScan, kSamplePeriod, kGroups };

// Where a group stands: its label, its buttons (one per row from first_row)
// and the span lit on its chosen button; boxed groups clear their buttons'
// box before drawing them.
struct Group {
  int label_x, label_y;
  std::string_view label;
  int first_row, count;
  int span_to;
  bool boxed;
};
constexpr std::array<Group, kGroups> kLayout{{
    {22, 7, "Scan Function", 8, 2, 34, false},
    {22, 10, "Attack Time", 11, 5, 35, true},
    {22, 16, "Resume Time", 17, 5, 35, true},
    {40, 7, "Priority Scan Setting", 8, 2, 55, false},
    {40, 12, "Priority Channel Sample Period", 13, 5, 72, true},
}};

// Button texts after their four-column mark " ( )" or " (X)".
constexpr std::array<std::string_view, 2> kOffOn{" Off     ", " On      "};
constexpr std::array<std::string_view, 2> kPriorityOffOn{" Off             ", " On              "};
constexpr std::array<std::string_view, 5> kSeconds{" 0 sec", " 1 sec", " 2 sec", " 3 sec", " 4 sec"};
constexpr std::array<std::string_view, 5> kPeriods{" 0.5  sec", " 1.0  sec", " 1.5  sec", " 2.0  sec",
                                                   " 2.5  sec"};

constexpr std::string_view kInvalidPriority = "  Invalid Priority Channel No.";

struct Dialog {
  std::array<int, kGroups> value{};
  std::string pri;
  int focus = kScanFunction;
};

int ButtonX(int g) { return kLayout[g].label_x; }
int CursorX(int g) { return ButtonX(g) + 2; }  // the "X" of the mark
int RowOf(const Dialog& d, int g) { return kLayout[g].first_row + d.value[g]; }

// A dimmed group keeps its value and its X; Dimmed only decides its look, and NextFocus and
// PreviousFocus apply the same conditions.
bool Dimmed(const Dialog& d, int g) {
  if (g == kAttack || g == kResume) return d.value[kScanFunction] == 0;
  if (g == kSamplePeriod) return d.value[kPriorityScan] == 0;
  return false;
}

std::string ButtonText(int g, int index, bool chosen, bool dimmed) {
  std::string text = chosen ? " (X)" : " ( )";
  switch (g) {
    case kScanFunction: return text + std::string(kOffOn[index]);
    case kPriorityScan: return text + std::string(kPriorityOffOn[index]);
    case kSamplePeriod:
      // The unchosen 1.0 s button of a group drawn normally is one space
      // shorter than the others; the dimmed drawing has both spaces.
      if (index == 1 && !chosen && !dimmed) return text + " 1.0 sec";
      return text + std::string(kPeriods[index]);
    default: return text + std::string(kSeconds[index]);
  }
}

void SetLabel(const Dialog& d, int g, uchar fore) {
  const Group& l = kLayout[g];
  ytOutString(l.label_x, l.label_y, Dimmed(d, g) ? ui.dgray : fore, ui.gray, l.label);
}

void SetSpan(const Dialog& d, int g, uchar fore) {
  ytSetAttrib(ButtonX(g), kLayout[g].span_to, RowOf(d, g), fore, ui.cyan);
}

void DrawGroup(const Dialog& d, int g) {
  const Group& l = kLayout[g];
  bool dimmed = Dimmed(d, g);
  uchar fore = dimmed ? ui.dgray : ui.black;
  SetLabel(d, g, d.focus == g ? ui.white : ui.black);
  if (l.boxed) {
    // A boxed group's texts are narrower than its box: " (X) 0 sec" fills columns 22 to 31 of 22
    // to 35, and the clear paints the rest.
    ytClearScreenXy(ButtonX(g), l.first_row, l.span_to, l.first_row + l.count - 1, fore, ui.cyan, ' ');
  }
  for (int i = 0; i < l.count; ++i) {
    ytOutString(ButtonX(g), l.first_row + i, fore, ui.cyan, ButtonText(g, i, d.value[g] == i, dimmed));
  }
  if (d.focus == g) SetSpan(d, g, ui.white);
}

// Walks the groups as a ring without the dimmed ones. With scan off and priority scan on, the
// focus goes from Scan Function to Priority Scan, to Sample Period and back.
int NextFocus(const Dialog& d, int g) {
  switch (g) {
    case kScanFunction: return d.value[kScanFunction] ? kAttack : kPriorityScan;
    case kAttack: return kResume;
    case kResume: return kPriorityScan;
    case kPriorityScan: return d.value[kPriorityScan] ? kSamplePeriod : kScanFunction;
    default: return kScanFunction;
  }
}

// Has to stay the exact reverse of NextFocus, with the same conditions, or Tab and Shift-Tab would
// visit different groups.
int PreviousFocus(const Dialog& d, int g) {
  switch (g) {
    case kScanFunction: return d.value[kPriorityScan] ? kSamplePeriod : kPriorityScan;
    case kAttack: return kScanFunction;
    case kResume: return kAttack;
    case kPriorityScan: return d.value[kScanFunction] ? kResume : kScanFunction;
    default: return kPriorityScan;
  }
}

void MoveFocus(Dialog& d, int to) {
  SetLabel(d, d.focus, ui.black);
  SetSpan(d, d.focus, ui.black);
  d.focus = to;
  SetLabel(d, d.focus, ui.white);
  SetSpan(d, d.focus, ui.white);
}

void ChangeChoice(Dialog& d, int step) {
  const int g = d.focus;
  const int last = kLayout[g].count - 1;
  // RowOf follows d.value, so the old button loses its light and its X before the value changes.
  SetSpan(d, g, ui.black);
  ytOutString(ButtonX(g), RowOf(d, g), ui.black, ui.cyan, " ( )");
  int v = d.value[g] + step;
  // Wraps at both ends: among five buttons, 0 - 1 gives 4 and 4 + 1 gives 0. With two buttons Up
  // and Down do the same.
  d.value[g] = v < 0 ? last : v > last ? 0 : v;
  ytOutString(ButtonX(g), RowOf(d, g), ui.white, ui.cyan, " (X)");
  SetSpan(d, g, ui.white);
  if (g == kScanFunction) {
    // Dimming depends on the value just changed, so the groups under it are drawn anew.
    DrawGroup(d, kAttack);
    DrawGroup(d, kResume);
  } else if (g == kPriorityScan) {
    DrawGroup(d, kSamplePeriod);
  }
}

// Enter: false when priority scan is on without a channel to scan.
bool Store(const Dialog& d) {
  if (d.value[kPriorityScan] == 1) {
    // d.pri cannot be edited here, so after a refusal the user has to turn priority scan off or
    // leave with Esc.
    int n = DecimalValue(d.pri);
    if (n == 0 || n > data.MaxChNo) {
      MessageWindow(kInvalidPriority);
      return false;
    }
  }
  auto byte = [&](int g) { return static_cast<std::uint8_t>(d.value[g]); };
  data.ScanEd = byte(kScanFunction);
  data.ScanWTime = byte(kAttack);
  data.ScanDTime = byte(kResume);
  data.PScanEd = byte(kPriorityScan);
  // The sample period is stored as 0 while priority scan is off; attack and resume keep their
  // values even with scan off.
  data.PriSTime = data.PScanEd == 1 ? byte(kSamplePeriod) : 0;
  return true;
}

// The plain styles draw the dialog with black and white swapped (and dark
// gray as black in variant "2") for as long as it is open.
struct PaletteSwap {
  // Saved by the member initializers, which run before the constructor body changes the colours.
  uchar black = ui.black, white = ui.white, dgray = ui.dgray;
  PaletteSwap() {
    if (!PlainStyle()) return;
    ui.black = 15;
    ui.white = 0;
    if (ui.VIDEOMODE == '2') ui.dgray = 0;
  }
  ~PaletteSwap() {
    ui.black = black;
    ui.white = white;
    ui.dgray = dgray;
  }
  // A copy would restore the colours a second time when it is destroyed.
  PaletteSwap(const PaletteSwap&) = delete;
  PaletteSwap& operator=(const PaletteSwap&) = delete;
};

Dialog FromSet() {
  Dialog d;
  d.value = {data.ScanEd, data.ScanWTime, data.ScanDTime, data.PScanEd, data.PriSTime};
  // A value read from a file outside its buttons starts on the first one.
  for (int g = 0; g < kGroups; ++g) {
    if (d.value[g] < 0 || d.value[g] >= kLayout[g].count) d.value[g] = 0;
  }
  d.pri = data.PriChStr;
  return d;
}

void Run(Dialog& d) {
  if (ui.VIDEOMODE == '1') ytClearScreenXy(22, 8, 35, 9, ui.white, ui.cyan, ' ');
  for (int g = 0; g < kGroups; ++g) DrawGroup(d, g);
  ytSetCurShape(ui.ICURSOR);
  for (;;) {
    ytSetCurXy(static_cast<uchar>(CursorX(d.focus)), static_cast<uchar>(RowOf(d, d.focus)));
    switch (platform::ReadKey()) {
      case key::Esc:
        return;
      case key::Enter:
        if (Store(d)) return;
        break;
      case key::Tab:
      case key::CtrlRight:
        MoveFocus(d, NextFocus(d, d.focus));
        break;
      case key::ShiftTab:
      case key::CtrlLeft:
        MoveFocus(d, PreviousFocus(d, d.focus));
        break;
      case key::Up:
        ChangeChoice(d, -1);
        break;
      case key::Down:
        ChangeChoice(d, +1);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void SetScan() {
  Dialog d = FromSet();
  ytOpenWindowXy(19, 6, 75, 23, ui.white, ui.gray, 2);
  ytOutString(45, 6, ui.white, ui.gray, " Scan ");
  {
    // The block ends the swap before the window is closed; the frame and title were drawn in the
    // normal colours.
    PaletteSwap swap;
    Run(d);
  }
  ytSetCurShape(ui.OFF);
  ytCloseWindow();
}

}  // namespace kb
