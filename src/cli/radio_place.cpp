/*
 * Ties a device, round and file together as one radio's place, asking for the by-path name only
 * when the device is not a simulator.
 */
#include "cli/radio_place.h"

#include "platform/serial_ports.h"
#include "sim/sim_line.h"

namespace kb::cli {

RadioPlace RadioPlaceOf(const std::string& device, int round, const std::string& file) {
  RadioPlace place{device, "", round, file};
  if (!sim::IsSimulatorName(device)) place.by_path = platform::SerialPortOf(device).by_path;
  return place;
}

}  // namespace kb::cli
