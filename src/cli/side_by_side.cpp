/*
 * Runs one radio job per serial port, each in a child process, and gathers the outcomes in the
 * order of the devices. RunSideBySide starts the children and loops over their pipes, where
 * TakeLines cuts the bytes into lines and TakeReportLine puts each into the board or the port's
 * RadioOutcome. ChildWork is the other end: it sends progress through PipeProgress and the result
 * through OutcomeLines, so these two and TakeReportLine must agree on the letters. The pipe back
 * to a child carries its serial number, sent by HandOutNumbers once the child has asked.
 */
#include "cli/side_by_side.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "cli/messages.h"
#include "platform/children.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "platform/write_all.h"

namespace kb::cli {
namespace {

// The longest quiet wait, in both processes, before a pending termination is looked for again.
constexpr int kPollMs = 200;
// Has the letter and blank of a report line, but TakeLines compares the whole line with it first,
// since TakeReportLine knows no 'W'.
constexpr std::string_view kAskNumber = "W ";

// A child's progress, as lines on its pipe.
class PipeProgress final : public JobProgress {
 public:
  explicit PipeProgress(int fd) : fd_(fd) {}
  void Phase(JobPhase phase) override { Send('P', std::to_string(static_cast<int>(phase))); }
  void Block(int done) override { Send('B', std::to_string(done)); }
  void Serial(const std::string& serial) override { Send('N', serial); }

 private:
  void Send(char kind, const std::string& text) {
    platform::WriteAll(fd_, std::string(1, kind) + " " + text + "\n");
  }
  int fd_;
};

// A child's serial number: asked of this process with a line "W", which
// answers with the number once every port before it has taken its own or
// ended without one.
std::optional<long> AskForNumber(int out_fd, int in_fd) {
  if (platform::WriteAll(out_fd, std::string(kAskNumber) + "\n") != 0) return std::nullopt;
  std::string answer;
  // The answer may come in pieces, so it is gathered up to its newline; strtol then stops there,
  // and "1234\n" gives 1234.
  while (answer.find('\n') == std::string::npos) {
    if (platform::PendingTermination() != 0) return std::nullopt;
    platform::WaitReadable({in_fd}, kPollMs);
    auto bytes = platform::ReadAvailable(in_fd);
    if (!bytes) return std::nullopt;  // this process is gone
    answer += *bytes;
  }
  return std::strtol(answer.c_str(), nullptr, 10);
}

// Runs in the child. The job is taken by value, so that take_number, bound to this child's own two
// pipes, is set on a copy. The outcome lines go out after the job's last progress line, as the
// parent takes the port for finished at their end.
int ChildWork(int out_fd, int in_fd, RadioJob job, const std::string& device) {
  PipeProgress progress(out_fd);
  if (job.serial == SerialFrom::Numbered) {
    job.take_number = [out_fd, in_fd] { return AskForNumber(out_fd, in_fd); };
  }
  RadioOutcome outcome = RunRadioJob(job, device, progress);
  platform::WriteAll(out_fd, OutcomeLines(outcome));
  return outcome.status;
}

struct Running {
  platform::Child child;
  std::int64_t started_ms = 0;
  std::int64_t ended_ms = 0;  // when its pipe closed
  std::string buffer;
  RadioOutcome outcome;
  bool ended = false;  // the child's last report line came
  // Its pipe is still being read. False from the start for a child that could not be started,
  // which keeps it out of the wait and out of the numbering.
  bool open = true;
  bool asked = false;     // for its serial number
  bool answered = false;
};

// Serial numbers for the children that asked, in port order: a port's
// number waits until every port before it has taken one or ended.
void HandOutNumbers(std::vector<Running>& running, long& next) {
  for (Running& r : running) {
    if (r.answered || r.ended || !r.open) continue;
    if (!r.asked) return;
    platform::SendToChild(r.child, std::to_string(next++) + "\n");
    r.answered = true;
  }
}

void TakeLines(Running& r, std::size_t port, ProgressBoard& board) {
  std::size_t end;
  // A read can end in the middle of a line; the rest stays in the buffer until its newline comes.
  while ((end = r.buffer.find('\n')) != std::string::npos) {
    bool was_ended = r.ended;
    std::string_view line = std::string_view(r.buffer).substr(0, end);
    if (line == kAskNumber) {
      r.asked = true;
    } else {
      TakeReportLine(line, port, board, r.outcome, r.ended);
    }
    // The line is a view into the buffer, so it may be erased only after it has been used.
    r.buffer.erase(0, end + 1);
    // Only the line that ends the report finishes the port, so the board hears of it once.
    if (r.ended && !was_ended) board.Finish(port, r.outcome);
  }
}

}  // namespace

// Optional and empty fields send no line, and the reader's RadioOutcome then keeps its default.
// The status must stay last, because TakeReportLine sets ended on 'S' and TakeLines then passes
// the outcome to the board. No text may hold a newline, as that is where the reader cuts.
std::string OutcomeLines(const RadioOutcome& o) {
  std::string out;
  auto line = [&](char kind, const std::string& text) { out += std::string(1, kind) + " " + text + "\n"; };
  line('R', o.result);
  if (o.at) line('A', std::to_string(*o.at));
  std::array<char, 32> seconds{};
  std::snprintf(seconds.data(), seconds.size(), "%.3f", o.seconds);
  line('T', seconds.data());
  for (const auto& e : o.errors) line('E', e);
  for (const auto& d : o.differences)
    line('D', std::to_string(d.address) + " " + (d.serial ? "s" : "b") + " " + d.radio + " " + d.file);
  if (o.differing) line('C', std::to_string(*o.differing));
  if (o.model) line('M', std::to_string(*o.model));
  if (!o.summary.empty()) line('U', o.summary);
  if (!o.serial.empty()) line('I', o.serial);
  if (!o.backup.empty()) line('K', o.backup);
  if (o.read_again != 0) line('G', std::to_string(o.read_again));
  line('S', std::to_string(o.status));
  return out;
}

// The line comes without its newline: "B 12" tells the board that port is at block 12. ended is
// only ever set here, never cleared, so the caller starts it at false.
bool TakeReportLine(std::string_view line, std::size_t port, ProgressBoard& board,
                    RadioOutcome& o, bool& ended) {
  if (line.size() < 2 || line[1] != ' ') return false;
  std::string text(line.substr(2));
  switch (line[0]) {
    case 'P': board.Phase(port, static_cast<JobPhase>(std::atoi(text.c_str()))); return true;
    case 'B': board.Block(port, std::atoi(text.c_str())); return true;
    case 'R': o.result = text; return true;
    case 'A': o.at = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10)); return true;
    case 'T': o.seconds = std::atof(text.c_str()); return true;
    case 'E': o.errors.push_back(text); return true;
    case 'D': {
      // "address b|s radio file": a byte, or the serial number's digits.
      std::istringstream fields(text);
      AddressDifference d;
      std::string kind;
      // The fields are split at blanks, so both values must be non-empty and free of blanks; a
      // line short of a field is refused and adds no difference.
      if (!(fields >> d.address >> kind >> d.radio >> d.file)) return false;
      d.serial = kind == "s";
      o.differences.push_back(d);
      return true;
    }
    case 'C': o.differing = std::strtoul(text.c_str(), nullptr, 10); return true;
    case 'M': o.model = static_cast<std::uint8_t>(std::atoi(text.c_str())); return true;
    case 'U': o.summary = text; return true;
    case 'N': board.Serial(port, text); return true;
    case 'I': o.serial = text; return true;
    case 'K': o.backup = text; return true;
    case 'G': o.read_again = std::atoi(text.c_str()); return true;
    case 'S':
      o.status = std::atoi(text.c_str());
      ended = true;
      return true;
    default: return false;
  }
}

std::vector<RadioOutcome> RunSideBySide(const RadioJob& job,
                                        const std::vector<std::string>& devices,
                                        ProgressBoard& board, long& next_serial) {
  std::vector<Running> running(devices.size());
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const std::string& device = devices[i];
    running[i].started_ms = platform::NowMs();
    running[i].child = platform::StartChild(
        [&](int out_fd, int in_fd) { return ChildWork(out_fd, in_fd, job, device); });
    running[i].open = running[i].child.pid > 0;
  }
  bool passed_on = false;
  for (;;) {
    std::vector<int> fds;
    for (const auto& r : running)
      if (r.open) fds.push_back(r.child.fd);
    // The loop ends when every pipe has closed, not when the reports are complete, so a child that
    // dies early ends it too.
    if (fds.empty()) break;
    std::vector<int> ready = platform::WaitReadable(fds, kPollMs);
    // The signal is passed on once, and the loop goes on reading so that the children can still
    // deliver their last reports.
    if (platform::PendingTermination() != 0 && !passed_on) {
      for (const auto& r : running) platform::SignalChild(r.child, SIGTERM);
      passed_on = true;
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
      Running& r = running[i];
      if (!r.open || std::find(ready.begin(), ready.end(), r.child.fd) == ready.end()) continue;
      auto bytes = platform::ReadAvailable(r.child.fd);
      if (bytes) {
        r.buffer += *bytes;
        TakeLines(r, i, board);
        continue;
      }
      // No more bytes will come. The time is noted now, since the children are waited for only
      // after the last pipe has closed.
      platform::CloseFd(r.child.fd);
      r.open = false;
      r.ended_ms = platform::NowMs();
    }
    // Comes after all the ready pipes have been read, so that a port that asked or ended in this
    // round counts at once.
    HandOutNumbers(running, next_serial);
  }
  std::vector<RadioOutcome> outcomes;
  for (std::size_t i = 0; i < running.size(); ++i) {
    Running& r = running[i];
    std::optional<platform::ChildEnd> end;
    if (r.child.pid > 0) end = platform::WaitChild(r.child);
    platform::CloseFd(r.child.to_child);
    if (!r.ended) {
      // The child died before its last report: its own log row says how,
      // and when.
      r.outcome = RadioOutcome{};
      r.outcome.status = kFailed;
      r.outcome.result = end ? "process " + platform::EndText(*end) : "no process";
      r.outcome.seconds = end ? static_cast<double>(r.ended_ms - r.started_ms) / 1000.0 : 0;
      r.outcome.errors.push_back(devices[i] + (end ? ": the port's process " + platform::EndText(*end)
                                                   : ": no process could be started for the port"));
      board.Finish(i, r.outcome);
    }
    outcomes.push_back(std::move(r.outcome));
  }
  return outcomes;
}

}  // namespace kb::cli
