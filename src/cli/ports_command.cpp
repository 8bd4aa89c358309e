// kb300prog ports: the serial ports a programming cable can be on, one line
// each, with what decides whether the program can use it.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/results.h"
#include "platform/serial_ports.h"

namespace kb::cli {
namespace {

bool json = false;

}  // namespace

void AddPortsOptions(CLI::App& sub) { AddJsonFlag(sub, json); }

std::string CheckPorts(const platform::HostOptions&) { return ""; }

int RunPorts() {
  SetJsonResults(json);
  std::vector<platform::SerialPortInfo> ports = platform::ListSerialPorts();
  if (ports.empty()) {
    Say("no serial ports found");
    return kFailed;
  }
  for (const auto& port : ports) {
    if (!PrintPort(port)) return kFileError;
  }
  return kDone;
}

}  // namespace kb::cli
