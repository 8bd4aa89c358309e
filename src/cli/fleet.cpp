#include "cli/fleet.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/messages.h"
#include "cli/radio_log.h"
#include "cli/results.h"
#include "cli/round_ports.h"
#include "cli/serial_numbers.h"
#include "cli/side_by_side.h"
#include "platform/signals.h"
#include "platform/std_streams.h"

namespace kb::cli {
namespace {

constexpr std::string_view kNextRadio = "Connect the next radio and press Enter (q to stop)";

enum class Next { Go, Stop, Interrupted };

void AskTheQuestion() {
  if (!HumanTextShown()) return;
  std::fprintf(stderr, "%.*s\n", static_cast<int>(kNextRadio.size()), kNextRadio.data());
  std::fflush(stderr);
}

// The length of the key that starts with Esc at the start of typed: a
// cursor or function key (Esc [ ... final, Esc O x), Esc with another key
// (Alt), or 1 for Esc alone.
std::size_t EscapeLength(std::string_view typed) {
  if (typed.size() < 2) return 1;
  std::size_t end = 2;
  if (typed[1] == '[') {
    while (end < typed.size() && !(typed[end] >= 0x40 && typed[end] <= 0x7E)) ++end;
    ++end;
  } else if (typed[1] == 'O') {
    ++end;
  }
  return std::min(end, typed.size());
}

// The answer in what was typed at the question, keys in turn: Enter goes
// on, q, Esc or Ctrl+D stops, any other key is passed over. nullopt while
// there is none.
std::optional<Next> AnswerIn(std::string_view typed) {
  for (std::size_t i = 0; i < typed.size(); ++i) {
    char c = typed[i];
    if (c == '\x1b') {
      std::size_t n = EscapeLength(typed.substr(i));
      if (n == 1) return Next::Stop;
      i += n - 1;
    } else if (c == '\r' || c == '\n') {
      return Next::Go;
    } else if (c == 'q' || c == 'Q' || c == '\x04') {
      return Next::Stop;
    }
  }
  return std::nullopt;
}

// On a terminal the key counts as it is pressed; elsewhere a line: q stops,
// any other goes on.
Next AskForTheNextRadios() {
  Next next = Next::Go;
  platform::LineRead read;
  if (platform::StdinIsTerminal()) {
    read = platform::ReadKeys(AskTheQuestion, [&](std::string_view typed) {
      std::optional<Next> answer = AnswerIn(typed);
      if (answer) next = *answer;
      return !answer;
    });
  } else {
    AskTheQuestion();
    std::string line;
    read = platform::ReadInputLine(line);
    if (line == "q" || line == "Q") next = Next::Stop;
  }
  // A signal counts whatever the input did after it (a terminal that hung
  // up ends the read too).
  if (platform::PendingTermination() != 0 || read == platform::LineRead::Interrupted)
    return Next::Interrupted;
  return read == platform::LineRead::End ? Next::Stop : next;
}

}  // namespace

std::vector<RadioOutcome> RunRound(const RadioJob& job, const std::vector<std::string>& devices,
                                   ProgressBoard& board, long& next_serial) {
  if (devices.size() > 1) return RunSideBySide(job, devices, board, next_serial);
  BoardPort port(board, 0);
  RadioJob one = job;
  if (one.serial == SerialFrom::Numbered) {
    one.take_number = [&next_serial]() -> std::optional<long> { return next_serial++; };
  }
  RadioOutcome outcome = RunRadioJob(one, devices[0], port);
  board.Finish(0, outcome);
  return {outcome};
}

int RefuseRound(const RoundPorts& ports) {
  for (const auto& line : ports.errors()) Say(line);
  return kFailed;
}

int RunFleet(const RadioJob& job, const FleetOptions& options) {
  RadioLog log(options.log, ThisRun(options.sha256));
  if (int status = log.Open(); status != kDone) return status;
  int worst = kDone;
  long next_serial = job.number;
  for (int round = 1;; ++round) {
    std::string started = platform::LocalTimeIso8601();
    std::vector<std::string> devices;
    std::vector<RadioOutcome> outcomes;
    {
      RoundPorts ports(options.devices);
      if (!ports.errors().empty()) return std::max(worst, RefuseRound(ports));
      devices = ports.devices();
      ProgressBoard board(devices, options.quiet);
      outcomes = RunRound(job, devices, board, next_serial);
    }
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      const RadioPlace place = RadioPlaceOf(devices[i], round, options.file);
      TellRadio(outcomes[i], place, options.quiet);
      worst = std::max(worst, outcomes[i].status);
      worst = std::max(worst, log.Append(started, place, outcomes[i]));
    }
    if (platform::PendingTermination() != 0) return std::max(worst, kFailed);
    if (!options.repeat) return worst;
    if (SerialsUsedUp(job, next_serial)) {
      Note("no next radio: " + SerialText(kLastSerial) + " was the last serial number");
      return worst;
    }
    switch (AskForTheNextRadios()) {
      case Next::Go: continue;
      case Next::Stop: return worst;
      case Next::Interrupted:
        Say("interrupted");
        return std::max(worst, kFailed);
    }
  }
}

}  // namespace kb::cli
