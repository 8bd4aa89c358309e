/*
 * Fills a set with start-up values, or empties decoded channels that fail the band check. MODEL
 * and MaxChNo are inputs here and must be set first. With MaxChNo at 99, the spare record 99 is
 * left alone.
 */
#include <algorithm>
#include <string>

#include "model/freq_rules.h"
#include "model/new_set.h"
#include "model/program_data.h"

namespace kb {

void MakeDefaultSet(std::string_view dir, ProgramData& set) {
  set.PSavEd = 1;
  set.BeepEd = 0;
  set.PSavTim = 0;
  set.TOTTime = 0;
  set.PriSTime = 0;
  set.ScanEd = 0;
  set.ScanWTime = 0;
  set.ScanDTime = 3;
  set.PScanEd = 0;

  set.PriChStr = "01";
  set.HomeChStr = "01";
  set.LastChStr = "00";
  set.SerNo = "000000";

  int count = std::min(set.MaxChNo, kChannelSlots);
  for (int k = 0; k < count; ++k) set.ChBuf[k] = EmptyChannel(0);

  // A drive root ("C:\") already ends in the separator.
  set.CurFName = std::string(dir) + (dir.size() > 3 ? "\\" : "") + "UNTITLED.RPD";
}

void ResetInvalidChannels(ProgramData& set) {
  int count = std::min(set.MaxChNo, kChannelSlots);
  for (int k = 0; k < count; ++k) {
    // An empty receive text gives 1 and is kept; a 0 also discards the transmit side and tones.
    if (ChkFreq(set.ChBuf[k].RxFStr, set.MODEL) == 0) set.ChBuf[k] = EmptyChannel(1);
  }
}

}  // namespace kb
