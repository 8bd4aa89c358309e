/*
 * Writes an exchange outcome to the two output streams and picks the exit status, where a failed
 * flush of standard output outranks the outcome's own status.
 */
#include "cli/exchange_outcome.h"

#include <cstdio>

#include "cli/messages.h"

namespace kb::cli {

int Finish(const exchange::Outcome& outcome) {
  std::fwrite(outcome.out.data(), 1, outcome.out.size(), stdout);
  bool flushed = std::fflush(stdout) == 0;
  for (const std::string& p : outcome.problems) std::fprintf(stderr, "%s\n", p.c_str());
  for (const std::string& m : outcome.messages) Say(m);
  if (!flushed) {
    Say("standard output: the text could not be written");
    return kFileError;
  }
  return outcome.status;
}

}  // namespace kb::cli
