/*
 * Prints an exchange command's outcome; a failed write to standard output replaces its status with
 * kFileError.
 */
#include "cli/exchange_outcome.h"

#include "cli/messages.h"

namespace kb::cli {

int Finish(const exchange::Outcome& outcome) {
  bool written = WriteStandardOutput(outcome.out);
  for (const std::string& p : outcome.problems) SayLine(p);
  for (const std::string& m : outcome.messages) Say(m);
  return written ? outcome.status : kFileError;
}

}  // namespace kb::cli
