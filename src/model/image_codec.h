// The two converters between the programming set and the radio image.
#pragma once

namespace kb {

void ConParaEep();  // set -> eepdata (entries 0x000..0x32F)
// eepdata -> set: asks for the band first when entry 0x000 is "00", and
// shows the model name on the menu bar.
void ConEepPara();
// The decoding alone, for a caller with no screen: the band comes from the
// flags whatever entry 0x000 holds.
void DecodeImage();

}  // namespace kb
