// Command-line options (each with its environment variable) for the host
// services: serial devices, sound, printer, drive mapping, link pacing.
#pragma once

#include <map>
#include <string>

namespace kb::platform {

struct HostSettings {
  std::string com1 = "/dev/ttyS0";  // --com1 PATH, KB300_COM1
  std::string com2 = "/dev/ttyS1";  // --com2 PATH, KB300_COM2
  std::string sound = "bell";       // --sound bell|none|pcspkr, KB300_SOUND
  std::string printer = "lp";       // --printer PATH|lp, KB300_PRINTER
  std::map<char, std::string> drives;  // --drive X=DIR (repeatable), KB300_DRIVES
  bool fast_link = false;           // --fast-link, KB300_FAST_LINK
};
HostSettings& Settings();

// Parses the command line and the environment into Settings(). Returns -1
// to go on, or the status to exit with (0 after --help or --version, 2 after
// a usage error, with the usage line printed).
int ParseOptions(int argc, char** argv);

}  // namespace kb::platform
