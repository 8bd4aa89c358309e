// The editing screen: the frame with the file name, the column headings and
// the grid's first page, over a new set or one just decoded.
#pragma once

#include <string_view>

namespace kb {

// NewFile's oldmax, besides a count of decoded records (> 0), which asks for
// the post-read check instead of a new set.
constexpr int kNewSetOfBand = -1;  // a new set of the current band
constexpr int kNewSetAskBand = 0;  // the band window, then a new set of its band

// A new set, named UNTITLED.RPD in dir (the current directory's DOS text),
// or the post-read check of a decoded set; then the editing screen. Esc in
// the band window leaves everything as it was.
void NewFile(int oldmax, std::string_view dir);

// Shows fname on the top line of the editor's frame.
void DisplayFileName(std::string_view fname);

}  // namespace kb
