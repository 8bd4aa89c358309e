// What the user is told about a port that cannot be used: a line for the
// command line and the message window's text, which fits inside the window
// (the device shortened from the left where it must be).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/serial.h"
#include "platform/serial_ports.h"

namespace kb {

struct PortMessage {
  std::string line;    // "/dev/ttyUSB0: in use by another program"
  std::string window;  // " /dev/ttyUSB0: in use by another program "
};

// The device that stands for the one USB serial port there is.
inline constexpr std::string_view kAutoDevice = "auto";

// Why device could not be opened, with what to do about it: the group to
// join after a refusal, the ports there are when it does not exist, the
// program in the way (the window names it alone, to keep the device shown).
PortMessage OpenFailureMessage(const std::string& device, const platform::OpenError& error);
PortMessage DisconnectedMessage(const std::string& device);
// What went wrong as the port closed (SerialPort::close_failure).
PortMessage CloseFailureMessage(const std::string& device, const std::string& why);

// What to do about a device this user may not open, from its facts: join
// the group that may, or give a port that is root's alone to the dialout
// group. Empty when the user may open it.
PortMessage PermissionMessage(const platform::DeviceFacts& facts);

// What a daemon that takes serial ports does, and what to do about it:
// "ModemManager (pid 812) probes new serial ports ...".
std::string DaemonAdvice(const platform::PortDaemon& daemon);

// The USB adaptors the package's udev rule gives to the dialout group and
// keeps from ModemManager, by vendor: FTDI, Prolific, WCH, Silicon Labs.
bool UdevRuleCovers(const std::string& usb_id);

// The one USB serial port there is; nullopt, with why filled in, when there
// is none or more than one.
std::optional<std::string> AutoDevice(PortMessage& why);

}  // namespace kb
