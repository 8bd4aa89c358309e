/*
 * Moves the current channel through the nine-row page of the grid by one row, by a page or to an
 * end. A move unmarks the old row, changes WorkCh and JobY together, draws what the screen lacks
 * and then marks the new row. The order matters, because unmarking and marking both find their row
 * and record through these two fields, and redrawn rows would cover the mark.
 */
#include <algorithm>

#include "editor/grid.h"
#include "editor/grid_parts.h"
#include "model/program_data.h"
#include "ui/screen.h"

namespace kb::grid {
namespace {

using uc = unsigned char;

int LastChannelIndex() { return data.MaxChNo - 1; }

void ShowPageFrom(int top) {
  ShowChNo(kFirstRow, static_cast<uc>(top), static_cast<uc>(std::min(top + 8, LastChannelIndex())));
}

void CursorToCell() { ytSetCurXy(static_cast<uchar>(data.JobX), static_cast<uchar>(data.JobY)); }

// Makes record rec current on screen row y; the page around it is drawn
// already or is redrawn by the caller.
void MoveTo(int rec, int y) {
  UnmarkRow();
  data.WorkCh = rec;
  data.JobY = y;
}

}  // namespace

void ChannelUp() {
  if (data.WorkCh == 0) return;
  UnmarkRow();
  --data.WorkCh;
  data.JobY -= 2;
  if (data.JobY < kFirstRow) {
    data.JobY = kFirstRow;
    ScrollPageDown();
    ShowChNo(static_cast<uc>(data.JobY), static_cast<uc>(data.WorkCh),
             static_cast<uc>(data.WorkCh));
  }
  MarkRow();
}

void ChannelDown() {
  if (data.WorkCh >= LastChannelIndex()) return;
  UnmarkRow();
  ++data.WorkCh;
  data.JobY += 2;
  if (data.JobY > kLastRow) {
    data.JobY = kLastRow;
    ScrollPageUp(true);
    ShowChNo(static_cast<uc>(data.JobY), static_cast<uc>(data.WorkCh),
             static_cast<uc>(data.WorkCh));
  }
  MarkRow();
}

void PageUp() {
  if (data.WorkCh == 0) return;
  // Steps back seven records, so two rows of the old page stay in view: from top 20 the new page
  // shows records 13 to 21.
  int top = std::max(0, PageTop() - 7);
  MoveTo(top, kFirstRow);
  ShowPageFrom(top);
  MarkRow();
}

void PageDown() {
  int top = PageTop() + kPageRows;
  // A page that would pass the last record is moved back to end on it: with 50 channels, top 45
  // becomes 41.
  if (top + 8 >= data.MaxChNo) top = std::max(0, data.MaxChNo - kPageRows);
  MoveTo(top, kFirstRow);
  ShowPageFrom(top);
  MarkRow();
}

void PageFirstRow() {
  if (PageRow() == 0) return;
  MoveTo(PageTop(), kFirstRow);
  MarkRow();
  CursorToCell();
}

void PageLastRow() {
  if (data.JobY == kLastRow) return;
  MoveTo(std::min(PageTop() + 8, LastChannelIndex()), kLastRow);
  MarkRow();
  CursorToCell();
}

void FirstChannel() {
  if (data.WorkCh == 0) return;
  MoveTo(0, kFirstRow);
  ShowPageFrom(0);
  MarkRow();
  CursorToCell();
}

void LastChannel() {
  if (data.WorkCh >= LastChannelIndex()) return;
  MoveTo(LastChannelIndex(), kLastRow);
  ShowPageFrom(std::max(0, data.MaxChNo - kPageRows));
  MarkRow();
  CursorToCell();
}

}  // namespace kb::grid
