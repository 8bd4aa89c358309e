/*
 * Converts channel fields between their texts and the values a set holds. Decimal numbers go
 * through ParseFixed into whole units, hertz or tenths, so comparisons with limits and lists are
 * exact and free of rounding. A frequency passes from ParseFreqField through ParseMhz to
 * GridFreqFromHz; a tone passes from ParseToneField to CtcssTone or DcsTone, which look up its
 * place in the radio's list. Refusals come back as the problem text of a Checked, and its value
 * counts only when ok() is true.
 */
#include "exchange/fields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "exchange/set_files.h"
#include "model/freq_rules.h"
#include "model/image_text.h"
#include "platform/visible_text.h"

namespace kb::exchange {
namespace {

constexpr std::int64_t kHzPerMhz = 1'000'000;

// Unlike std::isdigit this takes any char, negative ones included, and does not depend on the
// locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }


// A decimal text as a whole number of units of 10^-places; nullopt when it is
// no plain decimal number or has non-zero digits beyond the places.
std::optional<std::int64_t> ParseFixed(std::string_view text, int places) {
  text = Trimmed(text);
  std::size_t point = text.find('.');
  // Without a point, substr with npos takes the whole text, so "25" is all whole part and has no
  // fraction.
  std::string_view whole = text.substr(0, point);
  std::string_view frac = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // A lone "." is refused here, while ".5" and "5." are taken.
  if (whole.empty() && frac.empty()) return std::nullopt;
  // Six whole digits and the six places used at most here give twelve digits, which fit in 64
  // bits.
  if (whole.size() > 6) return std::nullopt;
  if (!std::all_of(whole.begin(), whole.end(), IsDigit) || !std::all_of(frac.begin(), frac.end(), IsDigit))
    return std::nullopt;
  std::int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  // Missing places count as zeros: "152.325" with 6 places becomes 152325000.
  for (int i = 0; i < places; ++i) {
    value = value * 10 + (i < static_cast<int>(frac.size()) ? frac[static_cast<std::size_t>(i)] - '0' : 0);
  }
  // Digits beyond the places may only be zeros: with one place "67.00" is 670, but "67.05" is
  // refused rather than rounded.
  for (std::size_t i = static_cast<std::size_t>(places); i < frac.size(); ++i) {
    if (frac[i] != '0') return std::nullopt;
  }
  return value;
}

std::string MhzText(std::int64_t hz) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%06lld", static_cast<long long>(hz / kHzPerMhz),
                static_cast<long long>(hz % kHzPerMhz));
  // Trailing zeros go, but one digit stays after the point: 152325000 gives "152.325" and
  // 150000000 gives "150.0".
  std::string s = buf;
  while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  return s;
}

// The list text of a tone without its padding: " 67.0" is "67.0", "  023" is "023".
std::string_view ListText(std::string_view padded) { return Trimmed(padded); }

}  // namespace

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Built piece by piece: GCC 12 at -O3 warns of an overlap in "literal" + string.
std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out += platform::VisibleValue(text);
  out += '"';
  return out;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, which a plain char
           // above 0x7F can be, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Only text is trimmed; a word passed with blanks around it would never match.
bool SameWord(std::string_view text, std::string_view word) { return SameLetters(Trimmed(text), word); }

int ChannelNumber(const std::string& text) {
  // Starting from "00", a single character goes into the second place, so "5" reads as "05", and
  // an empty text stays "00". Characters after the second are ignored.
  EepEntry e{'0', '0'};
  if (text.size() == 1) e[1] = text[0];
  for (std::size_t i = 0; text.size() >= 2 && i < 2; ++i) e[i] = text[i];
  return EntryValue(Encoding::Decimal, e);
}

std::optional<std::int64_t> ParseMhz(std::string_view text) { return ParseFixed(text, 6); }

Checked<std::string> GridFreqFromHz(std::int64_t hz, char model) {
  // Below 1000 MHz the whole part fits the three digits of the grid's text.
  if (hz < 0 || hz >= 1000 * kHzPerMhz) return {{}, MhzText(hz) + " MHz is not a frequency the radio can hold"};
  // Has to come before the formatting, which divides by 100 and would drop the rest unnoticed:
  // 152325050 Hz leaves 50 and is refused, 152325000 Hz becomes "152.3250".
  if (hz % 100 != 0) {
    return {{}, MhzText(hz) + " MHz needs more than four decimals; the radio holds steps of 100 Hz"};
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03lld.%04lld", static_cast<long long>(hz / kHzPerMhz),
                static_cast<long long>(hz % kHzPerMhz / 100));
  std::string text = buf;
  // Any result but 2 is reported as outside the band. The raster is checked last, so its message
  // appears only for a frequency within the band.
  if (ChkFreq(text, model) != 2) {
    bool uhf = model == kUhf;
    return {{}, text + " MHz is outside the band of the " + std::string(ModelName(model)) +
                    (uhf ? " (450-470 MHz)" : " (148-175 MHz)")};
  }
  if (!OnChannelRaster(text)) return {{}, text + " MHz is off the channel raster (steps of 5 or 6.25 kHz)"};
  return {text, {}};
}

Checked<std::string> ParseFreqField(std::string_view text, char model) {
  text = Trimmed(text);
  // No frequency is a valid value, not a problem; it is stored as the empty grid text.
  if (text.empty()) return {std::string(kEmptyFreqText), {}};
  auto hz = ParseMhz(text);
  if (!hz) return {{}, Quoted(text) + " is not a frequency in MHz"};
  return GridFreqFromHz(*hz, model);
}

std::string ToneField(int kind, int inverted, int number) {
  switch (kind) {
    case kToneCtcss:
      // CTCSS numbers count from 1 and the list from 0. A number outside the list falls through to
      // "None".
      if (number >= 1 && number <= kCtcssCount) return std::string(ListText(kCtcssText[number - 1]));
      break;
    case kToneDcs:
      // The number of a DCS code depends on its polarity too, so the list is searched for the
      // position that gives this number.
      for (int pos = 0; pos < kDcsCount; ++pos) {
        if (DcsNumber(pos, inverted != 0) == number) {
          std::string text(1, 'D');
          text += ListText(kDcsText[pos]);
          text += inverted != 0 ? 'I' : 'N';
          return text;
        }
      }
      break;
    case kToneExternal:
      return "Ext";
    default:
      break;
  }
  return "None";  // what the image holds for a number without a list entry
}

Checked<ToneChoice> CtcssTone(std::string_view hz) {
  auto tenths = ParseFixed(hz, 1);
  // Two different refusals: "abc" is no number at all and is called not a tone, while "67.05" is a
  // number without whole tenths and goes on to be refused as no CTCSS tone of the radio.
  if (!tenths && !ParseFixed(hz, 6)) return {{}, Quoted(hz) + " is not a tone (None, 67.0, D023N, D023I or Ext)"};
  for (int pos = 0; pos < kCtcssCount; ++pos) {
    if (ParseFixed(kCtcssText[static_cast<std::size_t>(pos)], 1) == tenths) return {ChooseTone(kToneCtcss, pos, false), {}};
  }
  return {{}, platform::VisibleValue(Trimmed(hz)) + " Hz is not a CTCSS tone of the radio"};
}

Checked<ToneChoice> DcsTone(std::string_view code, bool inverted) {
  code = Trimmed(code);
  for (int pos = 0; pos < kDcsCount; ++pos) {
    std::string_view listed = ListText(kDcsText[static_cast<std::size_t>(pos)]);
    // Codes are compared as texts, so a short one is filled with zeros in front: "23" matches the
    // listed "023".
    bool same = code == listed || (code.size() < 3 && !code.empty() &&
                                   std::string(3 - code.size(), '0') + std::string(code) == listed);
    if (same) return {ChooseTone(kToneDcs, pos, inverted), {}};
  }
  return {{}, "DCS code " + platform::VisibleValue(code) + " is not in the radio's list"};
}

Checked<ToneChoice> ParseToneField(std::string_view text) {
  text = Trimmed(text);
  if (text.empty() || SameWord(text, "None")) return {ChooseTone(kToneNone, 0, false), {}};
  if (SameWord(text, "Ext")) return {ChooseTone(kToneExternal, 0, false), {}};
  if (text.front() == 'D' || text.front() == 'd') {
    std::string_view code = text.substr(1);
    bool inverted = false;
    // The polarity letter may be missing: "D023" is read like "D023N".
    if (!code.empty() && (code.back() == 'N' || code.back() == 'n' || code.back() == 'I' || code.back() == 'i')) {
      inverted = code.back() == 'I' || code.back() == 'i';
      code.remove_suffix(1);
    }
    // Checked before the lookup, so "D02X" is called not a tone, while three digits that are not
    // listed get DcsTone's message about the list.
    if (code.empty() || !std::all_of(code.begin(), code.end(), IsDigit) || code.size() > 3) {
      return {{}, Quoted(text) + " is not a tone (None, 67.0, D023N, D023I or Ext)"};
    }
    return DcsTone(code, inverted);
  }
  return CtcssTone(text);
}

std::string_view OnOffField(bool on) { return on ? "On" : "Off"; }

Checked<bool> ParseOnOffField(std::string_view text) {
  text = Trimmed(text);
  if (SameWord(text, "On")) return {true, {}};
  if (SameWord(text, "Off")) return {false, {}};
  return {false, Quoted(text) + " is neither On nor Off"};
}

std::string_view SpacingField(int ref_freq) { return ref_freq == 1 ? "12.5" : "25"; }

Checked<int> ParseSpacingField(std::string_view text) {
  // In tenths of a kHz, "12.5" and "12.50" are both 125, and "25" and "25.0" both 250. A text that
  // is no number gives nullopt, which equals neither.
  auto tenths = ParseFixed(text, 1);
  if (tenths == 125) return {1, {}};
  if (tenths == 250) return {0, {}};
  return {0, Quoted(Trimmed(text)) + " is not a channel spacing (12.5 or 25 kHz)"};
}

Checked<int> ParseChannelField(std::string_view text) {
  text = Trimmed(text);
  // The limit of six characters keeps n from overflowing and still allows leading zeros: "007" is
  // channel 7.
  bool digits = !text.empty() && text.size() <= 6 && std::all_of(text.begin(), text.end(), IsDigit);
  int n = 0;
  for (char c : digits ? text : std::string_view{}) n = n * 10 + (c - '0');
  if (!digits || n < 1 || n > 99) return {0, Quoted(text) + " is not a channel number (1 to 99)"};
  return {n, {}};
}

std::optional<char> BandOfFreq(std::string_view text) {
  auto hz = ParseMhz(text);
  if (!hz) return std::nullopt;
  // The limits belong to the band, so exactly 148 and 175 MHz are VHF. The channel raster plays no
  // part here, and an empty field gives nullopt.
  if (*hz >= 148 * kHzPerMhz && *hz <= 175 * kHzPerMhz) return kVhf;
  if (*hz >= 450 * kHzPerMhz && *hz <= 470 * kHzPerMhz) return kUhf;
  return std::nullopt;
}

}  // namespace kb::exchange
