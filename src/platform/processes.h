// What /proc says about the other programs on this machine: their names,
// the devices they have open or locked, and the daemons that take serial
// ports. Only what this user may see: another user's open files stay hidden
// unless the program runs as root, their locks and names do not.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/serial_ports.h"

namespace kb::platform {

// A process's command name ("minicom"); "" when /proc does not say.
std::string ProcessName(int pid);

// A file by its device and inode, as /proc/locks names it.
struct FileKey {
  dev_t dev = 0;
  ino_t ino = 0;
  auto operator<=>(const FileKey&) const = default;
};

// One look at every process but this one.
struct ProcessScan {
  std::map<dev_t, std::vector<PortHolder>> opened;  // by device number: the processes with it open
  std::vector<PortDaemon> daemons;                  // ModemManager and brltty, in pid order
};
// Only the open files that are one of the devices (by device number) are
// looked at closely.
ProcessScan ScanProcesses(const std::set<dev_t>& devices);

// The processes but this one that hold a lock (flock or fcntl) on a file.
std::multimap<FileKey, PortHolder> LockHolders();

}  // namespace kb::platform
