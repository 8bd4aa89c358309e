/*
 * Resolves and locks each named port in the constructor, gathering a message per failure instead
 * of stopping at the first, and lets the locks go in the destructor.
 */
#include "cli/round_ports.h"

#include "link/port_messages.h"
#include "platform/serial.h"
#include "sim/memory_file.h"
#include "sim/sim_line.h"

namespace kb::cli {

RoundPorts::RoundPorts(std::vector<std::string> named) : devices_(std::move(named)) {
  for (auto& device : devices_) {
    if (device == kAutoDevice) {
      PortMessage why;
      auto found = AutoDevice(why);
      if (!found) {
        errors_.push_back(why.line);
        // The entry stays "auto", so devices_ keeps its length and order.
        continue;
      }
      device = *found;
    }
    if (sim::IsSimulatorName(device)) {
      std::string file = sim::MemoryFileOf(device);
      // An empty file name holds nothing and is no error here.
      if (std::string why = file.empty() ? "" : sim::HoldMemoryFile(file); !why.empty())
        errors_.push_back(OpenFailureMessage(device, why).line);
      continue;
    }
    if (auto error = platform::HoldDevice(device); error.failed())
      errors_.push_back(OpenFailureMessage(device, error).line);
  }
}

RoundPorts::~RoundPorts() {
  platform::ReleaseHeldDevices();
  sim::ReleaseHeldMemoryFiles();
}

}  // namespace kb::cli
