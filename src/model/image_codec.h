// The two converters between the programming set and the radio image.
#pragma once

#include <functional>

#include "model/program_data.h"

namespace kb {

// set -> its eepdata (entries 0x000..0x32F).
void ConParaEep(ProgramData& set = data);

// What decoding asks of the screen it runs under: the band of an image whose
// entry 0x000 names no model ("00"; it sets MODEL), and the decoded model's
// name shown.
struct DecodeScreen {
  std::function<void()> ask_band;
  std::function<void()> show_model;
};
// eepdata -> set: the band asked for first when entry 0x000 is "00", which
// then names the model; the model's name shown after.
void ConEepPara(const DecodeScreen& screen);
// The decoding alone, of a set's eepdata into the set, for a caller with no
// screen: the band comes from the flags whatever entry 0x000 holds.
void DecodeImage(ProgramData& set = data);

}  // namespace kb
