// How good the line to the radio is: a run of the exchanges the transfers
// make (link checks, and reads of the first blocks, each block read several
// times), every answer counted as whole, missing, short or differing, and
// the round trips timed. It reads only: nothing in the radio changes.
#pragma once

#include <cstdint>
#include <functional>

namespace kb {

// The exchanges a quality run makes by default: half link checks, half reads.
constexpr int kQualityExchanges = 200;

struct LineQuality {
  int exchanges = 0;      // made
  int missing = 0;        // nothing came back but, at most, the echo
  int short_answers = 0;  // part of the answer came
  // The echo not as sent, a link check not answered 11h, a block that
  // differs from what its other reads brought, or a byte too many.
  int differing = 0;
  // Round trips of the whole answers, from the request to the answer's last
  // byte; 0 when none was whole.
  std::int64_t fastest_us = 0;
  std::int64_t median_us = 0;
  std::int64_t slowest_us = 0;
  // The run stopped early: the radio went silent, or stop() asked for it.
  bool cut_short = false;

  int failed() const { return missing + short_answers + differing; }
};

// Runs up to `exchanges` exchanges on the open port (the radio answered the
// link check already); stop() is asked before each, and a run of exchanges
// that all went unanswered ends it too.
LineQuality MeasureLine(int exchanges, const std::function<bool()>& stop);

}  // namespace kb
