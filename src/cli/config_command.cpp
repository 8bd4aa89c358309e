// kb300prog config: the settings in force, each with where it came from, in
// the form of a settings file, so that the output saved is one.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/settings_file.h"

namespace kb::cli {

void AddConfigOptions(CLI::App&) {}

std::string CheckConfig(const platform::HostOptions&) { return ""; }

int RunConfig() {
  return WriteStandardOutput(SettingsText(KeptSettings())) ? kDone : kFileError;
}

}  // namespace kb::cli
