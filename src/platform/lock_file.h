// The lock file that terminal programs (minicom, picocom, cu) take for a
// serial port, so that they and this program never share one: LCK..ttyUSB0
// in /run/lock (KB300_PORTS_ROOT's run/lock in tests), holding its owner's
// pid as ten characters and a newline. Where the directory is missing or not
// writable no lock file is taken, and nothing is said: the device's own lock
// and exclusive mode still keep other copies of this program out.
#pragma once

#include <optional>
#include <string>

#include "platform/serial_ports.h"

namespace kb::platform {

// The directory of the lock files: /run/lock, or KB300_PORTS_ROOT's run/lock.
std::string LockDirectory();

// The lock file of device, named after the node it is, links followed:
// "/run/lock/LCK..ttyUSB0" for /dev/serial/by-id/usb-FTDI_... as for /dev/ttyUSB0.
std::string LockFileOf(const std::string& device);

// The process another than this one that a lock file names, when it runs;
// nullopt when there is no such file or its process has ended (a stale
// file). A file that holds no pid is taken as live (its owner may be
// writing it just now): pid 0.
std::optional<PortHolder> LockFileHolder(const std::string& lock_file);

struct LockFileClaim {
  std::string path;  // the lock file made; "" when none was (the directory is missing or not writable)
  int owner = 0;     // the process that made it
  std::optional<PortHolder> held_by;  // the port is another's: nothing was made
  bool held_here = false;             // the port is this process's already: nothing was made
};

// Takes device's lock file: a stale one removed, then made exclusively.
LockFileClaim TakeLockFile(const std::string& device);
// Removes the lock file the claim made, in the process that made it, when it
// still holds that process's pid.
void ReleaseLockFile(const LockFileClaim& claim);

}  // namespace kb::platform
