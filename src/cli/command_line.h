// The command line: the host options, the editor's FILE and the
// subcommands, parsed into the settings, and the start of what was asked.
#pragma once

#include <optional>
#include <string>

#include "cli/subcommand.h"

namespace kb::cli {

struct ParsedCommandLine {
  int status = -1;                      // -1: go on; else exit with it (help, version, misuse)
  const Subcommand* command = nullptr;  // the subcommand; nullptr for the editor
  std::optional<std::string> file;      // the editor's FILE
};

// Parses the arguments and the environment into platform::Settings() and
// the subcommand's options. Help, the version and usage errors are printed
// here.
ParsedCommandLine ParseCommandLine(int argc, char** argv);

// The program: the editor, or the subcommand asked for. The exit status.
int Main(int argc, char** argv);

}  // namespace kb::cli
