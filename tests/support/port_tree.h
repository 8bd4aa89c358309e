// A stand-in for /sys and /dev with serial ports in it, as KB300_PORTS_ROOT
// names one: each port a tty under sys/class/tty with its device, driver
// and (for a USB adaptor) its USB device, and a device node under dev/.
#pragma once

#include <filesystem>
#include <string>

#include "support/drive_tree.h"

namespace kb::test {

class PortTree {
 public:
  // A USB adaptor's port: vendor_product "0403:6001". node: what dev/NAME
  // links to (a pseudo-terminal, say); empty for a plain file. by_id and
  // by_path: its names under dev/serial/by-id/ and by-path/, if any.
  void UsbPort(const std::string& name, const std::string& driver,
               const std::string& vendor_product, const std::string& product,
               const std::string& node = "", const std::string& by_id = "",
               const std::string& by_path = "") const;
  // A built-in port of the 8250 driver, behind the serial core's port
  // devices; without_uart: the driver found no UART at its address.
  void BuiltInPort(const std::string& name, bool without_uart = false) const;
  // A tty with no device behind it (a virtual terminal).
  void VirtualTerminal(const std::string& name) const;

  // The lock file directory, run/lock, made writable.
  std::string LockDirectory() const { return tree_.Dir("run/lock").string(); }
  // A file of the tree, made with its directories.
  std::string File(const std::string& rel, const std::string& bytes = "") const {
    return tree_.File(rel, bytes).string();
  }

  std::string root() const { return tree_.root().string(); }

 private:
  void Link(const std::string& rel, const std::string& target) const;
  void Node(const std::string& name, const std::string& target) const;
  TempTree tree_;
};

}  // namespace kb::test
