/*
 * Holds the one table that ties each subcommand's name and help texts to its three functions. A
 * caller of Subcommands finds the row by name, lets add_options fill the parser, calls check once
 * the options are parsed, and calls run if check returned an empty text.
 */
#include "cli/subcommand.h"

#include <array>

#include "cli/commands.h"

namespace kb::cli {

std::span<const Subcommand> Subcommands() {
  // Each row follows the field order of Subcommand: name, arguments, summary, then the add, check
  // and run functions. The array size must match the rows: one row too many does not compile,
  // while one too few leaves an entry with null function pointers. The table is static because the
  // returned span only points into it.
  static constexpr std::array<Subcommand, 11> kTable{{
      {"read", "OUT.RPD [options]", "read the radio into a programming file", AddReadOptions,
       CheckRead, RunRead},
      {"write", "IN.RPD [options]", "write the file's set to the radio, then verify it",
       AddWriteOptions, CheckWrite, RunWrite},
      {"verify", "IN.RPD [options]", "read the radio and compare it with the file",
       AddVerifyOptions, CheckVerify, RunVerify},
      {"report", "IN.RPD [options]",
       "the printed report of the file, to the printer or to a file (-o)", AddReportOptions,
       CheckReport, RunReport},
      {"export", "IN.RPD [-o OUT] [--format csv|json|locations]",
       "the file's set as CSV or JSON text, or as another tool's channel list",
       AddExportOptions, CheckExport, RunExport},
      {"import", "IN.csv|IN.json -o OUT.RPD [--base BASE.RPD] [--band VHF|UHF] [--skip-bad]",
       "a CSV or JSON text, or another tool's channel list, into a programming file",
       AddImportOptions, CheckImport, RunImport},
      {"diff", "A B", "the differences between two sets (.RPD, .csv or .json), one line each",
       AddDiffOptions, CheckDiff, RunDiff},
      {"ports", "", "list the serial ports a programming cable can be on", AddPortsOptions,
       CheckPorts, RunPorts},
      {"check", "[--port DEV]...",
       "test the bench: the port, the cable's echo, the radio and the line, step by step",
       AddCheckOptions, CheckCheck, RunCheck},
      {"completion", "bash [-o FILE]",
       "the bash completion script (source it, or install it as bash-completion's)",
       AddCompletionOptions, CheckCompletion, RunCompletion},
      {"config", "[options]",
       "the settings in force and where each came from, as a settings file to start from",
       AddConfigOptions, CheckConfig, RunConfig},
  }};
  return kTable;
}

}  // namespace kb::cli
