// The program's serial line with the simulated radio built in: a port whose
// device is named "sim" or "sim:FILE" is the in-process radio (9600 baud on
// the wire), so that the link can be tried without a radio; every other
// name is a real device.
//
// Either name may end in options after a '?': key=value pairs joined by
// '&', the noise of kb300-radiosim's options of the same names:
//
//   sim?drop=0.001      sim:radio.mem?flip=0.001&seed=3      sim:a?b.mem?
//
//   flip=P  drop=P  bounce=MS:EVERY  seed=N
//
// The options start after the last '?', so a FILE whose name holds one is
// written with a '?' after it (the last example is the file "a?b.mem").
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/serial.h"
#include "sim/radio_model.h"

namespace kb::sim {

// The device name of the simulated radio, alone or followed by ":FILE".
inline constexpr std::string_view kSimulatorName = "sim";

// True for "sim" and "sim:FILE", with or without options.
bool IsSimulatorName(std::string_view device);
// The FILE of "sim:FILE"; "" for any other name.
std::string MemoryFileOf(std::string_view device);

// What a simulator name asks for.
struct SimulatorName {
  std::string file;     // "" for none
  RadioFaults noise;    // flip, drop and the dead spells
  std::uint32_t seed = 1;
};
// "" with the name's parts in name, or what is wrong with its options (a
// key that is none of the four, a value out of its range), for a line after
// the name.
std::string ParseSimulatorName(std::string_view device, SimulatorName& name);

// The line: the device layer, or the simulated radio for a simulator name.
// With FILE the radio's 1024 bytes of memory (the file kb300-radiosim
// --memory keeps, made blank when missing) are read when the port opens,
// the file held for this program alone while the port is open, and written
// back when it closes, if they changed (close_failure() says why not);
// without one the memory lasts as long as the process. A FILE that is not a
// radio memory, is in use, or cannot be read or kept, fails the open with
// the reason (sim/memory_file.h).
std::unique_ptr<platform::SerialPort> MakeLineWithSimulator(platform::Clock& clock);

}  // namespace kb::sim
