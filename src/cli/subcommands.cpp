#include "cli/subcommand.h"

#include <array>

#include "cli/commands.h"

namespace kb::cli {

std::span<const Subcommand> Subcommands() {
  static constexpr std::array<Subcommand, 3> kTable{{
      {"read", "OUT.RPD [options]", "read the radio into a programming file", AddReadOptions,
       CheckRead, RunRead},
      {"write", "IN.RPD [options]", "write the file's set to the radio, then verify it",
       AddWriteOptions, CheckWrite, RunWrite},
      {"verify", "IN.RPD [options]", "read the radio and compare it with the file",
       AddVerifyOptions, CheckVerify, RunVerify},
  }};
  return kTable;
}

}  // namespace kb::cli
