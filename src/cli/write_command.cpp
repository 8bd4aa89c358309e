// kb300prog write IN.RPD: a Down Load of the file's set, then a read-back
// of every block compared with what was sent.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/fleet.h"
#include "cli/link_options.h"
#include "cli/messages.h"
#include "cli/outputs.h"
#include "cli/set_file.h"

namespace kb::cli {
namespace {

LinkOptions options;
bool no_verify = false;

}  // namespace

void AddWriteOptions(CLI::App& sub) {
  AddLinkOptions(sub, options, "IN.RPD", "the programming file whose set is written",
                 Ports::Several);
  no_verify = false;
  sub.add_flag("--no-verify", no_verify, "skip the read-back")->disable_flag_override();
}

std::string CheckWrite(const platform::HostOptions&) {
  if (std::string err = CheckLinkOptions(options, Ports::Several); !err.empty()) return err;
  return LinkFilesOverInputs(options, false);
}

int RunWrite() {
  RadioJob job;
  job.kind = JobKind::Write;
  job.verify = !no_verify;
  if (int status = LoadSetFile(options.file, job.image); status != kDone) return status;
  return RunFleet(job, FleetOf(options));
}

}  // namespace kb::cli
