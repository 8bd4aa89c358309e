// Fuzzes the CSV and JSON importers. Any text must be refused or give a set
// whose channels pass the grid's checks, and a set taken from a text must
// come back byte for byte through export and import in both formats.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/exchange.h"
#include "exchange/set_files.h"
#include "model/freq_rules.h"
#include "support/fixture.h"

namespace {

using namespace kb;
using namespace kb::exchange;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckSet(const ProgramData& set) {
  for (int k = 0; k < set.MaxChNo; ++k) {
    const data_buffer& ch = set.ChBuf[static_cast<std::size_t>(k)];
    for (const std::string* f : {&ch.RxFStr, &ch.TxFStr}) {
      int r = ChkFreq(*f, set.MODEL);
      Check(r == 1 || (r == 2 && OnChannelRaster(*f)) || !ChannelInUse(ch));
    }
    Check(ch.RxTKind >= 0 && ch.RxTKind <= 3 && ch.TxTKind >= 0 && ch.TxTKind <= 3);
  }
}

void CheckRoundTrip(const ProgramData& set) {
  const std::string bytes = FileBytesOfSet(set);
  Check(bytes.size() == 2557);
  SetRead read = SetFromFileBytes(bytes);
  Check(read.fault.empty());
  ImportOptions over;
  over.base = read.set;
  ImportResult csv = ImportCsv(ExportCsv(read.set), over);
  Check(csv.writable && csv.problems.empty() && FileBytesOfSet(csv.set) == bytes);
  ImportResult json = ImportJson(ExportJson(read.set), {});
  Check(json.writable && json.problems.empty() && FileBytesOfSet(json.set) == bytes);
}

void CheckResult(const ImportResult& r, bool skip_bad) {
  Check(r.writable == (!r.unreadable && (r.problems.empty() || skip_bad)));
  for (const Problem& p : r.problems) Check(p.line >= 1 && !p.column.empty() && !p.text.empty());
  if (!r.writable) return;
  CheckSet(r.set);
  CheckRoundTrip(r.set);
}

}  // namespace

// The first byte chooses the options: skip-bad, a band, a base.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  test::ResetAll();
  std::string_view text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  ImportOptions options;
  options.skip_bad = (bytes[0] & 1) != 0;
  if ((bytes[0] & 2) != 0) options.band = (bytes[0] & 4) != 0 ? kUhf : kVhf;
  if ((bytes[0] & 8) != 0) options.base = NewSet((bytes[0] & 16) != 0 ? kUhf : kVhf);
  CheckResult(ImportCsv(text, options), options.skip_bad);
  CheckResult(ImportJson(text, options), options.skip_bad);
  return 0;
}
