// kb300prog verify IN.RPD: reads the radio and compares it with the image
// the file's set would be written as.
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

}  // namespace

void AddVerifyOptions(CLI::App& sub) {
  AddLinkOptions(sub, options, "IN.RPD", "the programming file the radio should hold",
                 Ports::Several);
}

std::string CheckVerify(const platform::HostOptions&) {
  if (std::string err = CheckLinkOptions(options, Ports::Several); !err.empty()) return err;
  return LinkFilesOverInputs(options, false);
}

int RunVerify() {
  RadioJob job;
  job.kind = JobKind::Verify;
  if (int status = LoadSetFile(options.file, job.image); status != kDone) return status;
  return RunFleet(job, FleetOf(options));
}

}  // namespace kb::cli
