// Tone lists, DCS inversion pairing and tone texts.
#pragma once

#include <string>

namespace kb {

// Sets the side's tone number and rebuilds its tone text from its kind.
// txtflg 0: receive side, else transmit side.
void GetTonStr(unsigned char txtflg, int curch, int toneno);

}  // namespace kb
