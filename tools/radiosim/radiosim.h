// kb300-radiosim: a KB300 radio with its programming adaptor, on a new
// pseudo-terminal or on a serial device.
#pragma once

#include <string>

#include "sim/radio_model.h"

namespace kb::radiosim {

struct Options {
  std::string device;       // empty: a new pseudo-terminal
  std::string memory_file;  // empty: memory starts blank and is not kept
  bool verbose = false;     // one line on standard error per request heard
  int latency_ms = 0;       // the adaptor's latency timer: bytes to the PC go in bursts this far apart
  sim::RadioSetup setup;
};

// Parses the command line. Returns -1 to go on, or the status to exit with
// (0 after --help or --version, 2 after a usage error, with the reason printed).
int ParseOptions(int argc, char** argv, Options& options);

// Serves the line until a signal ends it or the line hangs up; the exit status.
int Run(const Options& options);

}  // namespace kb::radiosim
