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

// The job on every device. Numbered serial numbers go from next_serial
// to the radios that get as far as their write, in the order of devices;
// next_serial moves on past them.
std::vector<RadioOutcome> RunSideBySide(const RadioJob& job,
                                        const std::vector<std::string>& devices,
                                        ProgressBoard& board, long& next_serial);

// The report lines of a child, written and read back.
std::string OutcomeLines(const RadioOutcome& outcome);
// Applies one line to the board or to the outcome; false for a line that
// means nothing.
bool TakeReportLine(std::string_view line, std::size_t port, ProgressBoard& board,
                    RadioOutcome& outcome, bool& ended);

}  // namespace kb::cli
