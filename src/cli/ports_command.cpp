// kb300prog ports: the serial ports a programming cable can be on, one line
// each, with what decides whether the program can use it.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/messages.h"
#include "platform/serial_ports.h"

namespace kb::cli {
namespace {

std::string Access(const platform::SerialPortInfo& port) {
  if (!port.present) return "no device node";
  if (port.may_open) return "you may open it";
  return "permission denied (group " + port.group + ")";
}

// "free", or "in use by minicom (pid 4242), ModemManager (pid 812)".
std::string Holders(const platform::SerialPortInfo& port) {
  if (port.holders.empty()) return "free";
  std::string text = "in use by ";
  for (std::size_t i = 0; i < port.holders.size(); ++i)
    text += (i ? ", " : "") + platform::HolderText(port.holders[i]);
  return text;
}

// "/dev/ttyUSB0  /dev/serial/by-id/usb-FTDI_...  /dev/serial/by-path/pci-...  ftdi_sio
// USB 0403:6001 "FT232R USB UART"  you may open it  free"
std::string PortLine(const platform::SerialPortInfo& port) {
  std::string line = port.device;
  auto field = [&](const std::string& text) {
    if (!text.empty()) line += "  " + text;
  };
  field(port.by_id);
  field(port.by_path);
  field(port.driver);
  if (!port.usb_id.empty())
    field("USB " + port.usb_id + (port.product.empty() ? "" : " \"" + port.product + "\""));
  field(Access(port));
  field(Holders(port));
  return line;
}

}  // namespace

void AddPortsOptions(CLI::App&) {}

std::string CheckPorts(const platform::HostOptions&) { return ""; }

int RunPorts() {
  std::vector<platform::SerialPortInfo> ports = platform::ListSerialPorts();
  if (ports.empty()) {
    Say("no serial ports found");
    return kFailed;
  }
  for (const auto& port : ports) Print(PortLine(port));
  return kDone;
}

}  // namespace kb::cli
