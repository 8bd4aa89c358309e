// The serial ports a programming cable can be on, as the kernel lists them
// under /sys/class/tty: only ports with a device behind them, so neither
// virtual terminals nor built-in ports without a UART. KB300_PORTS_ROOT
// (for tests) names a directory standing for "/": its sys/class/tty is
// read, its dev/ holds the device nodes and its run/lock the lock files.
// /proc is always the machine's own.
//
// Nothing here opens a device: opening a serial port raises its modem
// lines, which a radio's adaptor may take as the start of a transfer.
#pragma once

#include <string>
#include <vector>

namespace kb::platform {

// Another program that has a port.
struct PortHolder {
  enum class How {
    kOpen,      // it has the device open
    kLocked,    // it holds a flock() on the device node (another copy of this program)
    kLockFile,  // its pid is in the port's lock file (a terminal program: minicom, picocom)
  };
  How how = How::kOpen;
  int pid = 0;            // 0: not known (a lock file whose contents are not a pid)
  std::string name;       // its command name from /proc ("minicom"); "" where /proc does not say
  std::string lock_file;  // with kLockFile: the file, "/run/lock/LCK..ttyUSB0"
};

// "minicom (pid 4242)", "a program (pid 4242)", "the lock file /run/lock/LCK..ttyUSB0".
std::string HolderText(const PortHolder& holder);

// A program that takes serial ports of its own accord, running on this machine.
struct PortDaemon {
  std::string name;  // "ModemManager" or "brltty"
  int pid = 0;
};

struct SerialPortInfo {
  std::string device;   // the device node: /dev/ttyUSB0
  std::string by_id;    // its name under /dev/serial/by-id/, if there is one
  std::string by_path;  // its name under /dev/serial/by-path/ (the USB socket it is in), if any
  std::string driver;   // ftdi_sio, cp210x, cdc_acm, serial, ...
  std::string usb_id;   // vendor:product ("0403:6001") of a USB adaptor, else empty
  std::string product;  // the USB product text, where the adaptor has one
  bool present = false;   // the device node exists
  bool may_open = false;  // this user may read and write it
  std::string group;      // the device's group
  std::vector<PortHolder> holders;  // other programs that have it, one entry per program
};

// Every port with its driver and USB identity, in natural order of the
// device names (ttyS2 before ttyS10).
std::vector<SerialPortInfo> FindSerialPorts();
// The same, with what the device nodes say: the stable names, who may open
// it, who holds it. Every process is looked at once for the whole list.
std::vector<SerialPortInfo> ListSerialPorts();

// The other programs that have path open or locked, or name it in its lock
// file; this process is never among them.
std::vector<PortHolder> HoldersOf(const std::string& path);

// What a device node is, from its type and number alone.
enum class DeviceKind {
  kMissing,         // nothing by that name, or a link to nothing
  kSerialPort,      // a port of the list above
  kPseudoTerminal,  // a pseudo-terminal, /dev/pts/N: the radio simulator's line
  kConsole,         // a console or virtual terminal: /dev/tty1, /dev/console
  kOwnTerminal,     // the terminal this program runs in (its input, output or controlling terminal)
  kRegularFile,
  kDirectory,
  kOtherDevice,  // any other device node: /dev/null, /dev/ptmx, a disk
  kOther,        // a FIFO or a socket
};

// What the link needs to know about a device before it is opened: the
// answers to "is this the programming cable's port, may I open it, and is
// anything in the way". Filled by LookAtDevice.
struct DeviceFacts {
  // What it is.
  std::string path;   // the device as named: "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"
  std::string node;   // the node it names, links followed: "/dev/ttyUSB0"; "" when missing
  DeviceKind kind = DeviceKind::kMissing;
  int error = 0;      // why it could not be looked at (ENOENT with kMissing, EACCES, ELOOP, ...)

  // Its names and hardware, for a serial port of the list (empty otherwise).
  std::string by_id;    // "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"
  std::string by_path;  // "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"
  std::string driver;   // "ftdi_sio"
  std::string usb_id;   // "0403:6001"
  std::string product;  // "FT232R USB UART"

  // Who may open it.
  unsigned mode = 0;          // permission bits: 0660
  std::string owner, group;   // names, or numbers where the system has no name for them
  bool may_open = false;      // this user may read and write it
  // The group whose members may read and write it ("dialout"), the one to
  // join when may_open is false; "" when that is root's group or none.
  std::string group_that_may_open;
  // A device only root may open: root owns it and no group but root's may read
  // and write it. The package's udev rule or a chgrp gives such a port to
  // the dialout group.
  bool root_only = false;

  // Who has it, and who might take it.
  std::vector<PortHolder> holders;  // other programs that have it open, locked, or in a lock file
  std::string lock_file;            // where this program locks it: "/run/lock/LCK..ttyUSB0"
  bool lock_directory_writable = false;  // false: no lock file is made (the directory is
                                         // missing or this user may not write it)
  std::vector<PortDaemon> daemons;  // ModemManager and brltty processes running now
};

// This process runs with the group, as its own or a supplementary one
// (a user added to a group has it only after logging in again).
bool InGroup(const std::string& name);

// Looks at path without opening it.
DeviceFacts LookAtDevice(const std::string& path);

// The serial port of the list that path names (by any name: a link, by-id,
// by-path), with its stable names; an empty device when it is none of them.
SerialPortInfo SerialPortOf(const std::string& path);

}  // namespace kb::platform
