// The scan settings dialog of the sYstem menu: scan function, attack and
// resume times, priority scan and its sample period, as radio buttons.
#pragma once

namespace kb {

// Works on copies of the five values; a good Enter stores them, Esc none.
void SetScan();

}  // namespace kb
