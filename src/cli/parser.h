// The command line's parser: the host options, the editor's FILE and every
// subcommand of the table with its options, as ParseCommandLine reads them
// (from the command line, then the settings files) and the shell completion
// describes them.
#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/options.h"

namespace kb::cli {

struct Parser {
  CLI::App app{"", "kb300prog"};
  platform::HostOptions host;
  bool help = false;
  bool version = false;
  std::optional<std::string> file;
  std::optional<std::string> config;  // --config FILE
  bool no_config = false;
  std::vector<CLI::App*> subs;  // in the order of Subcommands()
  std::vector<std::unique_ptr<bool>> sub_help;
  // Each option's default as its value's text, before anything was parsed.
  std::map<const CLI::Option*, std::string> defaults;
  // Each option a settings file gave, and where: "FILE:LINE".
  std::map<const CLI::Option*, std::string> from_files;
};

// Builds the whole parser; each subcommand's options are back at their
// defaults afterwards.
void BuildParser(Parser& p);

}  // namespace kb::cli
