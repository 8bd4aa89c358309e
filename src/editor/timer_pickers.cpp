/*
 * Shows and changes two stored list indexes, the power saving time and the time-out. Both setters
 * either print the stored entry or run Pick, a key loop that redraws the value in place and
 * touches no stored data. Only an index returned by Enter is written back; the -1 of Esc leaves
 * the set as it was.
 */
#include "editor/timer_pickers.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "model/program_data.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "ui/message.h"

namespace kb {
namespace {

constexpr int kValueX = 39;
constexpr int kPwrSaveRow = 8;
constexpr int kTxTotRow = 9;

// Each text is eight characters wide, so a new one covers the whole of the last.
constexpr std::array<std::string_view, 5> kPwrSaveText{"OFF     ", "300mSEC ", "600mSEC ",
                                                       "900mSEC ", "1200mSEC"};
// The position is the time in steps of 15 seconds: index 4 is 60 seconds, index 15 is 225.
constexpr std::array<std::string_view, 16> kTxTotText{
    "OFF     ", "15  SEC ", "30  SEC ", "45  SEC ", "60  SEC ", "75  SEC ",
    "90  SEC ", "105 SEC ", "120 SEC ", "135 SEC ", "150 SEC ", "165 SEC ",
    "180 SEC ", "195 SEC ", "210 SEC ", "225 SEC "};

// A stored value outside its list shows as the list's first text.
int Index(int stored, std::span<const std::string_view> texts) {
  return stored >= 0 && stored < static_cast<int>(texts.size()) ? stored : 0;
}

// The picker's keys on its menu line; the chosen index on Enter, -1 on Esc.
int Pick(int row, int stored, std::span<const std::string_view> texts, uchar fcolor) {
  const int last = static_cast<int>(texts.size()) - 1;
  int j = Index(stored, texts);
  auto show = [&](uchar fore) { ytOutString(kValueX, row, fore, ui.green, texts[j]); };
  show(fcolor);
  for (;;) {
    switch (platform::ReadKey()) {
      case key::Space:
        // Space wraps from the last text to the first, while Up and Down stop at the ends with an
        // alert.
        j = j == last ? 0 : j + 1;
        show(fcolor);
        break;
      case key::Up:
        if (j == last) {
          ytAlertKeyErr();
        } else {
          ++j;
          show(fcolor);
        }
        break;
      case key::Down:
        if (j == 0) {
          ytAlertKeyErr();
        } else {
          --j;
          show(fcolor);
        }
        break;
      case key::Enter:
        show(ui.black);
        return j;
      case key::Esc:
        // The field goes back to the stored entry, shown in black like a confirmed one.
        j = Index(stored, texts);
        show(ui.black);
        return -1;
      default:
        break;
    }
  }
}

}  // namespace

void SetPwrSave(int joben, uchar fcolor) {
  if (joben == 0) {
    ytOutString(kValueX, kPwrSaveRow, fcolor, ui.gray, kPwrSaveText[Index(data.PSavTim, kPwrSaveText)]);
    return;
  }
  int j = Pick(kPwrSaveRow, data.PSavTim, kPwrSaveText, fcolor);
  if (j < 0) return;
  data.PSavTim = static_cast<std::uint8_t>(j);
  data.PSavEd = j == 0 ? 1 : 0;
}

void SetTxTOT(int joben, uchar fcolor) {
  if (joben == 0) {
    ytOutString(kValueX, kTxTotRow, fcolor, ui.gray, kTxTotText[Index(data.TOTTime, kTxTotText)]);
    return;
  }
  int j = Pick(kTxTotRow, data.TOTTime, kTxTotText, fcolor);
  if (j >= 0) data.TOTTime = static_cast<std::uint8_t>(j);
}

}  // namespace kb
