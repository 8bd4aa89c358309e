/*
 * Lists channel options in a window of up to ten lines and scrolls it one line at a time. Key 0
 * opens and fills the window; Up and Down then move SChEnd, the selected record, and UCur, its
 * screen row. The two move in step, so the record on the first line is SChEnd - (UCur - 4). Key 0
 * does not set either of them, and the bar itself is not painted here.
 */
#include "editor/summary.h"

#include <cstdint>
#include <cstdio>

#include "model/freq_rules.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr int kVisibleLines = kSummaryLastRow - kSummaryFirstRow + 1;

// Channels 1 to n are listed, n counting the records whose receive text is
// empty or valid.
int ListedChannels() {
  int n = 0;
  // ChkFreq gives 0 for a refused text, 1 for an empty one and 2 for a valid one, so empty
  // channels count too.
  for (int k = 0; k < data.MaxChNo; ++k) n += ChkFreq(data.ChBuf[k].RxFStr) != 0;
  return n;
}

void ShowHeadings(int x1) {
  constexpr struct {
    int dx;
    const char* text;
  } kHeadings[] = {{3, " Chan "},     {10, " Spac "}, {19, "  BCL "}, {26, "    BCLO "},
                   {39, "  Scan "},   {48, "    PNT "}, {59, "TxInhi"}};
  for (const auto& h : kHeadings) ytOutString(x1 + h.dx, 3, ui.black, ui.gray, h.text);
}

// The window's left column, below the sUm menu's title.
int SummaryLeft(const MenuTitle& title) { return title.x - 59; }

void ScrollLines(const MenuTitle& title, bool up) {
  // The scrolled area stays inside the window frame; moving the border columns along would break
  // the frame.
  auto x1 = static_cast<uchar>(SummaryLeft(title) + 2);
  auto x2 = static_cast<uchar>(title.x + title.length - 1);
  if (up) {
    ytScrollUp(x1, kSummaryFirstRow, x2, kSummaryLastRow, 1, ui.gray);
  } else {
    ytScrollDown(x1, kSummaryFirstRow, x2, kSummaryLastRow, 1, ui.gray);
  }
}

}  // namespace

void ShowSum1(int x, int y, int ch) {
  const data_buffer& c = data.ChBuf[ch];
  char number[16];
  // Both texts of each option have the same width, so a line drawn over an old one leaves no
  // remains.
  std::snprintf(number, sizeof number, "%4d  ", ch + 1);
  ytOutString(x + 2, y, ui.black, ui.gray, number);
  ytOutString(x + 10, y, ui.black, ui.gray, c.RefFreq == 1 ? "12.5KHz" : "25.0KHz");
  ytOutString(x + 21, y, ui.black, ui.gray, c.BCL == 1 ? "ON " : "OFF");
  ytOutString(x + 26, y, ui.black, ui.gray, c.BCLO == 1 ? "    ON " : "    OFF");
  ytOutString(x + 39, y, ui.black, ui.gray, c.ScanFDs == 1 ? "  ON " : "  OFF");
  ytOutString(x + 51, y, ui.black, ui.gray, c.PenaltyTimer == 1 ? " ON " : " OFF");
  ytOutString(x + 59, y, ui.black, ui.gray, c.TxInhibit == 0 ? " ON  " : " OFF ");
}

void ShowSummary(int key, const MenuTitle& title) {
  const int n = ListedChannels();
  const int x1 = SummaryLeft(title);
  switch (key) {
    case 0: {
      // Three channels fill rows 4 to 6 and put the bottom border on row 7; from ten channels on
      // it stays on row 14.
      int bottom = n <= kVisibleLines ? n + 4 : kSummaryLastRow + 1;
      ytOpenPopWindowXy(x1, 2, title.x + title.length + 1, bottom, ui.black, ui.gray);
      ShowHeadings(x1);
      for (int k = 0; k < n && k < kVisibleLines; ++k) ShowSum1(x1, kSummaryFirstRow + k, k);
      break;
    }
    case key::Up:
      if (data.SChEnd == 0) break;
      --data.SChEnd;
      if (data.UCur > kSummaryFirstRow) {
        --data.UCur;
      } else {
        // The rows move first, then the freed one is filled. With UCur 4 and SChEnd going from 5
        // to 4, channel 5 appears on row 4.
        ScrollLines(title, false);
        ShowSum1(x1, kSummaryFirstRow, data.SChEnd);
      }
      break;
    case key::Down:
      // Written as a sum, the test also holds for an empty list: with n 0 the bar stays put.
      if (data.SChEnd + 1 >= n) break;
      ++data.SChEnd;
      if (data.UCur < kSummaryLastRow) {
        ++data.UCur;
      } else {
        ScrollLines(title, true);
        ShowSum1(x1, kSummaryLastRow, data.SChEnd);
      }
      break;
    default:
      break;
  }
}

}  // namespace kb
