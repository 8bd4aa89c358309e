// What Linux's device numbers say about a character device.
#pragma once

#include <sys/sysmacros.h>
#include <sys/types.h>

namespace kb::platform {

// A virtual terminal (/dev/tty0 to /dev/tty63) or the system console
// (/dev/console): a screen and keyboard, never a line to a radio. Their
// major number is shared with the built-in serial ports, ttyS0 on at 64.
inline bool IsConsoleNumber(dev_t rdev) {
  unsigned maj = major(rdev), min = minor(rdev);
  return (maj == 4 && min < 64) || (maj == 5 && min == 1);
}

// /dev/tty: the controlling terminal of whoever opens it.
inline bool IsControllingTerminalNumber(dev_t rdev) { return major(rdev) == 5 && minor(rdev) == 0; }

// A pseudo-terminal's device side, /dev/pts/N.
inline bool IsPseudoTerminalNumber(dev_t rdev) {
  unsigned maj = major(rdev);
  return maj >= 136 && maj <= 143;
}

}  // namespace kb::platform
