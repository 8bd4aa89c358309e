// kb300prog read OUT.RPD: an Up Load into OUT, written as Alt+S would write
// it, and only after a complete read.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/fleet.h"
#include "cli/link_options.h"
#include "cli/messages.h"
#include "cli/outputs.h"
#include "cli/results.h"
#include "cli/round_ports.h"
#include "cli/set_file.h"
#include "platform/host_fs.h"
#include "platform/std_streams.h"

namespace kb::cli {
namespace {

LinkOptions options;

}  // namespace

void AddReadOptions(CLI::App& sub) {
  AddLinkOptions(sub, options, "OUT.RPD", "the programming file to write (replaced when it exists)",
                 Ports::One);
}

std::string CheckRead(const platform::HostOptions&) {
  if (std::string err = CheckLinkOptions(options, Ports::One); !err.empty()) return err;
  return LinkFilesOverInputs(options, true);
}

int RunRead() {
  SetJsonResults(options.json);
  // A file that could not be written is better known before the read.
  if (int err = platform::CheckFileWritable(options.file); err != 0) {
    Say(options.file + ": " + platform::ErrorText(err));
    return kFileError;
  }
  FleetOptions fleet = FleetOf(options);
  RadioJob job;
  job.kind = JobKind::Read;
  RoundPorts ports(fleet.devices);
  if (!ports.errors().empty()) return RefuseRound(ports);
  std::vector<RadioOutcome> outcomes;
  {
    ProgressBoard board(ports.devices(), fleet.quiet);
    long no_serials = 0;  // a read numbers nothing
    outcomes = RunRound(job, ports.devices(), board, no_serials);
  }
  RadioOutcome& outcome = outcomes.front();
  if (outcome.status == kDone) {
    if (int status = SaveMemoryAsFile(outcome.memory, options.file); status != kDone) return status;
    outcome.summary =
        ports.devices().front() + ": read into " + options.file + ReadAgainText(outcome.read_again);
  }
  TellRadio(outcome, RadioPlaceOf(ports.devices().front(), 1, options.file), fleet.quiet);
  return outcome.status;
}

}  // namespace kb::cli
