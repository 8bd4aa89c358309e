#pragma once

namespace kb {

// The leave dialog: returns when the user stays, ends the program otherwise.
void ExitJob();

}  // namespace kb
