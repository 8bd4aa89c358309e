// Several ports at once: each port's job runs in a child process of its
// own, which reports its progress and outcome on a pipe, one line each; this
// process draws the board. An ending signal here is passed on to the
// children, which stop before their next block.
#pragma once

#include <string>
#include <vector>

#include "cli/progress.h"
#include "cli/radio_job.h"

namespace kb::cli {

// jobs: one per device, in the same order.
std::vector<RadioOutcome> RunSideBySide(const std::vector<RadioJob>& jobs,
                                        const std::vector<std::string>& devices,
                                        ProgressBoard& board);

// The report lines of a child, written and read back.
std::string OutcomeLines(const RadioOutcome& outcome);
// Applies one line to the board or to the outcome; false for a line that
// means nothing.
bool TakeReportLine(std::string_view line, std::size_t port, ProgressBoard& board,
                    RadioOutcome& outcome, bool& ended);

}  // namespace kb::cli
