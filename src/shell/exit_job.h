#pragma once

namespace kb {

// The leave dialog: returns when the user stays, ends the program otherwise.
// Runs as a command (RunCommand).
void ExitJob();

}  // namespace kb
