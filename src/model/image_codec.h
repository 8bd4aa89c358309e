// The two converters between the programming set and the radio image.
#pragma once

namespace kb {

void ConParaEep();  // set -> eepdata
void ConEepPara();  // eepdata -> set

}  // namespace kb
