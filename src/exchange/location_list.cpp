// Channel lists of the common open programming tool. Its CSV export starts
// with the header Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,
// cToneFreq,DtcsCode,DtcsPolarity, and later Mode; CrossMode, RxDtcsCode and
// Skip where its version writes them. A row's Location is its channel when
// every row has a number 1 to 99 of its own there; otherwise rows become
// channels 1 to 99 in order.
#include <algorithm>
#include <array>
#include <optional>

#include "exchange/channel_row.h"
#include "exchange/csv_parts.h"
#include "exchange/fields.h"
#include "exchange/set_files.h"
#include "model/freq_rules.h"

namespace kb::exchange {
namespace {

// HeaderColumns gets this list. CrossMode, RxDtcsCode and Skip stay out of it because not every
// version writes them; the code looks them up by name when a row calls for them.
constexpr std::array<std::string_view, 11> kRequired{
    "Location", "Name", "Frequency", "Duplex", "Offset", "Tone", "rToneFreq", "cToneFreq", "DtcsCode", "DtcsPolarity", "Mode"};

// One row's fields by column name, and the problems found in it.
struct Row {
  // The three references are borrowed, so a Row must not outlive the loop pass in
  // ImportLocationList that makes it. Problems go straight into the shared result, while ok
  // belongs to this row alone.
  const CsvRecord& record;
  const Columns& columns;
  ImportResult& result;
  // Report clears this and nothing sets it again, so one refused field is enough to leave the row
  // out.
  bool ok = true;

  std::string Field(std::string_view name) const { return FieldOf(record, columns.Find(name)); }
  void Report(std::string_view column, std::string text) {
    result.problems.push_back({record.line, std::string(column), std::move(text)});
    ok = false;
  }
  // Unwraps a checked value. A refusal is reported under the column and becomes nullopt, so
  // callers need only test the optional.
  template <class T>
  std::optional<T> Take(std::string_view column, Checked<T> checked) {
    if (!checked.ok()) {
      Report(column, checked.problem);
      return std::nullopt;
    }
    return checked.value;
  }
};

// A DCS polarity letter: N normal, R inverted.
std::optional<bool> Inverted(Row& row, std::size_t side) {
  std::string pol(Trimmed(row.Field("DtcsPolarity")));
  // A text that is not two characters long becomes '?', which matches neither letter and ends in
  // the report below. Side 0 is transmit and side 1 receive: RN gives an inverted transmit code
  // and a normal receive code.
  char c = pol.size() == 2 ? pol[side] : '?';
  if (c == 'N' || c == 'n') return false;
  if (c == 'R' || c == 'r') return true;
  row.Report("DtcsPolarity", Quoted(pol) + " is not a DCS polarity (NN, NR, RN or RR)");
  return std::nullopt;
}

// Both sides start as no tone, so RowTones can return early at any point with a complete value.
struct Tones {
  ToneChoice tx = ChooseTone(kToneNone, 0, false);
  ToneChoice rx = ChooseTone(kToneNone, 0, false);
};

// The tone of one side of a cross mode: "" none, "Tone" CTCSS, "DTCS".
std::optional<ToneChoice> CrossSide(Row& row, std::string_view kind, bool rx) {
  if (kind.empty()) return ChooseTone(kToneNone, 0, false);
  if (SameWord(kind, "tone")) {
    std::string_view column = rx ? "cToneFreq" : "rToneFreq";
    return row.Take(column, CtcssTone(row.Field(column)));
  }
  if (SameWord(kind, "dtcs")) {
    // The receive side has its own code only when the header carries RxDtcsCode; otherwise
    // DtcsCode serves both sides. A problem is reported under the column actually read.
    std::string_view column = rx && row.columns.Find("RxDtcsCode") ? "RxDtcsCode" : "DtcsCode";
    auto inverted = Inverted(row, rx ? 1 : 0);
    if (!inverted) return std::nullopt;
    return row.Take(column, DcsTone(row.Field(column), *inverted));
  }
  // An unknown word is not reported here. RowTones sees that no problem was added and reports the
  // whole cross mode instead.
  return std::nullopt;
}

// A refused tone leaves its side at no tone and clears row.ok, so the result counts only while
// row.ok holds.
Tones RowTones(Row& row) {
  Tones t;
  std::string mode(Trimmed(row.Field("Tone")));
  if (mode.empty()) return t;
  if (SameWord(mode, "tone")) {
    if (auto tone = row.Take("rToneFreq", CtcssTone(row.Field("rToneFreq")))) t.tx = *tone;
  } else if (SameWord(mode, "tsql")) {
    if (auto tone = row.Take("cToneFreq", CtcssTone(row.Field("cToneFreq")))) t.tx = t.rx = *tone;
  } else if (SameWord(mode, "dtcs")) {
    auto tx_inv = Inverted(row, 0), rx_inv = Inverted(row, 1);
    if (tx_inv && rx_inv) {
      std::string code = row.Field("DtcsCode");
      if (auto tx = row.Take("DtcsCode", DcsTone(code, *tx_inv))) {
        t.tx = *tx;
        t.rx = DcsTone(code, *rx_inv).value;
      }
    }
  } else if (SameWord(mode, "cross")) {
    if (!row.columns.Find("CrossMode")) {
      row.Report("Tone", "Cross needs the column CrossMode");
      return t;
    }
    std::string cross(Trimmed(row.Field("CrossMode")));
    std::size_t arrow = cross.find("->");
    // The count of problems before the sides are read shows later whether one of them has already
    // reported something more exact.
    std::size_t reported = row.result.problems.size();
    std::optional<ToneChoice> tx, rx;
    if (arrow != std::string::npos) {
      // For "Tone->DTCS" the arrow is at 4: the first four characters give the transmit side, and
      // the text from 6 on the receive side. "->Tone" has an empty first part, so it transmits no
      // tone and takes the receive tone from cToneFreq.
      tx = CrossSide(row, Trimmed(std::string_view(cross).substr(0, arrow)), false);
      if (tx) rx = CrossSide(row, Trimmed(std::string_view(cross).substr(arrow + 2)), true);
    }
    if (!tx || !rx) {
      // This general message is for a missing arrow or an unknown word. A bad tone or code has its
      // own report by now and would otherwise be listed twice.
      if (row.result.problems.size() == reported) row.Report("CrossMode", "the radio cannot hold the cross mode " + Quoted(cross));
      return t;
    }
    t.tx = *tx;
    t.rx = *rx;
  } else {
    row.Report("Tone", "the radio has no tone mode " + Quoted(mode));
  }
  return t;
}

// The transmit frequency of a row in hertz; nullopt for none, or when the
// row's Duplex or Offset is refused (reported).
std::optional<std::int64_t> TxHz(Row& row, std::int64_t rx_hz, bool& receive_only) {
  std::string duplex(Trimmed(row.Field("Duplex")));
  receive_only = false;
  if (duplex.empty()) return rx_hz;
  // The caller tells the two meanings of nullopt apart by receive_only: true here with nothing
  // reported, false when the field was refused.
  if (SameWord(duplex, "off")) {
    receive_only = true;
    return std::nullopt;
  }
  bool plus = duplex == "+", minus = duplex == "-", split = SameWord(duplex, "split");
  if (!plus && !minus && !split) {
    row.Report("Duplex", Quoted(duplex) + " is not a duplex (empty, +, -, split or off)");
    return std::nullopt;
  }
  auto offset = ParseMhz(row.Field("Offset"));
  if (!offset) {
    row.Report("Offset", Quoted(Trimmed(row.Field("Offset"))) + " is not a frequency in MHz");
    return std::nullopt;
  }
  // With split, Offset is the transmit frequency itself; otherwise it is a distance from the
  // receive frequency. Receiving on 145.600 MHz with "-" and 0.600 gives 145000000 Hz.
  return split ? *offset : plus ? rx_hz + *offset : rx_hz - *offset;
}

// The channel spacing of a row's Mode: NFM 12.5 kHz (true), FM 25 kHz;
// nullopt for any other mode (reported), which the radio cannot send.
std::optional<bool> Narrow(Row& row) {
  std::string mode(Trimmed(row.Field("Mode")));
  if (SameWord(mode, "nfm")) return true;
  if (SameWord(mode, "fm")) return false;
  row.Report("Mode", mode.empty() ? Quoted(mode) + " is not a mode (FM or NFM)"
                                  : mode + ": the radio is FM only");
  return std::nullopt;
}

// One row as a channel of a set of model, whose record in the base is
// base_ch; false when anything in it was refused.
bool RowChannel(Row& row, char model, const data_buffer& base_ch, data_buffer& ch) {
  std::string freq(Trimmed(row.Field("Frequency")));
  auto rx_hz = ParseMhz(freq);
  std::optional<std::string> rx;
  if (!rx_hz) {
    row.Report("Frequency", Quoted(freq) + " is not a frequency in MHz");
  } else {
    rx = row.Take("Frequency", GridFreqFromHz(*rx_hz, model));
  }
  bool receive_only = false;
  std::optional<std::string> tx;
  if (rx_hz) {
    auto tx_hz = TxHz(row, *rx_hz, receive_only);
    if (tx_hz) {
      auto checked = GridFreqFromHz(*tx_hz, model);
      if (!checked.ok()) checked.problem = "transmit frequency " + checked.problem;
      std::string column = Trimmed(row.Field("Duplex")).empty() ? "Frequency" : "Offset";
      // The receive frequency's own problem says it already.
      if (Trimmed(row.Field("Duplex")).empty() && !rx) checked.problem.clear();
      tx = row.Take(column, checked);
    }
  }
  Tones tones = RowTones(row);
  std::optional<bool> narrow = Narrow(row);
  if (!row.ok) return false;

  ch = EmptyChannel(0);
  StoreConfirmedFreq(ch, true, *rx, 2);
  StoreConfirmedFreq(ch, false, receive_only ? std::string(kEmptyFreqText) : *tx, receive_only ? 1 : 2);
  SetTone(ch, true, tones.rx);
  // A receive-only channel has no transmit side for a tone to go with.
  if (!receive_only) SetTone(ch, false, tones.tx);
  ch.RefFreq = *narrow ? 1 : 0;
  std::string skip(Trimmed(row.Field("Skip")));
  ch.ScanFDs = SameWord(skip, "s") ? 0 : 1;
  // What the list has no column for stays as the base has it.
  ch.BCL = base_ch.BCL;
  ch.BCLO = base_ch.BCLO;
  ch.PenaltyTimer = base_ch.PenaltyTimer;
  if (EnteredFreq(base_ch.RxFStr) == EnteredFreq(ch.RxFStr)) ch.RxInhibit = base_ch.RxInhibit;
  if (receive_only && EnteredFreq(base_ch.TxFStr).empty()) ch.TxInhibit = base_ch.TxInhibit;
  return true;
}

// The channel index of each row that is not blank, by its Location; empty
// when a Location is no channel number 1 to 99 or is given twice.
std::vector<std::size_t> ChannelsByLocation(const CsvTable& table, std::size_t header,
                                            const Columns& columns) {
  std::vector<std::size_t> at;
  std::vector<bool> taken(kMaxChannels, false);
  for (std::size_t r = header + 1; r < table.records.size(); ++r) {
    const CsvRecord& record = table.records[r];
    if (BlankRow(record)) continue;
    auto channel = ParseChannelField(FieldOf(record, columns.Find("Location")));
    if (!channel.ok()) return {};
    auto k = static_cast<std::size_t>(channel.value - 1);
    if (taken[k]) return {};
    taken[k] = true;
    at.push_back(k);
  }
  return at;
}

}  // namespace

// Only the first field is looked at, to recognise the format. Whether the columns are complete is
// left to HeaderColumns at import.
bool IsLocationListHeader(const CsvRecord& header) {
  return !header.fields.empty() && SameWord(header.fields[0], "location");
}

void ImportLocationList(const CsvTable& table, std::size_t header, const ImportOptions& options,
                        ImportResult& result) {
  const CsvRecord& head = table.records[header];
  Columns columns = HeaderColumns(head, kRequired, result);
  if (result.unreadable) return;

  std::vector<std::string> freqs;
  for (std::size_t r = header + 1; r < table.records.size(); ++r) {
    freqs.push_back(FieldOf(table.records[r], columns.Find("Frequency")));
  }
  char band = ImportBand(options, freqs);
  result.set = options.base ? *options.base : NewSet(band);
  result.set.MODEL = band;

  ProgramData& set = result.set;
  std::vector<std::size_t> by_location = ChannelsByLocation(table, header, columns);
  std::vector<bool> listed(kMaxChannels, false);
  int rows = 0, names = 0, comments = 0;
  for (std::size_t r = header + 1; r < table.records.size(); ++r) {
    const CsvRecord& record = table.records[r];
    if (BlankRow(record)) continue;
    ++rows;
    Row row{record, columns, result};
    if (rows > kMaxChannels) row.Report("row", "more than 99 channels; the radio holds 99");
    std::size_t k = by_location.empty() ? static_cast<std::size_t>(rows - 1)
                                        : by_location[static_cast<std::size_t>(rows - 1)];
    if (std::string wrong = FieldCountProblem(record, columns); !wrong.empty()) {
      row.Report("row", wrong);
      ++result.left_out;
      continue;
    }
    if (!Trimmed(row.Field("Name")).empty()) ++names;
    if (!Trimmed(row.Field("Comment")).empty()) ++comments;
    data_buffer ch;
    const data_buffer base_ch = k < listed.size() ? set.ChBuf[k] : EmptyChannel(0);
    if (!RowChannel(row, set.MODEL, base_ch, ch) || !row.ok) {
      ++result.left_out;
      continue;
    }
    set.ChBuf[k] = ch;
    ++result.taken;
    listed[k] = true;
  }
  EmptyUnlisted(set, listed);
  if (rows > 0 && by_location.empty()) {
    result.notes.push_back({head.line, "Location",
                            "not every row has a channel number 1 to 99 of its own; the rows "
                            "become channels 1 to " +
                                std::to_string(std::min(rows, kMaxChannels)) + " in order"});
  }
  if (names > 0) {
    result.notes.push_back({head.line, "Name",
                            "the radio keeps no channel names; " + std::to_string(names) +
                                (names == 1 ? " name" : " names") + " dropped"});
  }
  if (comments > 0) {
    result.notes.push_back({head.line, "Comment",
                            "the radio keeps no channel comments; " + std::to_string(comments) +
                                (comments == 1 ? " comment" : " comments") + " dropped"});
  }
}

}  // namespace kb::exchange
