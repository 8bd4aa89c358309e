#include <algorithm>
#include <string>

#include "model/freq_rules.h"
#include "model/new_set.h"
#include "model/program_data.h"

namespace kb {

void MakeDefaultSet(std::string_view dir) {
  data.PSavEd = 1;
  data.BeepEd = 0;
  data.PSavTim = 0;
  data.TOTTime = 0;
  data.PriSTime = 0;
  data.ScanEd = 0;
  data.ScanWTime = 0;
  data.ScanDTime = 3;
  data.PScanEd = 0;

  data.PriChStr = "01";
  data.HomeChStr = "01";
  data.LastChStr = "00";
  data.SerNo = "000000";

  int count = std::min(data.MaxChNo, kChannelSlots);
  for (int k = 0; k < count; ++k) data.ChBuf[k] = EmptyChannel(0);

  // A drive root ("C:\") already ends in the separator.
  data.CurFName = std::string(dir) + (dir.size() > 3 ? "\\" : "") + "UNTITLED.RPD";
}

void ResetInvalidChannels() {
  int count = std::min(data.MaxChNo, kChannelSlots);
  for (int k = 0; k < count; ++k) {
    if (ChkFreq(data.ChBuf[k].RxFStr) == 0) data.ChBuf[k] = EmptyChannel(1);
  }
}

}  // namespace kb
