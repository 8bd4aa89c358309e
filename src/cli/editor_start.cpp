/*
 * Starts the editor after checking what can still be refused on the plain terminal: the two device
 * names, then that the file opens and lies on a mapped drive. RunEditor turns the file's host path
 * into a DOS path, installs the real platform and a serial line on its clock, and hands the path,
 * empty without a file, to StartUp before EditData takes over.
 */
#include "cli/editor_start.h"

#include "cli/link_options.h"
#include "cli/messages.h"
#include "files/drives.h"
#include "platform/host_fs.h"
#include "platform/options.h"
#include "platform/real.h"
#include "platform/serial.h"
#include "platform/std_streams.h"
#include "shell/edit_loop.h"
#include "shell/startup.h"
#include "sim/sim_line.h"

namespace kb::cli {
namespace {

// "" when the file can be opened for reading, else the system's reason.
std::string Unreadable(const std::string& path) {
  int err = 0;
  if (platform::ReadFileBlocks(path, [](std::string_view) { return false; }, &err)) return "";
  return platform::ErrorText(err);
}

std::string AbsoluteHostPath(const std::string& file) {
  return file.starts_with('/') ? file : platform::StartDirectory() + "/" + file;
}

}  // namespace

int RunEditor(const std::optional<std::string>& file) {
  for (const std::string& device : {platform::Settings().com1, platform::Settings().com2}) {
    if (std::string why = SimulatorNameProblem(device); !why.empty()) return UsageError("", why);
  }
  std::string dos;
  if (file) {
    std::string host = AbsoluteHostPath(*file);
    if (std::string why = Unreadable(host); !why.empty()) {
      Say(*file + ": " + why);
      return kFileError;
    }
    auto on_drive = DosPathOfHost(host);
    if (!on_drive) {
      Say(*file + " is on no drive; map a drive to its directory with --drive X=DIR");
      return kUsage;
    }
    dos = *on_drive;
  }
  platform::InstallReal();
  platform::InstallSerial(sim::MakeLineWithSimulator(*platform::Installed().clock));
  StartUp(dos);
  // Control does not come back from here, so no status is returned after it.
  EditData();
}

}  // namespace kb::cli
