#pragma once

namespace kb {

// The editor main loop; never returns (the program ends in ExitJob).
[[noreturn]] void EditData();
// One pass of the loop for one key code (tests drive the loop with it).
void EditKey(int key);

}  // namespace kb
