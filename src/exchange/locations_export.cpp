// The channels in use as a channel list of the common open programming
// tool, one row each at its channel's Location, in the columns its CSV
// export has, so that the list can be edited there and imported here again.
#include <array>
#include <cstdio>
#include <vector>

#include "exchange/csv.h"
#include "exchange/exchange.h"
#include "exchange/fields.h"
#include "exchange/set_files.h"

namespace kb::exchange {
namespace {

constexpr std::array<std::string_view, 20> kColumns{
    "Location", "Name",     "Frequency", "Duplex", "Offset", "Tone",    "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode", "TStep",
    "Skip",     "Comment",  "URCALL",    "RPT1CALL", "RPT2CALL", "DVCODE"};

enum Column : std::size_t {
  kLocation, kName, kFrequency, kDuplex, kOffset, kTone, kRTone, kCTone, kDtcs, kPolarity,
  kRxDtcs, kCross, kMode, kStep, kSkip
};

constexpr std::int64_t kHzPerMhz = 1'000'000;

// MHz with six decimals, as the other tool writes them.
std::string Mhz(std::int64_t hz) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%lld.%06lld", static_cast<long long>(hz / kHzPerMhz),
                static_cast<long long>(hz % kHzPerMhz));
  return text.data();
}

// One side's squelch as the other tool names it: its mode word, the CTCSS
// frequency or the DCS code, and the DCS polarity letter.
struct Squelch {
  std::string_view mode;  // "", "Tone" or "DTCS"
  std::string value;
  char polarity = 'N';
  bool operator==(const Squelch&) const = default;
};

Squelch SquelchOf(int kind, int inverted, int number) {
  std::string text = ToneField(kind, inverted, number);
  if (kind == kToneCtcss && text != "None") return {"Tone", text, 'N'};
  if (kind == kToneDcs && text != "None") return {"DTCS", text.substr(1, 3), text.back() == 'I' ? 'R' : 'N'};
  return {};
}

// The tone columns for a transmit and a receive squelch: the tool's
// defaults where a column is not used, as its own export leaves them.
void PutTones(const Squelch& tx, const Squelch& rx, std::array<std::string, kColumns.size()>& row) {
  row[kRTone] = row[kCTone] = "88.5";
  row[kDtcs] = row[kRxDtcs] = "023";
  row[kCross] = "Tone->Tone";
  std::string polarity{tx.polarity, rx.polarity};
  row[kPolarity] = "NN";
  if (tx.mode.empty() && rx.mode.empty()) return;
  if (tx.mode == "Tone" && rx.mode.empty()) {
    row[kTone] = "Tone";
    row[kRTone] = tx.value;
  } else if (tx.mode == "Tone" && tx == rx) {
    row[kTone] = "TSQL";
    row[kCTone] = tx.value;
  } else if (tx.mode == "DTCS" && rx.mode == "DTCS" && tx.value == rx.value) {
    row[kTone] = "DTCS";
    row[kDtcs] = row[kRxDtcs] = tx.value;
    row[kPolarity] = polarity;
  } else {
    row[kTone] = "Cross";
    row[kCross] = std::string(tx.mode) + "->" + std::string(rx.mode);
    if (tx.mode == "Tone") row[kRTone] = tx.value;
    if (rx.mode == "Tone") row[kCTone] = rx.value;
    if (tx.mode == "DTCS") row[kDtcs] = tx.value;
    if (rx.mode == "DTCS") row[kRxDtcs] = rx.value;
    row[kPolarity] = polarity;
  }
}

// The row of channel k (record ch); "" with the reason in lost when the
// list cannot hold the channel at all.
std::string Row(const data_buffer& ch, int k, std::vector<std::string>& lost) {
  std::string name = "channel " + std::to_string(k + 1) + ": ";
  auto rx_hz = ParseMhz(EnteredFreq(ch.RxFStr));
  if (!rx_hz) {
    lost.push_back(name + "no receive frequency; the list has no place for a transmit frequency alone, "
                          "so the channel is left out");
    return "";
  }
  auto tx_hz = ParseMhz(EnteredFreq(ch.TxFStr));
  bool receive_only = !tx_hz || ch.TxInhibit != 1;  // TxInhibit 1 means transmission allowed
  if (tx_hz && receive_only) {
    lost.push_back(name + "transmission inhibited: exported receive-only (Duplex off), without its "
                          "transmit frequency");
  }
  if (ch.RxTKind == kToneExternal || (!receive_only && ch.TxTKind == kToneExternal)) {
    lost.push_back(name + "the list has no external tone: exported without it");
  }
  std::array<std::string, kColumns.size()> row{};
  row[kLocation] = std::to_string(k + 1);
  row[kFrequency] = Mhz(*rx_hz);
  row[kOffset] = Mhz(0);
  if (receive_only) {
    row[kDuplex] = "off";
  } else if (*tx_hz != *rx_hz) {
    row[kDuplex] = *tx_hz > *rx_hz ? "+" : "-";
    row[kOffset] = Mhz(*tx_hz > *rx_hz ? *tx_hz - *rx_hz : *rx_hz - *tx_hz);
  }
  Squelch none;
  PutTones(receive_only ? none : SquelchOf(ch.TxTKind, ch.TxTRvs, ch.TxTNo),
           SquelchOf(ch.RxTKind, ch.RxTRvs, ch.RxTNo), row);
  row[kMode] = ch.RefFreq == 1 ? "NFM" : "FM";
  row[kStep] = *rx_hz % 5000 == 0 ? "5.00" : "6.25";
  // Appended: GCC 12 at -O3 warns of an overlap in a literal assigned here.
  if (ch.ScanFDs != 1) row[kSkip] += 'S';
  return CsvLine({row.begin(), row.end()});
}

}  // namespace

std::string ExportLocationList(const ProgramData& set, std::vector<std::string>& lost) {
  std::string out = CsvLine({kColumns.begin(), kColumns.end()});
  for (int k = 0; k < set.MaxChNo && k < kChannelSlots - 1; ++k) {
    const data_buffer& ch = set.ChBuf[static_cast<std::size_t>(k)];
    if (ChannelInUse(ch)) out += Row(ch, k, lost);
  }
  return out;
}

}  // namespace kb::exchange
