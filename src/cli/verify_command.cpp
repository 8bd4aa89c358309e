// kb300prog verify IN.RPD: reads the radio and compares it with the image
// the file's set would be written as.
#include <CLI/CLI.hpp>

#include <optional>

#include "cli/commands.h"
#include "cli/fleet.h"
#include "cli/link_options.h"
#include "cli/messages.h"
#include "cli/outputs.h"
#include "cli/set_file.h"
#include "platform/visible_text.h"

namespace kb::cli {
namespace {

LinkOptions options;
// Unset when the option was not given. CheckVerify lets only "keep" through, so RunVerify need
// only ask whether it is set.
std::optional<std::string> serial;
bool all_differences = false;

}  // namespace

void AddVerifyOptions(CLI::App& sub) {
  AddLinkOptions(sub, options, "IN.RPD", "the programming file the radio should hold",
                 Ports::Several);
  // The variable outlives any one parser, so a value left from before would count as given.
  serial.reset();
  sub.add_option("--serial", serial,
                 "keep: compare everything but the serial number (the radios were written with "
                 "write --serial)")
      ->type_name("keep");
  AddAllDifferencesFlag(sub, all_differences);
}

std::string CheckVerify(const platform::HostOptions&) {
  if (serial && *serial != "keep")
    return "verify takes --serial keep, not '" + platform::VisibleValue(*serial) + "'";
  if (std::string err = CheckLinkOptions(options, Ports::Several); !err.empty()) return err;
  return LinkFilesOverInputs(options, false);
}

int RunVerify() {
  SetJsonResults(options.json);
  RadioJob job;
  job.kind = JobKind::Verify;
  job.file = options.file;
  job.all_differences = all_differences;
  // With "keep" the serial number comes from the radio, not from the file.
  if (serial) job.serial = SerialFrom::Radio;
  FleetOptions fleet = FleetOf(options);
  // Fills both the image to compare with and the file's SHA-256, so it must come before RunFleet;
  // on failure its status ends the command there.
  if (int status = LoadSetFile(options.file, job.image, &fleet.sha256); status != kDone) return status;
  return RunFleet(job, fleet);
}

}  // namespace kb::cli
