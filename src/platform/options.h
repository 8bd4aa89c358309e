// Host options (each with its environment variable): serial devices, sound,
// printer, drive mapping, link pacing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kb::platform {

struct HostSettings {
  std::string com1 = "/dev/ttyS0";  // --com1 PATH, KB300_COM1
  std::string com2 = "/dev/ttyS1";  // --com2 PATH, KB300_COM2
  std::string sound = "bell";       // --sound bell|none|pcspkr, KB300_SOUND
  std::string printer = "lp";       // --printer PATH|lp, KB300_PRINTER
  std::map<char, std::string> drives;  // --drive X=DIR (repeatable), KB300_DRIVES
  bool fast_link = false;           // --fast-link, KB300_FAST_LINK
  std::string ports_root;           // KB300_PORTS_ROOT, for tests: where serial ports are looked for
};
HostSettings& Settings();

// The host options as the command line gives them.
struct HostOptions {
  std::optional<std::string> com1, com2, sound, printer;
  std::vector<std::string> drives;  // "X=DIR", in order
  bool fast_link = false;
};

// Adds the host options to a command-line parser, bound to given, each with
// its environment variable and default in its help.
void AddHostOptions(CLI::App& app, HostOptions& given);
// --printer alone, for a subcommand that names it among its own.
void AddPrinterOption(CLI::App& app, HostOptions& given);

// Fills Settings(): the defaults, then the environment, then the options
// given. Returns "" or the text of a bad environment value; Settings() is
// unchanged then.
std::string ApplyHostOptions(const HostOptions& given);

}  // namespace kb::platform
