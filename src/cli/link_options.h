// The options that the link subcommands share: the ports, quiet, and for a
// series of radios the repeat and the log.
#pragma once

#include <string>
#include <vector>

#include "cli/fleet.h"

namespace CLI {
class App;
}

namespace kb::cli {

struct LinkOptions {
  std::string file;                // the subcommand's programming file
  std::vector<std::string> ports;  // --port, as given; none: COM1
  bool quiet = false;
  bool json = false;  // --json: the results as JSON lines
  bool repeat = false;
  std::string log;
};

enum class Ports { One, Several };

// Adds --port: one, or several side by side.
void AddPortOption(CLI::App& sub, std::vector<std::string>& ports, Ports how);
// Adds FILE (named file_name, described by file_help), --port, --quiet and
// --json; with Ports::Several also --repeat and --log.
void AddLinkOptions(CLI::App& sub, LinkOptions& options, const char* file_name,
                    const char* file_help, Ports ports);
// "" or what is wrong: more ports than allowed, a port named twice.
std::string CheckLinkOptions(const LinkOptions& options, Ports ports);
// "" or what is wrong with the options of a simulator name (sim?flip=2).
std::string SimulatorNameProblem(const std::string& device);
// The device of each port: COM1 and COM2 as the settings have them, the
// rest as given. COM1 when none was given.
std::vector<std::string> PortDevices(const LinkOptions& options);
// The fleet of the options, over their devices.
FleetOptions FleetOf(const LinkOptions& options);

// --all-differences of write and verify.
void AddAllDifferencesFlag(CLI::App& sub, bool& all);

}  // namespace kb::cli
