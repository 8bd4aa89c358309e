/*
 * Draws the channel grid, two screen rows to a channel, and shows the current channel and cell as
 * marked or unmarked. Painting follows shared state in data: WorkCh is the record, JobY its screen
 * row and InFlag its column. The unmarking calls find their place through these values, so
 * UnmarkRow has to run before a move changes them and MarkRow after. Marking a frequency cell also
 * fills its edit buffer from the record and sets JobX, InFLen and the cursor.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "editor/grid.h"
#include "editor/grid_parts.h"
#include "model/freq_rules.h"
#include "model/program_data.h"
#include "ui/screen.h"

namespace kb {
namespace grid {
namespace {

constexpr int kLabelX = 4;
constexpr int kUnitLen = 3;
constexpr int kToneLen = 11;

// First and last column of each column's heading word, for InFlag 1 to 4.
constexpr int kHeadingFrom[5] = {0, 22, 37, 52, 67};
// Entry 0 of both tables is a filler, so that InFlag, which starts at 1, can index them directly.
constexpr int kHeadingTo[5] = {0, 28, 43, 58, 73};

// A record text shown in a cell of fixed width: never wider than the cell,
// so that a stray text cannot run into the next cell.
std::string Cell(std::string_view s, size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  // Padding matters as much as cutting: the blanks wipe what a longer text left in the cell.
  out.resize(width, ' ');
  return out;
}

// The edit buffer always holds the eight characters of a frequency field.
std::string FieldText(std::string_view s) {
  // A text of another length is laid over the empty pattern: "146.5" becomes "146.5___", and an
  // empty text gives "___.____".
  if (s.size() == kFieldLen) return std::string(s);
  std::string out = kEmptyFreq;
  std::copy_n(s.begin(), std::min(s.size(), out.size()), out.begin());
  return out;
}

std::string Label(int channel) {
  std::string number = std::to_string(channel);
  // The number is right-aligned in three places, so channel 7 gives "  Ch  7  ". Drawn from column
  // 4, this puts "Ch" in columns 6 and 7 and the last digit in column 10, which SetLabelAttr
  // relies on.
  return "  Ch" + std::string(3 - std::min<size_t>(3, number.size()), ' ') + number + "  ";
}

void DrawRow(int y, const data_buffer& ch, int channel) {
  ytOutString(kLabelX, y, ui.dgray, ui.green, Label(channel));
  ytOutString(kRxFreqX, y, ui.dgray, ui.green, Cell(ch.RxFStr, kFieldLen));
  ytOutString(kRxFreqX + kFieldLen, y, ui.dgray, ui.green, "MHz");
  ytOutString(kRxToneX, y, ui.dgray, ui.green, Cell(ch.RxTStr, kToneLen));
  ytOutString(kTxFreqX, y, ui.dgray, ui.green, Cell(ch.TxFStr, kFieldLen));
  ytOutString(kTxFreqX + kFieldLen, y, ui.dgray, ui.green, "MHz");
  ytOutString(kTxToneX, y, ui.dgray, ui.green, Cell(ch.TxTStr, kToneLen));
}

// The channel label's "Ch" and number digits.
void SetLabelAttr(uchar fore) {
  ytSetAttrib(6, 7, data.JobY, fore, ui.green);
  // WorkCh counts from 0: record 8 is channel 9 and colours column 10 alone, record 9 is channel
  // 10 and colours columns 9 and 10.
  int from = data.WorkCh + 1 < 10 ? 10 : 9;
  ytSetAttrib(from, 10, data.JobY, fore, ui.green);
}

void SetHeadingAttr(uchar fore) {
  ytSetAttrib(kHeadingFrom[data.InFlag], kHeadingTo[data.InFlag], 4, fore, ui.green);
}

// Loads the edit buffer of the current frequency column from the record;
// the transmit side offers the receive frequency when it has none.
void LoadBuffer() {
  data_buffer& ch = data.ChBuf[data.WorkCh];
  std::string& buf = EditBuffer();
  buf = FieldText(data.InFlag == kRxFreqColumn ? ch.RxFStr : ch.TxFStr);
  // The offer goes into the buffer alone. The record keeps its own transmit text, which is how
  // ShowStoredCell can later tell an offer from a stored value.
  if (data.InFlag == kTxFreqColumn && ChkFreq(buf) != 2) buf = FieldText(ch.RxFStr);
  data.InFLen = ChkFreq(buf) == 2 ? kLastOffset : 0;
}

}  // namespace

// A tone column also gets the receive side's answer here and in EditBuffer, so check for a
// frequency column before using either.
int FieldStart() { return data.InFlag == kTxFreqColumn ? kTxFreqX : kRxFreqX; }

std::string& EditBuffer() { return data.InFlag == kTxFreqColumn ? data.TxFBuf : data.RxFBuf; }

int PageRow() { return (data.JobY - kFirstRow) / 2; }

// With WorkCh 12 and JobY 10 the channel is on page row 2, so the page starts at record 10.
int PageTop() { return data.WorkCh - PageRow(); }

void LoadField() {
  LoadBuffer();
  data.JobX = FieldStart();
  ytSetCurXy(static_cast<uchar>(data.JobX), static_cast<uchar>(data.JobY));
  ytOutString(data.JobX, data.JobY, ui.white, ui.gray, EditBuffer());
}

void UnmarkRow() {
  RecvJobCh();
  RecvJobRng();
}

void MarkRow() {
  MarkJobCh();
  MarkJobRng();
}

// Rows 6 to 23 between the label and the transmit tone move by one channel.
void ScrollPageUp(bool with_mono_fill) {
  uchar back = ui.VIDEOMODE == '2' ? ui.green : ui.blue;
  ytScrollUp(4, 6, 76, 23, 2, back);
  if (with_mono_fill && ui.VIDEOMODE == '3') {
    ytClearScreenXy(2, 22, 79, 23, ui.white, ui.cyan, ' ');
  }
}

void ScrollPageDown() {
  uchar back = ui.VIDEOMODE == '2' ? ui.green : ui.blue;
  ytScrollDown(4, 6, 76, 23, 2, back);
  if (ui.VIDEOMODE == '3') ytClearScreenXy(2, 6, 79, 7, ui.white, ui.cyan, ' ');
}

}  // namespace grid

void ShowChNo(unsigned char y, unsigned char sch, unsigned char ech) {
  int last = std::min<int>(ech, sch + grid::kPageRows);
  // Both ends are record indexes and inclusive; a range reaching past the last channel stops at
  // record MaxChNo - 1.
  last = std::min(last, data.MaxChNo - 1);
  for (int rec = sch, row = y; rec <= last; ++rec, row += 2) {
    grid::DrawRow(row, data.ChBuf[rec], rec + 1);
  }
}

void MarkJobCh() { grid::SetLabelAttr(ui.yellow); }

void RecvJobCh() { grid::SetLabelAttr(ui.dgray); }

void MarkJobRng() {
  grid::SetHeadingAttr(ui.yellow);
  const data_buffer& ch = data.ChBuf[data.WorkCh];
  switch (data.InFlag) {
    case 1:
    case 3:
      // Reloading drops digits typed but not confirmed. It also sets JobX, from which the unit's
      // columns below are worked out, so it must come first.
      grid::LoadField();
      ytSetAttrib(data.JobX + grid::kFieldLen, data.JobX + grid::kFieldLen + grid::kUnitLen - 1,
                  data.JobY, ui.yellow, ui.green);
      break;
    case 2:
      ytOutString(grid::kRxToneX, data.JobY, ui.white, ui.gray,
                  grid::Cell(ch.RxTStr, grid::kToneLen));
      break;
    case 4:
      ytOutString(grid::kTxToneX, data.JobY, ui.white, ui.gray,
                  grid::Cell(ch.TxTStr, grid::kToneLen));
      break;
  }
}

void ShowStoredCell() {
  if (!InFreqField()) return;
  const data_buffer& ch = data.ChBuf[data.WorkCh];
  std::string stored = grid::FieldText(data.InFlag == kRxFreqColumn ? ch.RxFStr : ch.TxFStr);
  std::string& buf = grid::EditBuffer();
  // An unchanged buffer leaves the cursor and InFLen as they are, so a half-finished walk through
  // a stored frequency is not reset.
  if (buf == stored) return;
  buf = stored;
  data.InFLen = ChkFreq(buf) == 2 ? grid::kLastOffset : 0;
  data.JobX = grid::FieldStart();
  ytSetCurXy(static_cast<uchar>(data.JobX), static_cast<uchar>(data.JobY));
  ytOutString(data.JobX, data.JobY, ui.white, ui.gray, buf);
}

void RecvJobRng() {
  grid::SetHeadingAttr(ui.dgray);
  // The cell is redrawn from the record and not from the edit buffer, so unconfirmed digits leave
  // the screen when the mark does.
  const data_buffer& ch = data.ChBuf[data.WorkCh];
  int y = data.JobY;
  auto show_freq = [&](int x, const std::string& text) {
    ytOutString(x, y, ui.dgray, ui.green, grid::Cell(text, grid::kFieldLen));
    ytOutString(x + grid::kFieldLen, y, ui.dgray, ui.green, "MHz");
  };
  auto show_tone = [&](int x, const std::string& text) {
    ytOutString(x, y, ui.dgray, ui.green, grid::Cell(text, grid::kToneLen));
  };
  switch (data.InFlag) {
    case 1: show_freq(grid::kRxFreqX, ch.RxFStr); break;
    case 2: show_tone(grid::kRxToneX, ch.RxTStr); break;
    case 3: show_freq(grid::kTxFreqX, ch.TxFStr); break;
    case 4: show_tone(grid::kTxToneX, ch.TxTStr); break;
  }
}

}  // namespace kb
