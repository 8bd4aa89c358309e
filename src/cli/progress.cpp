/*
 * Keeps one Line per port and turns a job's calls into progress on standard error. On a terminal
 * Phase, Block and Finish redraw the whole board through Draw; elsewhere only Phase speaks, one
 * line each time. When quiet the lines are still kept, but nothing is shown. Text works out its
 * figures from the times and counts in a Line, so a port's Phase has to come before its Block
 * calls.
 */
#include "cli/progress.h"

#include <array>
#include <cstdio>

#include "cli/messages.h"
#include "link/blocks.h"
#include "platform/platform.h"
#include "platform/std_streams.h"
#include "platform/visible_text.h"

namespace kb::cli {
namespace {

// The shortest time between two redraws that are not forced.
constexpr std::int64_t kRedrawMs = 100;

// "writing serial 000123", or the phase alone before a number is known.
std::string WithSerial(const std::string& what, const std::string& serial) {
  return serial.empty() ? what : what + " serial " + serial;
}

// The text cut to fit in columns - 1 (a line that filled the last column
// would wrap and the board would no longer be redrawn in place).
std::string Fitted(const std::string& text, int columns) {
  if (columns <= 1) return text;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // In UTF-8 the bytes 10xxxxxx continue a character, so only the others count and the cut never
    // falls inside one. With 80 columns the text ends before its 80th character, leaving 79.
    bool starts_a_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_a_character && ++shown == static_cast<std::size_t>(columns)) return text.substr(0, i);
  }
  return text;
}

std::string MinSec(std::int64_t ms) {
  std::array<char, 48> text{};
  // Rounded to the nearest second: 89600 ms become 90 s, shown as 1:30.
  std::int64_t s = (ms + 500) / 1000;
  std::snprintf(text.data(), text.size(), "%lld:%02lld", static_cast<long long>(s / 60),
                static_cast<long long>(s % 60));
  return text.data();
}

}  // namespace

ProgressBoard::ProgressBoard(std::vector<std::string> devices, bool quiet)
    : quiet_(quiet || !HumanTextShown()), terminal_(platform::StderrIsTerminal()) {
  for (auto& d : devices) {
    Line line;
    // Made visible here because Draw writes to standard error itself, not through SayLine; a
    // control character in a name would upset the cursor moves.
    line.device = platform::VisibleText(d);
    lines_.push_back(std::move(line));
  }
}

void ProgressBoard::Phase(std::size_t port, JobPhase phase) {
  Line& line = lines_[port];
  std::int64_t now = platform::NowMs();
  // Only the first phase sets the start, so the elapsed time spans all phases of the radio. The
  // block count and phase_ms begin anew each time, as the time left is reckoned from the current
  // phase.
  if (line.started_ms < 0) line.started_ms = now;
  line.phase = PhaseName(phase);
  line.done = 0;
  line.phase_ms = now;
  if (quiet_) return;
  if (terminal_) {
    Draw(true);
  } else {
    Say(line.device + ": " + WithSerial(line.phase, line.serial));
  }
}

void ProgressBoard::Serial(std::size_t port, const std::string& serial) {
  lines_[port].serial = serial;
}

void ProgressBoard::Block(std::size_t port, int done) {
  lines_[port].done = done;
  // The last block is drawn regardless of the interval, so that the board does not stop short of
  // 100%.
  if (!quiet_ && terminal_) Draw(done == BlockCount());
}

void ProgressBoard::Finish(std::size_t port, const RadioOutcome& outcome) {
  Line& line = lines_[port];
  line.result = outcome.result;
  line.ended_ms = platform::NowMs();
  if (outcome.at) line.result += " at " + Hex4(*outcome.at) + " H";
  if (!quiet_ && terminal_) Draw(true);
}

std::string ProgressBoard::Text(const Line& line, std::int64_t now) const {
  // A result that is not empty marks the port as ended. A port that failed before its first phase
  // has no start time, and its line shows no duration.
  if (!line.result.empty()) {
    std::string text = line.device + ": " + line.result;
    if (!line.serial.empty()) text += ", serial " + line.serial;
    return line.started_ms < 0 ? text : text + "  " + MinSec(line.ended_ms - line.started_ms);
  }
  if (line.started_ms < 0) return line.device + ": waiting";
  // The number alone: the line has to fit in 80 columns.
  std::string text = line.device + ": " + line.phase + (line.serial.empty() ? "" : " " + line.serial);
  int total = BlockCount();
  std::array<char, 96> figures{};
  std::snprintf(figures.data(), figures.size(), "  block %3d of %d  %3d%%  %s elapsed", line.done,
                total, line.done * 100 / total, MinSec(now - line.started_ms).c_str());
  text += figures.data();
  // Before the first block there is no pace to reckon with, and the division would be by zero.
  if (line.done > 0) {
    // The mean over this phase: 50 blocks in 10000 ms make 200 ms each, so 153 of 203 still to go
    // take 30600 ms, shown as 0:31.
    std::int64_t per_block = (now - line.phase_ms) / line.done;
    text += ", " + MinSec(per_block * (total - line.done)) + " left";
  }
  return text;
}

void ProgressBoard::Draw(bool force) {
  std::int64_t now = platform::NowMs();
  if (!force && drawn_ && now - drawn_ms_ < kRedrawMs) return;
  std::string out;
  // Back to the first line of the board, then every line anew.
  if (drawn_) {
    // ESC [ n F moves the cursor up n lines, to the first column. This finds the top of the board
    // only while each port takes one row and nothing else was printed below it since the last
    // draw.
    out += "\033[";
    out += std::to_string(lines_.size());
    out += 'F';
  }
  int columns = platform::StderrColumns();
  for (const Line& line : lines_) {
    out += '\r';
    out += Fitted(Text(line, now), columns);
    // Erases what a longer earlier text left behind on the row.
    out += "\033[K\n";
  }
  std::fputs(out.c_str(), stderr);
  std::fflush(stderr);
  drawn_ = true;
  drawn_ms_ = now;
}

}  // namespace kb::cli
