// What the two CSV importers share: the header's columns and the rows.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/csv.h"
#include "exchange/exchange.h"

namespace kb::exchange {

// The columns of a header, found by name without regard to case or blanks.
struct Columns {
  std::vector<std::string> names;  // as the header has them
  // The field index of a column; nullopt when the header lacks it.
  std::optional<std::size_t> Find(std::string_view name) const;
};
// The header's columns; a column named twice or one of `required` missing
// is a problem of the header.
Columns HeaderColumns(const CsvRecord& header, std::span<const std::string_view> required,
                      ImportResult& result);

// The text of a row's field in a column; "" when the row is shorter.
std::string FieldOf(const CsvRecord& row, std::optional<std::size_t> index);

// A row whose fields are all blank (a spreadsheet's trailing rows).
bool BlankRow(const CsvRecord& row);

// "" or, for a row with other than the header's number of fields, what is
// wrong: "12 fields, the header has 11". Blank fields beyond the header's
// last named column are no matter on either side, as spreadsheets add or
// drop them.
std::string FieldCountProblem(const CsvRecord& row, const Columns& columns);

constexpr int kMaxChannels = 99;

// Channel list of the common open programming tool, recognised by its
// header's first column "Location".
bool IsLocationListHeader(const CsvRecord& header);
void ImportLocationList(const CsvTable& table, std::size_t header, const ImportOptions& options,
                        ImportResult& result);

}  // namespace kb::exchange
