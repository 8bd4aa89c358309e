/*
 * Compares two programming sets and puts their differences into words. DiffSets passes both sets
 * through AsStored, then compares display texts instead of raw members: the option words pair by
 * pair, the channel fields slot by slot. DifferenceLine turns one resulting record into a line of
 * text, where channel 0 marks a radio-wide option.
 */
#include <cstdio>

#include "exchange/channel_row.h"
#include "exchange/exchange.h"
#include "exchange/fields.h"
#include "exchange/set_files.h"
#include "platform/visible_text.h"

namespace kb::exchange {
namespace {

constexpr std::string_view kArrow = " \u2192 ";

std::string Seconds(double s) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f s", s);
  return buf;
}
// The text argument is built before the call even when v is 0, so callers must be able to form it
// for every value.
std::string OffOr(int v, const std::string& text) { return v == 0 ? "Off" : text; }
std::string ChannelText(const std::string& stored) {
  int n = ChannelNumber(stored);
  return n == 0 ? "Off" : TwoDigits(n);
}

// The radio-wide options in words, in the order of the menus.
std::vector<std::pair<std::string, std::string>> OptionWords(const ProgramData& s) {
  // The beep flag counts the other way round from the scan flags: 0 is on. The sample period runs
  // in half seconds from 0.5, so a PriSTime of 3 gives 2.0 s. The size check keeps a PSavTim
  // beyond the table from reading past its end.
  return {
      {"model", std::string(ModelName(s.MODEL))},
      {"serial number", s.SerNo},
      {"home channel", ChannelText(s.HomeChStr)},
      {"priority channel", ChannelText(s.PriChStr)},
      {"priority scan", std::string(OnOffField(s.PScanEd == 1))},
      {"priority sample period", Seconds(0.5 * (s.PriSTime + 1))},
      {"power saving", OffOr(s.PSavTim, std::to_string(s.PSavTim < kPowerSaveMs.size() ? kPowerSaveMs[s.PSavTim] : 0) + " ms")},
      {"time-out", OffOr(s.TOTTime, "step " + std::to_string(s.TOTTime))},
      {"beep tone", std::string(OnOffField(s.BeepEd == 0))},
      {"scan", std::string(OnOffField(s.ScanEd == 1))},
      {"scan attack time", OffOr(s.ScanWTime, std::to_string(s.ScanWTime) + " s")},
      {"scan resume time", OffOr(s.ScanDTime, std::to_string(s.ScanDTime) + " s")},
  };
}

// Fields of a set read from a file hold what the file held.
std::string Shown(const std::string& field) { return field.empty() ? "empty" : platform::VisibleValue(field); }

}  // namespace

std::string DifferenceLine(const Difference& d) {
  if (d.channel == 0) return d.field + ": " + Shown(d.a) + std::string(kArrow) + Shown(d.b);
  return "channel " + std::to_string(d.channel) + ": " + d.field + " " + Shown(d.a) + std::string(kArrow) +
         Shown(d.b);
}

std::vector<Difference> DiffSets(const ProgramData& a, const ProgramData& b, bool options) {
  // An inverted DCS code and its partner end up alike in the image, so without this step they
  // would show as a difference.
  ProgramData sa = AsStored(a), sb = AsStored(b);
  std::vector<Difference> found;
  if (options) {
    auto wa = OptionWords(sa), wb = OptionWords(sb);
    // Both lists come from the same fixed list in OptionWords, so equal indexes mean the same
    // option.
    for (std::size_t i = 0; i < wa.size(); ++i) {
      if (wa[i].second != wb[i].second) found.push_back({0, wa[i].first, wa[i].second, wb[i].second});
    }
  }
  for (int k = 0; k < kChannelSlots - 1; ++k) {
    const data_buffer& ca = sa.ChBuf[static_cast<std::size_t>(k)];
    const data_buffer& cb = sb.ChBuf[static_cast<std::size_t>(k)];
    // A slot in use on one side is still compared; what unused slots hold on both sides is
    // ignored.
    if (!ChannelInUse(ca) && !ChannelInUse(cb)) continue;
    auto fa = ChannelFields(ca, k), fb = ChannelFields(cb, k);
    for (std::size_t i = 1; i < fa.size(); ++i) {
      if (fa[i] != fb[i]) found.push_back({k + 1, std::string(kChannelColumns[i]), fa[i], fb[i]});
    }
  }
  return found;
}

}  // namespace kb::exchange
