// The settings files: every long option of the command line, read through
// CLI11's own reader of INI and TOML files from the user's and the system's
// settings file, and the settings in force with where each came from.
#pragma once

#include <string>
#include <vector>

#include "cli/parser.h"

namespace kb::cli {

// Notes each option's default in p.defaults; before anything is parsed.
void NoteDefaults(Parser& p);

// After the command line: the settings files' values for the options that
// neither the command line nor (for a general option) its environment
// variable gives. --config FILE reads that file alone, --no-config none;
// otherwise the user's file, then the system's, and the first to set a key
// holds it. A general setting goes before the first section, a
// subcommand's in the section named after it. -1 to go on; otherwise what
// is wrong has been said and this is the exit status: kUsage for a key or
// a value that is wrong (FILE:LINE), kFileError for a file that cannot be
// read.
int ReadSettingsFiles(Parser& p);

// A subcommand's complaint about its options, with "FILE:LINE: " before it
// when it names an option of sub that a settings file gave.
std::string WithOrigin(const Parser& p, const CLI::App& sub, const std::string& complaint);

struct Setting {
  std::string section;              // "" for a general setting, else the subcommand's name
  std::string key;                  // the option's long name
  std::vector<std::string> values;  // none: not set
  std::string origin;               // "option", "variable KB300_COM1", "FILE:LINE" or "default"
};

// Every setting in force once the host options are applied: the general
// ones, then each subcommand's.
std::vector<Setting> SettingsInForce(const Parser& p);

// The settings as a settings file that sets them, each followed by a
// comment that says where it came from; one that is not set is a comment.
std::string SettingsText(const std::vector<Setting>& settings);

// The settings in force of this run, for the config subcommand.
void KeepSettings(std::vector<Setting> settings);
const std::vector<Setting>& KeptSettings();

}  // namespace kb::cli
