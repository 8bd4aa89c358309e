#include "cli/subcommand.h"

#include <array>

#include "cli/commands.h"

namespace kb::cli {

std::span<const Subcommand> Subcommands() {
  static constexpr std::array<Subcommand, 4> kTable{{
      {"read", "OUT.RPD [options]", "read the radio into a programming file", AddReadOptions,
       CheckRead, RunRead},
      {"write", "IN.RPD [options]", "write the file's set to the radio, then verify it",
       AddWriteOptions, CheckWrite, RunWrite},
      {"verify", "IN.RPD [options]", "read the radio and compare it with the file",
       AddVerifyOptions, CheckVerify, RunVerify},
      {"report", "IN.RPD [options]",
       "the printed report of the file, to the printer or to a file (-o)", AddReportOptions,
       CheckReport, RunReport},
  }};
  return kTable;
}

}  // namespace kb::cli
