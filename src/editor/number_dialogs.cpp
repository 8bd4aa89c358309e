#include "editor/number_dialogs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/freq_rules.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "ui/line_editor.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr int kValueX = 42;  // the channel value on the menu line
constexpr int kSerialX = 39;
constexpr int kSerialRow = 3;
constexpr std::size_t kSerialLen = 6;
constexpr std::array<int, 3> kEndKeys{key::Esc, key::Enter, 0};

// The window, title, prompt and field background; the cursor for the field.
void OpenDialog(std::string_view title, std::string_view prompt, int field_to) {
  ytOpenWindowXy(55, 3, 78, 5, ui.white, ui.gray, 2);
  ytOutString(60, 3, ui.white, ui.gray, title);
  if (PlainStyle()) {
    ytOutString(60, 4, ui.black, ui.cyan, prompt);
  } else {
    ytOutString(60, 4, ui.white, ui.gray, prompt);
  }
  ytClearScreenXy(69, 4, field_to, 4, ui.white, ui.blue, ' ');
  ytSetCurShape(ui.ICURSOR);
}

void CloseDialog() {
  ytSetCurShape(ui.OFF);
  ytCloseWindow();
}

int Edit(std::string& text, int leng) {
  uchar fore = PlainStyle() ? ui.black : ui.white;
  uchar back = PlainStyle() ? ui.cyan : ui.green;
  return IPString(70, 4, fore, back, leng, text, kEndKeys);
}

bool IsChannel(int n) { return n >= 1 && n <= data.MaxChNo; }

// The number an entry of fewer than two characters stands for: a digit 1 to
// 9 is that channel; anything else keeps the old number when the dialog's
// flag is set and the old text is a channel number, and gives channel 1
// otherwise.
std::string ShortEntry(std::string_view entry, int f, const std::string& old) {
  int n = DecimalValue(entry);
  if (entry.size() == 1 && IsChannel(n)) return TwoDigits(n);
  if (f != 0 && old.size() == 2 && IsChannel(DecimalValue(old))) return old;
  return "01";
}

// The home and priority channel dialog over text s, with flag f and the
// menu line `row`. The set's text changes only when a number is confirmed.
void ChannelDialog(std::string& s, int f, int row, std::string_view title) {
  std::string entry = s;
  OpenDialog(title, "Set CH : ", 72);
  for (;;) {
    if (Edit(entry, 2) == key::Esc) {
      ytOutString(kValueX, row, ui.black, ui.green, s);
      break;
    }
    ytOutString(kValueX, row, ui.black, ui.green, f == 0 ? std::string("01") : entry);
    if (entry.size() < 2) {
      s = ShortEntry(entry, f, s);
      ytOutString(kValueX, row, ui.black, ui.green, s);
      break;
    }
    int n = DecimalValue(entry);
    if (IsChannel(n)) {
      s = TwoDigits(n);
      ytOutString(kValueX, row, ui.black, ui.green, s);
      break;
    }
    MessageWindow("  Invalid Channel No. ");
    entry = ProposedChannel();
  }
  CloseDialog();
}

}  // namespace

int DecimalValue(std::string_view text) {
  int n = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string ProposedChannel() {
  for (int k = 0; k < data.MaxChNo; ++k) {
    if (ChkFreq(data.ChBuf[k].TxFStr) == 2) return TwoDigits(k + 1);
  }
  return "01";
}

void SetHomeCh() { ChannelDialog(data.HomeChStr, data.HomeChEd, 5, " Home Channel "); }

void SetPriCh() { ChannelDialog(data.PriChStr, data.PScanEd, 6, " Pri Channel "); }

// The serial number is six decimal digits, which the file and the radio
// carry as they are: a shorter entry gets leading zeros here, so that the
// menu line shows what is stored.
void SetSerNo() {
  std::string entry = data.SerNo;
  OpenDialog(" Set serial no ", "Set NO : ", 76);
  while (Edit(entry, static_cast<int>(kSerialLen)) == key::Enter) {
    if (!std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      WarningSound();
      continue;
    }
    if (entry.size() < kSerialLen) entry.insert(0, kSerialLen - entry.size(), '0');
    data.SerNo = entry;
    ytOutString(kSerialX, kSerialRow, ui.black, ui.green, data.SerNo);
    break;
  }
  CloseDialog();
}

}  // namespace kb
