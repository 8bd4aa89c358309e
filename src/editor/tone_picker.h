// The tone picker for one side of the current channel.
#pragma once

#include <string>

namespace kb {

// rxtflg 1: receive side, 0: transmit side. Returns the chosen 11-character
// tone text, or "0" when the user cancelled.
std::string ChoiceTone(int rxtflg);

// The sign column of the DCS list: "+" for flag 0, "-" for flag 1.
void RxMarking(int flag);
void TxMarking(int flag);

}  // namespace kb
