// Progress of the radios on their ports. On a terminal: one status line per
// port on standard error, redrawn in place (phase, the serial number being
// written, block n of 203, percent, time elapsed and left). Elsewhere: one
// line per phase. Quiet: nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/radio_job.h"

namespace kb::cli {

class ProgressBoard {
 public:
  ProgressBoard(std::vector<std::string> devices, bool quiet);

  void Phase(std::size_t port, JobPhase phase);
  void Block(std::size_t port, int done);
  // The serial number the port's radio gets, shown from its next phase on.
  void Serial(std::size_t port, const std::string& serial);
  // The port's radio is done: its line shows the result. The lines stay as
  // they stand; what is said next goes below them.
  void Finish(std::size_t port, const RadioOutcome& outcome);

 private:
  struct Line {
    std::string device;
    std::string phase;
    std::string serial;
    std::string result;
    int done = 0;
    std::int64_t started_ms = -1;
    std::int64_t phase_ms = 0;
    std::int64_t ended_ms = 0;
  };
  std::string Text(const Line& line, std::int64_t now) const;
  void Draw(bool force);

  std::vector<Line> lines_;
  bool quiet_;
  bool terminal_;
  bool drawn_ = false;
  std::int64_t drawn_ms_ = 0;
};

// The board's side of one port, as the job sees it.
class BoardPort final : public JobProgress {
 public:
  BoardPort(ProgressBoard& board, std::size_t port) : board_(board), port_(port) {}
  void Phase(JobPhase phase) override { board_.Phase(port_, phase); }
  void Block(int done) override { board_.Block(port_, done); }
  void Serial(const std::string& serial) override { board_.Serial(port_, serial); }

 private:
  ProgressBoard& board_;
  std::size_t port_;
};

}  // namespace kb::cli
