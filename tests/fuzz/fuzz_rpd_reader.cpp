// Fuzzes the programming-file reader and what runs on its result: the image
// decoder and the post-read check. Any input must either be refused or give
// a set whose channels are empty or valid, and the image must survive being
// written and read again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/new_set.h"
#include "files/drives.h"
#include "editor/band_window.h"
#include "files/rpd_file.h"
#include "model/freq_rules.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "support/fixture.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Feeds the bytes in two blocks, split where the first byte says, so that
// block boundaries fall anywhere.
kb::ProgramFileReader Read(std::string_view bytes, std::size_t split) {
  kb::ProgramFileReader reader;
  reader.wanted = kb::FileEntryCount();
  split = std::min(split, bytes.size());
  if (kb::FeedProgramFile(reader, bytes.substr(0, split))) kb::FeedProgramFile(reader, bytes.substr(split));
  return reader;
}

void CheckSet() {
  Check(kb::data.MODEL == 1 || kb::data.MODEL == 2);
  Check(kb::data.MaxChNo == 99);
  for (int k = 0; k < kb::data.MaxChNo; ++k) {
    const auto& ch = kb::data.ChBuf[static_cast<std::size_t>(k)];
    Check(kb::ChkFreq(ch.RxFStr) != 0);
    Check(ch.RxTKind >= 0 && ch.RxTKind <= 3 && ch.TxTKind >= 0 && ch.TxTKind <= 3);
    Check(ch.RxTStr.size() == 11 && ch.TxTStr.size() == 11);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  kb::test::ResetAll();
  std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  kb::ProgramFileReader reader = Read(input, bytes[0] * 16u);
  if (kb::CheckProgramFile(reader) != kb::FileCheck::Ok) return 0;
  Check(reader.count == kb::FileEntryCount());

  std::copy_n(reader.entries.begin(), reader.count, kb::data.eepdata.begin());
  const std::string written = kb::FormatProgramFile();
  Check(written.size() == 2557);
  kb::ProgramFileReader again = Read(written, bytes[0] * 16u);
  Check(kb::CheckProgramFile(again) == kb::FileCheck::Ok);
  Check(std::equal(again.entries.begin(), again.entries.begin() + again.count,
                   kb::data.eepdata.begin()));

  // An image without a model asks for the band first: Enter takes the one shown.
  kb::test::ResetAll().console->push(kb::key::Enter);
  std::copy_n(reader.entries.begin(), reader.count, kb::data.eepdata.begin());
  kb::ConEepPara(kb::BandQuestion(kb::GetCurDirText()));
  kb::ResetInvalidChannels();
  CheckSet();
  return 0;
}
