/*
 * Writes a set as CSV, a header row and then a row for each channel in use, and formats an import
 * problem as one line.
 */
#include <vector>

#include "exchange/channel_row.h"
#include "exchange/csv.h"
#include "exchange/exchange.h"
#include "exchange/set_files.h"
#include "platform/visible_text.h"

namespace kb::exchange {

std::string ExportCsv(const ProgramData& set) {
  std::string out = CsvLine({std::begin(kChannelColumns), std::end(kChannelColumns)});
  // k counts from 0 and is held below both the set's own channel count and the last slot, which is
  // not exported.
  for (int k = 0; k < set.MaxChNo && k < kChannelSlots - 1; ++k) {
    const data_buffer& ch = set.ChBuf[static_cast<std::size_t>(k)];
    if (!ChannelInUse(ch)) continue;
    auto fields = ChannelFields(ch, k);
    out += CsvLine({fields.begin(), fields.end()});
  }
  return out;
}

std::string ProblemLine(std::string_view file, const Problem& p) {
  return std::string(file) + ":" + std::to_string(p.line) + ": " + platform::VisibleValue(p.column) + ": " + p.text;
}

}  // namespace kb::exchange
