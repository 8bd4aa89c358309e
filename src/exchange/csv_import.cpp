/*
 * Reads a CSV channel list into a programming set. ImportCsv checks size, encoding, CSV syntax and
 * header in that order, and a failure there ends the import as unreadable; problems in rows are
 * gathered instead, so that one run reports them together. The header decides between the location
 * list importer and ImportOwnCsv, which picks the band first, then checks row after row and stores
 * a channel only when its whole row is good. The helpers at the end find columns and judge rows by
 * the header.
 */
#include <algorithm>

#include "exchange/channel_row.h"
#include "exchange/csv_parts.h"
#include "exchange/fields.h"
#include "exchange/set_files.h"
#include "platform/visible_text.h"

namespace kb::exchange {
namespace {

// Lists as large as a channel plan gets, many times over; anything larger is
// not one.
constexpr std::size_t kMaxText = 4 << 20;

// Both kinds of problem go into the same list; the flag is what keeps skip_bad from making the
// result writable.
void Unreadable(ImportResult& result, int line, std::string column, std::string text) {
  result.problems.push_back({line, std::move(column), std::move(text)});
  result.unreadable = true;
}

// A column of the header that is none of the channel columns: its values
// are not read, which the user should know (a misspelt name, say).
void NoteUnknownColumns(const CsvRecord& header, ImportResult& result) {
  for (const std::string& name : header.fields) {
    if (Trimmed(name).empty()) continue;
    auto known = std::find_if(std::begin(kChannelColumns), std::end(kChannelColumns),
                              [&](std::string_view column) { return SameWord(name, column); });
    if (known == std::end(kChannelColumns))
      result.notes.push_back({header.line, "header",
                              "column " + platform::VisibleValue(Trimmed(name)) +
                                  " is not one of the channel columns; its values are ignored"});
  }
}

// Columns of either list that hold a decimal number.
constexpr std::string_view kNumberColumns[] = {"RxFreq",    "TxFreq",    "RxTone", "TxTone",
                                               "Spacing",   "Frequency", "Offset", "rToneFreq",
                                               "cToneFreq"};

// A spreadsheet that saves CSV with semicolons writes its locale's decimal
// comma: in a number column one comma is the point ("152,3250"). A comma
// file keeps its commas as separators only.
void TakeDecimalCommas(CsvTable& table, std::size_t header) {
  // The field indexes of the number columns, found once from the header and then used for the rows
  // below it.
  std::vector<std::size_t> numbers;
  const std::vector<std::string>& names = table.records[header].fields;
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::string_view column : kNumberColumns) {
      if (SameWord(names[i], column)) numbers.push_back(i);
    }
  }
  for (std::size_t r = header + 1; r < table.records.size(); ++r) {
    std::vector<std::string>& fields = table.records[r].fields;
    for (std::size_t i : numbers) {
      // Exactly one comma is replaced: "152,3250" becomes "152.3250", while "1,152,3250" stays as
      // it is and is left for the field's own check. A row shorter than the header simply lacks
      // the field.
      if (i >= fields.size() || std::count(fields[i].begin(), fields[i].end(), ',') != 1) continue;
      fields[i][fields[i].find(',')] = '.';
    }
  }
}

void ImportOwnCsv(const CsvTable& table, std::size_t header, const ImportOptions& options, ImportResult& result) {
  Columns columns = HeaderColumns(table.records[header],
                                  kChannelColumns, result);
  // Stops before any row is read, so past this point each channel column is known to have an
  // index.
  if (result.unreadable) return;
  NoteUnknownColumns(table.records[header], result);
  // Indexes in the order of kChannelColumns: at[0] is Channel, at[1] RxFreq, at[2] TxFreq. A
  // change to that order must be carried over to the numbers used here.
  std::vector<std::optional<std::size_t>> at;
  for (std::string_view name : kChannelColumns) at.push_back(columns.Find(name));

  // The frequencies of all rows are gathered before any row is checked, because the band has to be
  // settled first: each row is checked against the set's MODEL.
  std::vector<std::string> freqs;
  for (std::size_t r = header + 1; r < table.records.size(); ++r) {
    freqs.push_back(FieldOf(table.records[r], at[1]));
    freqs.push_back(FieldOf(table.records[r], at[2]));
  }
  char band = ImportBand(options, freqs);
  result.set = options.base ? *options.base : NewSet(band);
  // Set again after the copy, as a base may carry another MODEL than the band chosen.
  result.set.MODEL = band;

  ProgramData& set = result.set;
  // Both are indexed by channel number less one, which ParseChannelField keeps within 0 to 98.
  std::vector<bool> listed(kMaxChannels, false);
  std::vector<int> listed_on(kMaxChannels, 0);
  int rows = 0;
  for (std::size_t r = header + 1; r < table.records.size(); ++r) {
    const CsvRecord& row = table.records[r];
    if (BlankRow(row)) continue;
    ++rows;
    bool row_ok = true;
    // Reporting does not leave the row, so several wrong values in one row are each listed.
    auto report = [&](std::string_view column, std::string text) {
      result.problems.push_back({row.line, std::string(column), std::move(text)});
      row_ok = false;
    };
    // Blank rows are not counted, so the 100th row with content is the first to be reported.
    if (rows > kMaxChannels) report("row", "more than 99 channels; the radio holds 99");
    if (std::string wrong = FieldCountProblem(row, columns); !wrong.empty()) {
      report("row", wrong);
      // With the wrong number of fields the values cannot be matched to columns, so checking them
      // would only add misleading problems.
      ++result.left_out;
      continue;
    }
    auto channel = ParseChannelField(FieldOf(row, at[0]));
    // For a bad channel number, 0 is just a placeholder: base_ch is then an empty channel, and the
    // row is dropped before anything is stored at k.
    std::size_t k = channel.ok() ? static_cast<std::size_t>(channel.value - 1) : 0;
    if (!channel.ok()) {
      report("Channel", channel.problem);
    } else if (listed[k]) {
      report("Channel", "channel " + std::to_string(channel.value) + " is listed already, on line " +
                            std::to_string(listed_on[k]));
    }
    data_buffer base_ch = channel.ok() ? set.ChBuf[k] : EmptyChannel(0);
    data_buffer ch;
    auto field = [&](int i) { return FieldOf(row, at[static_cast<std::size_t>(i)]); };
    if (!ChannelFromFields(field, set.MODEL, base_ch, ch, report)) row_ok = false;
    // Tested after the fields are read, so a row with a bad channel number still has its other
    // values checked.
    if (!row_ok) {
      ++result.left_out;
      continue;
    }
    set.ChBuf[k] = ch;
    ++result.taken;
    listed[k] = true;
    listed_on[k] = row.line;
  }
  // Has to follow the loop, as listed is complete only after the last row.
  EmptyUnlisted(set, listed);
}

}  // namespace

ImportResult ImportCsv(std::string_view text, const ImportOptions& options) {
  ImportResult result;
  text = WithoutBom(text);
  if (text.size() > kMaxText) {
    Unreadable(result, 1, "file", "larger than any channel list (" + std::to_string(kMaxText >> 20) + " MiB)");
    return result;
  }
  // Comes before parsing, so a binary file is reported as such and not as a CSV error somewhere
  // inside it.
  if (TextFault fault = FirstTextFault(text); fault.line != 0) {
    Unreadable(result, fault.line, "file", fault.what);
    return result;
  }
  const char separator = SeparatorOf(text);
  CsvTable table = ParseCsv(text, separator);
  if (!table.error.empty()) {
    Unreadable(result, table.error_line, "CSV", table.error);
    return result;
  }
  // Records of blank fields before the header are passed over, so the header need not be the first
  // record.
  auto header = std::find_if(table.records.begin(), table.records.end(),
                             [](const CsvRecord& r) { return !BlankRow(r); });
  if (header == table.records.end()) {
    Unreadable(result, 1, "header", "the file is empty");
    return result;
  }
  auto index = static_cast<std::size_t>(header - table.records.begin());
  // Done before either importer reads a field, so both see decimal points. The fields are changed
  // in place, and header stays valid.
  if (separator == ';') TakeDecimalCommas(table, index);
  if (IsLocationListHeader(*header)) {
    result.kind = TextKind::LocationList;
    ImportLocationList(table, index, options, result);
  } else {
    ImportOwnCsv(table, index, options, result);
  }
  // The early returns above leave writable at its default, false.
  result.writable = !result.unreadable && (result.problems.empty() || options.skip_bad);
  return result;
}

std::optional<std::size_t> Columns::Find(std::string_view name) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SameWord(names[i], name)) return i;
  }
  return std::nullopt;
}

Columns HeaderColumns(const CsvRecord& header, std::span<const std::string_view> required,
                      ImportResult& result) {
  Columns columns{header.fields};
  for (std::size_t i = 0; i < columns.names.size(); ++i) {
    if (Trimmed(columns.names[i]).empty()) continue;
    // Each name is compared with the ones before it, so a repeat is reported at its later place,
    // and once even if the name occurs three times. Blank names are passed over, as they name no
    // column.
    for (std::size_t j = 0; j < i; ++j) {
      if (SameWord(columns.names[j], Trimmed(columns.names[i]))) {
        Unreadable(result, header.line, "header", "column " + platform::VisibleValue(Trimmed(columns.names[i])) + " appears twice");
        break;
      }
    }
  }
  for (std::string_view name : required) {
    if (!columns.Find(name)) Unreadable(result, header.line, "header", "no column " + std::string(name));
  }
  return columns;
}

std::string FieldOf(const CsvRecord& row, std::optional<std::size_t> index) {
  // A column the header lacks reads as "" too, like a field beyond the end of a short row.
  if (!index || *index >= row.fields.size()) return "";
  return row.fields[*index];
}

bool BlankRow(const CsvRecord& row) {
  return std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& f) { return Trimmed(f).empty(); });
}

std::string FieldCountProblem(const CsvRecord& row, const Columns& columns) {
  auto named = [](const std::vector<std::string>& fields) {
    std::size_t n = fields.size();
    while (n > 0 && Trimmed(fields[n - 1]).empty()) --n;
    return n;
  };
  std::size_t header = columns.names.size();
  // With 11 named columns, a row of 13 fields whose last two are blank passes (13 >= 11 and 11 <=
  // 11), and a row of 10 is refused. If the header itself has two blank names at its end, a row of
  // 11 still passes.
  if (row.fields.size() >= named(columns.names) && named(row.fields) <= header) return "";
  return std::to_string(row.fields.size()) + " fields, the header has " + std::to_string(header);
}

}  // namespace kb::exchange
