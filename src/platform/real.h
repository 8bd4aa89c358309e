// The real platform: the terminal through ncursesw, the system clock, the
// speaker chosen by --sound, and an exit that restores the terminal.
#pragma once

namespace kb::platform {

// Installs the real services. Prints a clear message and exits when the
// terminal cannot be used.
void InstallReal();

// The real services without a screen, for the command line: the system
// clock, no keys, silence, and ending signals left to the caller
// (PendingTermination).
void InstallCommandLine();

}  // namespace kb::platform
