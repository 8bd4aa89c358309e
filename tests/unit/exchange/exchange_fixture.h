// Sets for the exchange tests, built with the editor's own rules for a
// confirmed frequency and a chosen tone.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "exchange/channel_row.h"
#include "exchange/exchange.h"
#include "exchange/set_files.h"
#include "model/freq_rules.h"
#include "model/tones.h"
#include "support/fixture.h"

namespace kb::exchange::test {

// Types a frequency into a side of record k as the grid stores it on Enter.
inline void Enter(ProgramData& set, int k, bool rx, const std::string& text) {
  ASSERT_NE(ChkFreq(text, set.MODEL), 0) << text;
  ASSERT_TRUE(OnChannelRaster(text)) << text;
  StoreConfirmedFreq(set.ChBuf[static_cast<std::size_t>(k)], rx, text, ChkFreq(text, set.MODEL));
}

inline void Pick(ProgramData& set, int k, bool rx, const ToneChoice& tone) {
  SetTone(set.ChBuf[static_cast<std::size_t>(k)], rx, tone);
}

// Every tone the picker can store: none, 50 CTCSS, 83 DCS normal and 83
// inverted, external.
inline std::vector<ToneChoice> EveryTone() {
  std::vector<ToneChoice> tones{ChooseTone(kToneNone, 0, false), ChooseTone(kToneExternal, 0, false)};
  for (int pos = 0; pos < kCtcssCount; ++pos) tones.push_back(ChooseTone(kToneCtcss, pos, false));
  for (int pos = 0; pos < kDcsCount; ++pos) {
    tones.push_back(ChooseTone(kToneDcs, pos, false));
    tones.push_back(ChooseTone(kToneDcs, pos, true));
  }
  return tones;
}

class ExchangeTest : public kb::test::ProgramTest {};

}  // namespace kb::exchange::test
