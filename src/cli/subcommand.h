// The subcommands of the command line. Each lives in a file of its own and
// is listed once, in the table of subcommands.cpp; the parser, the help and
// the usage lines all come from that table.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace kb::platform {
struct HostOptions;
}

namespace kb::cli {

struct Subcommand {
  std::string_view name;
  std::string_view arguments;  // after the name in its usage line: "OUT.RPD [options]"
  std::string_view summary;    // its line in the main help
  // Puts the subcommand's options back to their defaults and adds them
  // (positionals first) to its parser.
  void (*add_options)(CLI::App& sub);
  // After parsing, before anything runs: "" or what is wrong with the
  // options, for a usage error. given: the host options as the command
  // line gave them, for an option that clashes with one.
  std::string (*check)(const platform::HostOptions& given);
  // Runs it on the installed services; the exit status.
  int (*run)();
};

std::span<const Subcommand> Subcommands();

}  // namespace kb::cli
