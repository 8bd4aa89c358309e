/*
 * Prepares the editor's global set for link tests and takes comparable copies of it. StartEditor
 * makes a new set, ProgramSomeChannels then overwrites parts of it, and SnapshotSet flattens the
 * result so that two states can be compared.
 */
#include "files/drives.h"
#include "editor/edit_screen.h"
#include "support/link_fixture.h"

#include "model/program_data.h"
#include "model/tones.h"
#include "shell/menu_bar.h"
#include "ui/screen.h"

namespace kb::test {

void LinkTest::StartEditor() {
  SetColor();
  ShowMainMenu();
  NewFile(kNewSetOfBand, GetCurDirText());
}

// Fills the first two channels and the last of 99, leaving the rest without frequencies of its
// own; the second has a receive frequency only.
void LinkTest::ProgramSomeChannels() {
  auto set = [](int k, const char* rx, const char* tx) {
    data.ChBuf[static_cast<std::size_t>(k)].RxFStr = rx;
    data.ChBuf[static_cast<std::size_t>(k)].TxFStr = tx;
  };
  // Empty channels come back from a radio with 12.5 kHz spacing.
  for (auto& ch : data.ChBuf) ch.RefFreq = 1;
  set(0, "148.0125", "150.1375");
  set(1, "155.5000", "___.____");
  set(98, "174.9875", "174.9875");
  data_buffer& ch = data.ChBuf[0];
  ch.RxTKind = 1;
  GetTonStr(0, 0, 9);
  ch.TxTKind = 2;
  GetTonStr(1, 0, 1);
  ch.RefFreq = 1;
  ch.TxInhibit = 1;
  data.ChBuf[98].BCL = 1;
  data.ChBuf[98].PenaltyTimer = 1;
  data.SerNo = "123456";
  data.PriChStr = "05";
  data.HomeChStr = "12";
  data.TOTTime = 12;
}

// Values are appended in channel order, four tone fields and seven flags each, so channel index 2
// starts at tones[8] and flags[14]. channels must not exceed the size of ChBuf.
SetSnapshot SnapshotSet(int channels) {
  SetSnapshot s;
  for (int k = 0; k < channels; ++k) {
    const data_buffer& ch = data.ChBuf[static_cast<std::size_t>(k)];
    s.rx.push_back(ch.RxFStr);
    s.tx.push_back(ch.TxFStr);
    s.tones.insert(s.tones.end(), {ch.RxTKind, ch.RxTNo, ch.TxTKind, ch.TxTNo});
    s.flags.insert(s.flags.end(), {ch.TxInhibit, ch.RxInhibit, ch.ScanFDs, ch.PenaltyTimer,
                                   ch.BCL, ch.BCLO, ch.RefFreq});
  }
  s.serial = data.SerNo;
  s.pri = data.PriChStr;
  s.home = data.HomeChStr;
  s.model = data.MODEL;
  return s;
}

}  // namespace kb::test
