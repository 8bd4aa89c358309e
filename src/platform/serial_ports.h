// The serial ports a programming cable can be on, as the kernel lists them
// under /sys/class/tty: only ports with a device behind them, so neither
// virtual terminals nor built-in ports without a UART. KB300_PORTS_ROOT
// (for tests) names a directory standing for "/": its sys/class/tty is
// read and its dev/ holds the device nodes.
#pragma once

#include <string>
#include <vector>

namespace kb::platform {

struct SerialPortInfo {
  std::string device;   // the device node: /dev/ttyUSB0
  std::string by_id;    // its stable name under /dev/serial/by-id/, if there is one
  std::string driver;   // ftdi_sio, cp210x, cdc_acm, serial, ...
  std::string usb_id;   // vendor:product ("0403:6001") of a USB adaptor, else empty
  std::string product;  // the USB product text, where the adaptor has one
  bool present = false; // the device node exists
  bool may_open = false;  // this user may read and write it
  std::string group;    // the device's group
  std::string holder;   // another program that has it open or locked: "ModemManager (pid 812)"
};

// Every port with its driver and USB identity, in natural order of the
// device names (ttyS2 before ttyS10).
std::vector<SerialPortInfo> FindSerialPorts();
// The same, with what the device nodes say: the stable name, who may open
// it, who holds it.
std::vector<SerialPortInfo> ListSerialPorts();

}  // namespace kb::platform
