// Times a save (with and without the flush to disk) and a read of a full
// programming file, on a temporary C: drive.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "model/new_set.h"
#include "files/drives.h"
#include "files/rpd_file.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "platform/host_fs.h"
#include "support/fixture.h"
#include "ui/screen.h"

namespace {

// Mean time of one call in microseconds. The clock is read once on either side of the whole loop,
// so its own cost is spread over the runs: 2000 calls in 500 000 us give 250. runs must not be 0,
// as it is the divisor.
double MicrosPer(int runs, const std::function<void()>& op) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) op();
  std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  return took.count() / runs;
}

// Fills the global set that the save converts. Receive frequencies repeat every 25 channels: k =
// 27 gives 152.0125.
void FullSet() {
  kb::MakeDefaultSet(kb::GetCurDirText());
  for (int k = 0; k < kb::data.MaxChNo; ++k) {
    auto& ch = kb::data.ChBuf[static_cast<std::size_t>(k)];
    ch.RxFStr = std::to_string(150 + k % 25) + ".0125";
    ch.TxFStr = std::to_string(150 + k % 25) + ".5000";
    ch.RxInhibit = ch.TxInhibit = ch.RefFreq = 1;
  }
}

}  // namespace

int main() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kbbench-XXXXXX").string();
  // mkdtemp replaces the X's inside tmpl itself, so from here on tmpl names the real directory.
  if (mkdtemp(tmpl.data()) == nullptr) return 1;
  kb::test::ResetAll();
  kb::SetColor();
  kb::MapDrive('C', tmpl);
  FullSet();
  const std::string host = tmpl + "/UNTITLED.RPD";
  constexpr int kRuns = 2000;

  // Each run converts and formats afresh, so the figure covers the whole save and not just the
  // write. The file it leaves is the one the reads below need.
  double save = MicrosPer(kRuns, [&] {
    kb::ConParaEep();
    if (kb::platform::WriteFileAtomic(host, kb::FormatProgramFile(), false) != 0) std::abort();
  });
  // A tenth of the runs; the result is still per call, so it compares directly with the unflushed
  // figure.
  double save_flushed = MicrosPer(200, [&] {
    kb::ConParaEep();
    if (kb::platform::WriteFileAtomic(host, kb::FormatProgramFile(), true) != 0) std::abort();
  });
  // The reader is built inside the run so that no state carries over from the previous read.
  double parse = MicrosPer(kRuns, [&] {
    kb::ProgramFileReader reader;
    if (!kb::platform::ReadFileBlocks(host, [&](std::string_view b) { return kb::FeedProgramFile(reader, b); }) ||
        kb::CheckProgramFile(reader) != kb::FileCheck::Ok)
      std::abort();
  });
  double read = MicrosPer(kRuns, [&] {
    if (!kb::ReadProgramFile("UNTITLED.RPD")) std::abort();
  });

  std::printf("save, without the flush (convert, format, write, rename): %8.1f us\n", save);
  std::printf("save, flushed to disk as Alt+S does:                      %8.1f us\n", save_flushed);
  std::printf("read of a full file, file step only (read, check):       %8.1f us\n", parse);
  std::printf("read of a full file, whole step (decode, check, redraw):  %8.1f us\n", read);
  std::filesystem::remove_all(tmpl);
  return 0;
}
