/*
 * Turns the keys of the channel grid into moves, edits and stored values. InputData handles the
 * keys that work in every column and leaves the rest to FieldKey, which acts only in a frequency
 * column. Digits gather in the text that EditBuffer returns, and Enter takes them into data.ChBuf
 * through ConfirmFrequency, while ConfirmTone stores a tone there directly. WorkCh, InFlag, JobX
 * and JobY in data describe one cell and must change together.
 */
#include "editor/grid.h"

#include <string>

#include "editor/grid_parts.h"
#include "editor/tone_picker.h"
#include "model/freq_rules.h"
#include "model/program_data.h"
#include "model/tones.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/status_line.h"
#include "ui/window.h"

namespace kb {
namespace {

using namespace grid;

// Indexed by InFlag, which counts from 1, so entry 0 is only a filler.
constexpr int kColumnX[5] = {0, kRxFreqX, kRxToneX, kTxFreqX, kTxToneX};

int Offset() { return data.JobX - FieldStart(); }

void PutCursorAt(int offset) {
  data.JobX = FieldStart() + offset;
  ytSetCurXy(static_cast<uchar>(data.JobX), static_cast<uchar>(data.JobY));
}

// Tab and Shift+Tab, and the step after a confirmed cell; the channel stays.
void ColumnChange(int step) {
  RecvJobRng();
  // Wraps round the columns 1 to 4: from 4 a step of +1 gives 8 % 4 + 1 = 1, and from 1 a step of
  // -1 gives 3 % 4 + 1 = 4.
  data.InFlag = static_cast<unsigned>((static_cast<int>(data.InFlag) + 3 + step) % 4 + 1);
  data.JobX = kColumnX[data.InFlag];
  ytSetCurShape(InFreqField() ? ui.HCURSOR : ui.OFF);
  MarkJobRng();
  ytSetCurXy(static_cast<uchar>(data.JobX), static_cast<uchar>(data.JobY));
}

void CursorLeft() {
  int p = Offset();
  if (p == 0) return;
  --p;
  // The decimal point is never a place to type, so the cursor steps over it.
  if (p == kPointAt) --p;
  PutCursorAt(p);
}

void CursorRight() {
  int p = Offset();
  // The cursor may go as far as the end of the typed text, but not beyond it.
  if (p >= data.InFLen) return;
  ++p;
  if (p == kPointAt) ++p;
  PutCursorAt(p);
}

void CursorEnd() {
  if (Offset() == kLastOffset) return;
  PutCursorAt(data.InFLen);
}

void ClearField() {
  EditBuffer() = kEmptyFreq;
  data.InFLen = 0;
  // Comes before the drawing, which starts at JobX and so needs it back at the start of the field.
  PutCursorAt(0);
  ytOutString(data.JobX, data.JobY, ui.white, ui.gray, EditBuffer());
}

void TypeDigit(char digit) {
  std::string& buf = EditBuffer();
  int p = Offset();
  // A refused digit leaves text, length and cursor as they were.
  if (ChkDigit(buf, digit, p) == -1) {
    ytAlertKeyErr();
    return;
  }
  ytOutChar(data.JobX, data.JobY, ui.white, ui.gray, digit);
  buf[p] = digit;
  ++p;
  if (p == kPointAt) ++p;
  // After the last digit the cursor stays on it, so a further digit replaces it. The length only
  // grows here: typing over an earlier digit does not shorten the text.
  if (p > kLastOffset) p = kLastOffset;
  if (p > data.InFLen) data.InFLen = p;
  PutCursorAt(p);
}

// Enter on a frequency cell: the typed text goes into the record only when
// it is empty or valid and on the channel raster.
void ConfirmFrequency() {
  std::string& buf = EditBuffer();
  int r = ChkFreq(buf);
  if (r == 0) {
    InvalidFrequency();
    return;
  }
  // The check is handed InvalidFrequency to call, so no second message is given here. The cursor
  // stays in the cell.
  if (CheckReferFreq(buf, InvalidFrequency) != 0) return;
  StoreConfirmedFreq(data.ChBuf[data.WorkCh], data.InFlag == kRxFreqColumn, buf, r);
  ColumnChange(+1);
}

// The tone of a side: from the picker when the side has a valid frequency,
// otherwise no tone. False when the picker was cancelled.
bool ConfirmTone(bool rx) {
  data_buffer& ch = data.ChBuf[data.WorkCh];
  std::string& text = rx ? ch.RxTStr : ch.TxTStr;
  // Only a result of 2 is a valid frequency; an empty one also passes ConfirmFrequency but can
  // have no tone.
  if (ChkFreq(rx ? ch.RxFStr : ch.TxFStr) != 2) {
    text = kToneTextNone;
    return true;
  }
  std::string t = ChoiceTone(rx ? 1 : 0);
  if (t.empty() || t[0] == '0') return false;
  text = t;
  return true;
}

// After the transmit tone the next channel's receive frequency follows.
void NextChannelStart() {
  // Must run while WorkCh and JobY still name the old row.
  UnmarkRow();
  ++data.WorkCh;
  data.JobX = kRxFreqX;
  data.JobY += 2;
  // Below the last row the page scrolls instead, and the new channel is drawn into the row that
  // this frees.
  if (data.JobY > kLastRow) {
    data.JobY = kLastRow;
    ScrollPageUp(false);
    ShowChNo(static_cast<unsigned char>(data.JobY), static_cast<unsigned char>(data.WorkCh),
             static_cast<unsigned char>(data.WorkCh));
  }
  ytSetCurXy(kRxFreqX, static_cast<uchar>(data.JobY));
  ytSetCurShape(ui.HCURSOR);
  data.InFlag = kRxFreqColumn;
  MarkRow();
}

void EnterKey() {
  switch (data.InFlag) {
    case kRxFreqColumn:
    case kTxFreqColumn:
      ConfirmFrequency();
      break;
    case kRxToneColumn:
      if (ConfirmTone(true)) ColumnChange(+1);
      break;
    case kTxToneColumn:
      if (!ConfirmTone(false)) break;
      // With 99 channels index 98 is the last; there the cursor wraps to the receive frequency of
      // the same channel.
      if (data.WorkCh < data.MaxChNo - 1) {
        NextChannelStart();
      } else {
        ColumnChange(+1);
      }
      break;
  }
}

// Keys that only mean something in a frequency field.
void FieldKey(int key) {
  switch (key) {
    case key::Esc:
      LoadField();
      break;
    case key::Left:
      CursorLeft();
      break;
    case key::Right:
      CursorRight();
      break;
    case key::Home:
      PutCursorAt(0);
      break;
    case key::End:
      CursorEnd();
      break;
    case key::Del:
      ClearField();
      break;
    default: {
      char ch = static_cast<char>(key & 0xFF);
      if (ch >= '0' && ch <= '9') TypeDigit(ch);
      break;
    }
  }
}

}  // namespace

void InvalidFrequency() {
  WarningSound();
  ytOutReference(ui.white, ui.red, grid::kInvalidFreqMsg);
  ytSetCurShape(ui.OFF);
  // Holds the message until a key is pressed; that key is used up and does not reach the grid.
  platform::ReadKey();
  ShowComment();
  ytSetCurShape(ui.HCURSOR);
}

void InputData(int key) {
  switch (key) {
    case key::Tab:
    case key::CtrlRight:
      ColumnChange(+1);
      break;
    case key::ShiftTab:
    case key::CtrlLeft:
      ColumnChange(-1);
      break;
    case key::Enter:
      EnterKey();
      break;
    case key::Up:
      ChannelUp();
      break;
    case key::Down:
      ChannelDown();
      break;
    case key::PgUp:
      PageUp();
      break;
    case key::PgDn:
      PageDown();
      break;
    case key::CtrlHome:
      PageFirstRow();
      break;
    case key::CtrlEnd:
      PageLastRow();
      break;
    case key::CtrlPgUp:
      FirstChannel();
      break;
    case key::CtrlPgDn:
      LastChannel();
      break;
    default:
      // In a tone column the remaining keys, digits among them, do nothing.
      if (InFreqField()) FieldKey(key);
      break;
  }
}

}  // namespace kb
