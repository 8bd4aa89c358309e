// Text exchange of programming sets: export as CSV or JSON, import from
// them and from the channel lists of other programming tools, and the
// differences between two sets in words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/program_data.h"

namespace kb::exchange {

// The columns of a channel row, in their order.
inline constexpr std::string_view kChannelColumns[] = {"Channel", "RxFreq", "TxFreq", "RxTone", "TxTone", "Spacing",
                                                       "BCL",     "BCLO",   "Scan",   "Penalty", "TxInhibit"};

// CSV: a header row, then one row per channel in use.
std::string ExportCsv(const ProgramData& set);
// JSON: the radio-wide options by name and all 99 channels.
std::string ExportJson(const ProgramData& set);
// The channels in use as a channel list of the common open programming
// tool, each at its channel number as Location. What the list cannot hold
// (a channel without a receive frequency, an external tone, an inhibited
// transmitter's frequency) goes to lost, one line each ("channel 5: ...").
std::string ExportLocationList(const ProgramData& set, std::vector<std::string>& lost);

// Something wrong with, or dropped from, an imported text: at a line, in a
// column (or a JSON key, or "header", "file" for the whole text).
struct Problem {
  int line = 0;
  std::string column;
  std::string text;
};
// "FILE:LINE: COLUMN: what is wrong".
std::string ProblemLine(std::string_view file, const Problem& p);

struct ImportOptions {
  // Radio-wide options of a CSV import, and the unused channels as it holds
  // them; without one, a new set of the band.
  std::optional<ProgramData> base;
  std::optional<char> band;  // MODEL; without it the base's, or the first frequency's
  bool skip_bad = false;     // leave out rows with problems instead of refusing the text
};

enum class TextKind { Csv, LocationList, Json };

struct ImportResult {
  TextKind kind = TextKind::Csv;
  ProgramData set;
  std::vector<Problem> problems;  // every value refused
  std::vector<Problem> notes;     // what was dropped on purpose
  // A problem with the text as a whole (not text, not CSV or JSON, no header,
  // a column missing): nothing of it can be taken, skip_bad or not.
  bool unreadable = false;
  int left_out = 0;  // rows or channels left out under skip_bad
  int taken = 0;     // rows or channels taken
  // The set may be written: no problems, or skip_bad and a readable text.
  bool writable = false;
};

// A CSV text: this program's columns, or a channel list of the common open
// programming tool, told apart by the header.
ImportResult ImportCsv(std::string_view text, const ImportOptions& options);
// A JSON text as ExportJson writes it. The radio-wide keys it leaves out
// come from the base, else from a new set of the band (the Model key's,
// else as a CSV's).
ImportResult ImportJson(std::string_view text, const ImportOptions& options);

// A difference between two sets: a channel's column, or a radio-wide
// option in words, with its value on each side as the radio holds it ("" for
// an empty field).
struct Difference {
  int channel = 0;    // 1 to 99; 0 for a radio-wide option
  std::string field;  // a channel's column ("TxTone"), or the option ("home channel")
  std::string a, b;
  bool operator==(const Difference&) const = default;
};
// "channel 12: TxTone 67.0 → D023N", "home channel: 01 → 05".
std::string DifferenceLine(const Difference& d);

// Differences between two sets as the radio holds them, the options first,
// then by channel. With options false only the channels are compared.
std::vector<Difference> DiffSets(const ProgramData& a, const ProgramData& b, bool options);

}  // namespace kb::exchange
