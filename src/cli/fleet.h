// Radios one after another (--repeat) and side by side (several --port
// options, one adaptor each): the job on every port, round after round, one
// log row per radio, and the worst status of them all.
#pragma once

#include <string>
#include <vector>

#include "cli/progress.h"
#include "cli/radio_job.h"

namespace kb::cli {

struct FleetOptions {
  std::vector<std::string> devices;
  std::string file;  // the programming file as named, for the log
  std::string sha256;  // the programming file's, as it was read, for the log
  bool repeat = false;
  std::string log;   // empty: none
  bool quiet = false;
};

// The rounds: after each, every radio's outcome, then with repeat the
// question for the next radios (not once numbered serials are used up).
// The worst exit status of all radios.
int RunFleet(const RadioJob& job, const FleetOptions& options);

// One round: the job on every device at once. One device runs in this
// process; several run in a child process each, so that each port keeps
// its own link state and pacing. Numbered serial numbers go from
// next_serial to the radios written, in the order of devices (a radio
// refused before its write takes none); next_serial moves on past them.
// The outcomes in the order of devices.
std::vector<RadioOutcome> RunRound(const RadioJob& job, const std::vector<std::string>& devices,
                                   ProgressBoard& board, long& next_serial);

class RoundPorts;
// Says why the round's ports cannot be had; kFailed.
int RefuseRound(const RoundPorts& ports);

}  // namespace kb::cli
