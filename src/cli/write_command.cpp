// kb300prog write IN.RPD: a Down Load of the file's set, then a read-back
// of every block compared with what was sent. Before the first block the
// radio's band is checked, and on request its serial number kept or
// numbered and the whole radio saved.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <optional>

#include "cli/commands.h"
#include "cli/fleet.h"
#include "cli/link_options.h"
#include "cli/messages.h"
#include "cli/outputs.h"
#include "cli/serial_numbers.h"
#include "cli/set_file.h"
#include "platform/host_fs.h"
#include "platform/std_streams.h"
#include "platform/visible_text.h"

namespace kb::cli {
namespace {

LinkOptions options;
bool no_verify = false;
bool any_band = false;
std::optional<std::string> serial;  // as given: an empty text is no number either
std::string backup;
bool all_differences = false;
bool dry_run = false;

// The backups' directory, made with its missing parents the first time
// (said unless quiet).
int MakeBackupDirectory(const std::string& dir, bool quiet) {
  bool created = false;
  if (int err = platform::MakeDirectories(dir, created); err != 0) {
    Say("--backup " + dir + ": " + platform::ErrorText(err));
    return kFileError;
  }
  if (created && !quiet) Note("created " + (dir.back() == '/' ? dir : dir + "/"));
  return kDone;
}

// A dry run makes no directory: one that the write could not make is told
// as the write would tell it.
int CheckBackupDirectory(const std::string& dir) {
  platform::PathKind kind = platform::KindOf(dir);
  if (kind == platform::PathKind::Missing || kind == platform::PathKind::Directory) return kDone;
  Say("--backup " + dir + ": " + platform::ErrorText(ENOTDIR));
  return kFileError;
}

}  // namespace

void AddWriteOptions(CLI::App& sub) {
  AddLinkOptions(sub, options, "IN.RPD", "the programming file whose set is written",
                 Ports::Several);
  no_verify = any_band = all_differences = dry_run = false;
  serial.reset();
  backup.clear();
  sub.add_flag("--no-verify", no_verify, "skip the read-back")->disable_flag_override();
  sub.add_flag("--any-band", any_band,
               "write also into a radio that holds a set of the other band (by default it is "
               "refused)")
      ->disable_flag_override();
  sub.add_option("--serial", serial,
                 "keep: each radio keeps the serial number it holds; NNNNNN: the first radio "
                 "written gets NNNNNN, each next one written (side by side in port order, then "
                 "--repeat) one more; by default the file's")
      ->type_name("keep|NNNNNN");
  sub.add_option("--backup", backup,
                 "read each radio first and save it in DIR (made when missing) as "
                 "SERIAL-YYYYMMDDTHHMMSSZ.RPD (UTC); no backup, no write")
      ->type_name("DIR");
  AddAllDifferencesFlag(sub, all_differences);
  sub.add_flag("--dry-run", dry_run,
               "read each radio and say what the write would do (the band, the serial number it "
               "would get, the addresses that would change, the backup's name), writing nothing: "
               "no block, backup or log row; exit status 0 when every radio would be written")
      ->disable_flag_override();
}

std::string CheckWrite(const platform::HostOptions&) {
  if (serial && !ParseSerialOption(*serial))
    return "--serial is keep or a number of one to six digits, not '" + platform::VisibleValue(*serial) + "'";
  if (std::string err = CheckLinkOptions(options, Ports::Several); !err.empty()) return err;
  return LinkFilesOverInputs(options, false);
}

int RunWrite() {
  SetJsonResults(options.json);
  RadioJob job;
  job.kind = JobKind::Write;
  job.verify = !no_verify;
  job.file = options.file;
  job.any_band = any_band;
  job.all_differences = all_differences;
  job.dry_run = dry_run;
  if (auto choice = serial ? ParseSerialOption(*serial) : std::nullopt) {
    job.serial = choice->from;
    job.number = choice->first;
  }
  FleetOptions fleet = FleetOf(options);
  if (int status = LoadSetFile(options.file, job.image, &fleet.sha256); status != kDone) return status;
  if (!backup.empty()) {
    int status = dry_run ? CheckBackupDirectory(backup) : MakeBackupDirectory(backup, options.quiet);
    if (status != kDone) return status;
    job.backup_dir = backup;
  }
  if (dry_run) fleet.log.clear();
  return RunFleet(job, fleet);
}

}  // namespace kb::cli
