// The real platform: the terminal through ncursesw, the system clock, the
// speaker chosen by --sound, and an exit that restores the terminal.
#pragma once

namespace kb::platform {

// Installs the real services. Prints a clear message and exits when the
// terminal cannot be used.
void InstallReal();

}  // namespace kb::platform
