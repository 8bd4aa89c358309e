/*
 * Turns the options that the link subcommands share into the devices and the FleetOptions that a
 * series of radios runs on. AddLinkOptions binds the parser to the caller's LinkOptions,
 * CheckLinkOptions judges them once they are parsed, and PortDevices and FleetOf translate them
 * for the run. COM1 and COM2 are looked up in platform::Settings() at each call, so the settings
 * have to be in place before the check.
 */
#include "cli/link_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "cli/results.h"
#include "exchange/fields.h"
#include "platform/options.h"
#include "sim/sim_line.h"

namespace kb::cli {
namespace {

// The result can be empty, from an empty --port or an empty setting; CheckLinkOptions refuses
// that.
std::string DeviceOf(const std::string& port) {
  if (exchange::SameLetters(port, "COM1")) return platform::Settings().com1;
  if (exchange::SameLetters(port, "COM2")) return platform::Settings().com2;
  return port;
}

// COM and a number other than 1 and 2 (COM3, com10): a DOS port name the
// program has no device for, not a file to open.
bool UnmappedComName(const std::string& port) {
  // COM alone has to be turned away by its length: all_of over no characters is true, and the name
  // would pass for a numbered port.
  if (port.size() < 4 || !exchange::SameLetters(port.substr(0, 3), "COM")) return false;
  if (!std::all_of(port.begin() + 3, port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return !exchange::SameLetters(port, "COM1") && !exchange::SameLetters(port, "COM2");
}

}  // namespace

std::string SimulatorNameProblem(const std::string& device) {
  sim::SimulatorName name;
  // A name that is not a simulator's has no options to judge and is no problem here.
  if (!sim::IsSimulatorName(device)) return "";
  std::string why = sim::ParseSimulatorName(device, name);
  return why.empty() ? "" : device + ": " + why;
}

void AddPortOption(CLI::App& sub, std::vector<std::string>& ports, Ports how) {
  auto* port = sub.add_option(
      "--port", ports,
      how == Ports::Several
          ? "the radio's port: a device, COM1 or COM2 (the --com1, --com2 devices), auto "
            "(the one USB serial port there is), or sim[:FILE][?OPTIONS] (the simulated radio, "
            "OPTIONS flip=P&drop=P&bounce=MS:EVERY&seed=N for a poor line); repeat it to "
            "program radios side by side, one adaptor each (default COM1)"
          : "the radio's port: a device, COM1 or COM2 (the --com1, --com2 devices), auto "
            "(the one USB serial port there is), or sim[:FILE][?OPTIONS] (the simulated radio, "
            "OPTIONS flip=P&drop=P&bounce=MS:EVERY&seed=N for a poor line; default COM1)");
  // Each --port takes one value. An option bound to a vector would otherwise go on taking the
  // words after it, the programming file among them.
  port->type_name("DEV|COM1|COM2|auto")->allow_extra_args(false);
}

void AddLinkOptions(CLI::App& sub, LinkOptions& options, const char* file_name,
                    const char* file_help, Ports ports) {
  // The parser writes to a bound field only when its option is given, so values from an earlier
  // parser would stay without this.
  options = LinkOptions{};
  sub.add_option(file_name, options.file, file_help);
  AddPortOption(sub, options.ports, ports);
  sub.add_flag("-q,--quiet", options.quiet, "print errors only")->disable_flag_override();
  AddJsonFlag(sub, options.json);
  // With Ports::One these two keep the defaults set above, and FleetOf then hands on no repeat and
  // no log.
  if (ports == Ports::Several) {
    sub.add_flag("--repeat", options.repeat,
                 "after each radio, ask for the next one: Enter goes on, q stops")
        ->disable_flag_override();
    sub.add_option("--log", options.log,
                   "append one CSV row per radio to FILE, the record of what went where: local "
                   "time, port, file, result, the address where it stopped, seconds, serial "
                   "number, backup file, blocks read again, the port's by-path name, the file's "
                   "SHA-256, the version, the user and the host")
        ->type_name("FILE");
  }
}

std::string CheckLinkOptions(const LinkOptions& options, Ports ports) {
  if (ports == Ports::One && options.ports.size() > 1) return "one --port only";
  // The names are judged as given, before the translation: PortDevices hands COM3 on unchanged, as
  // if it were a path.
  for (const std::string& port : options.ports) {
    if (UnmappedComName(port))
      return "--port " + port + ": only COM1 and COM2 are mapped; give a device path";
  }
  // Doubles are looked for among the devices, not the names: with COM1 set to /dev/ttyS0, the
  // options --port COM1 --port /dev/ttyS0 give that device a count of 2 and are refused. Without
  // any --port the device set for COM1 goes through the same tests.
  std::vector<std::string> devices = PortDevices(options);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (devices[i].empty()) return "--port needs a device";
    if (std::string why = SimulatorNameProblem(devices[i]); !why.empty()) return why;
    if (std::count(devices.begin(), devices.end(), devices[i]) > 1)
      return "port " + devices[i] + " is named twice";
  }
  return "";
}

std::vector<std::string> PortDevices(const LinkOptions& options) {
  // The list is never empty: without --port it holds one device.
  if (options.ports.empty()) return {platform::Settings().com1};
  std::vector<std::string> devices;
  for (const auto& p : options.ports) devices.push_back(DeviceOf(p));
  return devices;
}

// The sha256 stays empty, as LinkOptions has none to give; whoever reads the file has to fill it
// in for the log.
FleetOptions FleetOf(const LinkOptions& options) {
  FleetOptions fleet;
  fleet.devices = PortDevices(options);
  fleet.file = options.file;
  fleet.repeat = options.repeat;
  fleet.log = options.log;
  fleet.quiet = options.quiet;
  return fleet;
}

void AddAllDifferencesFlag(CLI::App& sub, bool& all) {
  // Reset for the same reason as the options in AddLinkOptions.
  all = false;
  sub.add_flag("--all-differences", all,
               "list every address where the radio differs, not only the first 20")
      ->disable_flag_override();
}

}  // namespace kb::cli
