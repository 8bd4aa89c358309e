/*
 * Turns a channel record into eleven column texts and builds a record from such texts. Building
 * parses the fields, then checks tones against frequencies, and fills a record only when nothing
 * was refused. The remaining functions serve whole imports: one blanks used channels that the list
 * does not name, the other settles the band that frequencies are checked against.
 */
#include "exchange/channel_row.h"

#include <algorithm>

#include "exchange/fields.h"
#include "exchange/set_files.h"
#include "model/freq_rules.h"

namespace kb::exchange {

std::array<std::string, 11> ChannelFields(const data_buffer& ch, int k) {
  // The order is that of kChannelColumns, and ChannelFromFields reads the same positions back as 1
  // to 10; a new column has to be added in both.
  return {std::to_string(k + 1),
          EnteredFreq(ch.RxFStr),
          EnteredFreq(ch.TxFStr),
          ToneField(ch.RxTKind, ch.RxTRvs, ch.RxTNo),
          ToneField(ch.TxTKind, ch.TxTRvs, ch.TxTNo),
          std::string(SpacingField(ch.RefFreq)),
          std::string(OnOffField(ch.BCL == 1)),
          std::string(OnOffField(ch.BCLO == 1)),
          std::string(OnOffField(ch.ScanFDs == 1)),
          std::string(OnOffField(ch.PenaltyTimer == 1)),
          std::string(OnOffField(ch.TxInhibit != 1))};  // TxInhibit 1 means transmission allowed
}

// The four members must change together: the grid draws the text, while ChannelFields exports from
// kind, inversion and number.
void SetTone(data_buffer& ch, bool rx, const ToneChoice& tone) {
  (rx ? ch.RxTKind : ch.TxTKind) = tone.kind;
  (rx ? ch.RxTRvs : ch.TxTRvs) = tone.inverted;
  (rx ? ch.RxTNo : ch.TxTNo) = tone.number;
  (rx ? ch.RxTStr : ch.TxTStr) = tone.text;
}

bool ChannelFromFields(const std::function<std::string(int)>& field, char model, const data_buffer& base_ch,
                       data_buffer& out, const std::function<void(std::string_view, std::string)>& report) {
  bool ok = true;
  auto check = [&](int column, const std::string& problem) {
    if (problem.empty()) return;
    report(kChannelColumns[column], problem);
    ok = false;
  };
  // Parsing everything before the first return lets one pass report each bad field of a row, not
  // just the first.
  auto rx = ParseFreqField(field(1), model);
  auto tx = ParseFreqField(field(2), model);
  auto rx_tone = ParseToneField(field(3));
  auto tx_tone = ParseToneField(field(4));
  auto spacing = ParseSpacingField(field(5));
  std::array<Checked<bool>, 5> flags;
  for (int i = 0; i < 5; ++i) flags[static_cast<std::size_t>(i)] = ParseOnOffField(field(6 + i));
  check(1, rx.problem);
  check(2, tx.problem);
  check(3, rx_tone.problem);
  check(4, tx_tone.problem);
  check(5, spacing.problem);
  for (int i = 0; i < 5; ++i) check(6 + i, flags[static_cast<std::size_t>(i)].problem);
  if (!ok) return false;

  // The grid opens the tone picker only on a side with a frequency.
  bool rx_empty = ChkFreq(rx.value) == 1, tx_empty = ChkFreq(tx.value) == 1;
  // This waits for the first round, because a refused frequency would give no sound answer about
  // being empty.
  if (rx_empty && rx_tone.value.kind != kToneNone) check(3, "a receive tone needs a receive frequency");
  if (tx_empty && tx_tone.value.kind != kToneNone) check(4, "a transmit tone needs a transmit frequency");
  if (!ok) return false;

  // Starting from an empty channel gives members without a column their defaults. Work goes into a
  // local record, so out stays untouched on failure.
  data_buffer ch = EmptyChannel(0);
  StoreConfirmedFreq(ch, true, rx.value, rx_empty ? 1 : 2);
  StoreConfirmedFreq(ch, false, tx.value, tx_empty ? 1 : 2);
  SetTone(ch, true, rx_tone.value);
  SetTone(ch, false, tx_tone.value);
  ch.RefFreq = spacing.value;
  ch.BCL = flags[0].value ? 1 : 0;
  ch.BCLO = flags[1].value ? 1 : 0;
  ch.ScanFDs = flags[2].value ? 1 : 0;
  ch.PenaltyTimer = flags[3].value ? 1 : 0;
  // The sense is reversed: the column says "inhibit", so on stores 0 and off stores 1.
  ch.TxInhibit = flags[4].value ? 0 : 1;
  // This has to follow StoreConfirmedFreq, since it compares the new receive text and may replace
  // the flag set by then.
  if (EnteredFreq(base_ch.RxFStr) == EnteredFreq(ch.RxFStr)) ch.RxInhibit = base_ch.RxInhibit;
  out = ch;
  return true;
}

void EmptyUnlisted(ProgramData& set, const std::vector<bool>& listed) {
  int count = std::min(set.MaxChNo, kChannelSlots - 1);
  for (int k = 0; k < count; ++k) {
    data_buffer& ch = set.ChBuf[static_cast<std::size_t>(k)];
    // The index is not checked, so listed needs an entry for each record up to count.
    if (!listed[static_cast<std::size_t>(k)] && ChannelInUse(ch)) ch = EmptyChannel(0);
  }
}

char ImportBand(const ImportOptions& options, const std::vector<std::string>& freqs) {
  if (options.band) return *options.band;
  if (options.base) return options.base->MODEL;
  // Reached only without an option or a base; texts that BandOfFreq cannot place are passed over.
  for (const std::string& f : freqs) {
    if (auto band = BandOfFreq(f)) return *band;
  }
  return kVhf;
}

}  // namespace kb::exchange
