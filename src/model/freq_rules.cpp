#include "model/freq_rules.h"

#include <array>
#include <cstdint>

#include "model/program_data.h"

namespace kb {
namespace {

// Character indexes of the seven digit places around the point.
constexpr std::array<int, 7> kDigitPlaces{0, 1, 2, 4, 5, 6, 7};

// Band limits in units of 100 Hz, both included.
constexpr std::int32_t kVhfLow = 1480000, kVhfHigh = 1750000;
constexpr std::int32_t kUhfLow = 4500000, kUhfHigh = 4700000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text as the fixed character arrays held it: it ends at a NUL.
std::string_view Terminated(std::string_view s) { return s.substr(0, s.find('\0')); }

// The leading digits of the seven places as one number (0 without any).
std::int32_t PlacesValue(std::string_view s) {
  std::int32_t value = 0;
  for (int i : kDigitPlaces) {
    if (i >= static_cast<int>(s.size()) || !IsDigit(s[i])) break;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

}  // namespace

int ChkFreq(std::string_view frqstr, char model) {
  std::string_view s = Terminated(frqstr);
  if (s.size() < 8) return 0;
  int blanks = 0;
  for (int i : kDigitPlaces) {
    if (s[i] == '_') {
      ++blanks;
    } else if (!IsDigit(s[i])) {
      return 0;
    }
  }
  if (blanks == static_cast<int>(kDigitPlaces.size())) return 1;
  if (blanks > 0) return 0;
  std::int32_t value = PlacesValue(s);
  bool uhf = model == kUhf;
  std::int32_t low = uhf ? kUhfLow : kVhfLow;
  std::int32_t high = uhf ? kUhfHigh : kVhfHigh;
  return value >= low && value <= high ? 2 : 0;
}

bool OnChannelRaster(std::string_view buf) {
  std::int32_t hz = PlacesValue(Terminated(buf)) * 100;
  return hz % 6250 == 0 || hz % 5000 == 0;
}

char CheckReferFreq(std::string_view buf, void (*refuse)()) {
  if (OnChannelRaster(buf)) return 0;
  refuse();
  return 1;
}

int ChkDigit(std::string_view, char, int) { return 1; }

void StoreConfirmedFreq(data_buffer& ch, bool rx, std::string_view text, int r) {
  if (rx) {
    ch.RxFStr = text;
    if (r == 1) {
      ch.RxTNo = 0;
      ch.RxTKind = 0;
      ch.RxTStr = kToneTextNone;
    } else {
      ch.RxInhibit = 1;
    }
    return;
  }
  ch.TxFStr = text;
  if (r == 1) {
    ch.TxTNo = 0;
    ch.TxTKind = 0;
    ch.TxInhibit = 0;
    ch.TxTStr = kToneTextNone;
  } else {
    ch.TxInhibit = 1;
  }
}

}  // namespace kb
