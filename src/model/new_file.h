// New programming set, band selection, post-read check and the editing screen.
#pragma once

#include <string_view>

namespace kb {

// -1: default set of the current band; 0: band window, then a default set;
// > 0: post-read check of a decoded set. Draws the editing screen.
void NewFile(int oldmax);

// Data steps of NewFile, without drawing.
void MakeDefaultSet();        // options, texts, records 0..MaxChNo-1, CurFName
void ResetInvalidChannels();  // empties each channel whose Rx text is invalid

// Shows fname on the top line of the editor's frame.
void DisplayFileName(std::string_view fname);

}  // namespace kb
