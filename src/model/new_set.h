// A new programming set, and the check of a set just decoded.
#pragma once

#include <string_view>

#include "model/program_data.h"

namespace kb {

// The start-up values of the options, texts and records 0..MaxChNo-1 of
// the current band; the set is named UNTITLED.RPD in dir (a directory's DOS
// text, "C:\" or "C:\RADIO").
void MakeDefaultSet(std::string_view dir, ProgramData& set = data);
// Empties each channel whose receive text is invalid (the post-read check).
void ResetInvalidChannels(ProgramData& set = data);

}  // namespace kb
