// The simulator's line: a pseudo-terminal or a serial device, served in one
// loop that sleeps until a byte comes or one of the radio's bytes is due.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "sim/radio_model.h"
#include "protocol/protocol.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/visible_text.h"
#include "platform/write_all.h"
#include "sim/memory_file.h"
#include "radiosim/radiosim.h"

namespace kb::radiosim {
namespace {

struct Line {
  int fd = -1;    // where the PC's bytes come from and the radio's go
  int hold = -1;  // our own hold on a pseudo-terminal, so that the PC may close and open it again
  std::string path;
};

std::string Reason() { return std::system_category().message(errno); }

// "kb300-radiosim: text" on standard error, names in it made visible.
void Say(const std::string& text) {
  std::fprintf(stderr, "kb300-radiosim: %s\n", platform::VisibleText(text).c_str());
}

std::int64_t NowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::optional<Line> OpenPseudoTerminal(std::string& why) {
  Line line;
  line.fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line.fd < 0 || grantpt(line.fd) != 0 || unlockpt(line.fd) != 0) {
    why = "cannot make a pseudo-terminal: " + Reason();
    return std::nullopt;
  }
  line.path = ptsname(line.fd);
  line.hold = open(line.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (line.hold < 0) {
    why = line.path + ": " + Reason();
    return std::nullopt;
  }
  // Raw from the start: the line discipline must not echo or take bytes.
  if (std::string e = platform::SetRawLine(line.hold, platform::LineFormat{}); !e.empty()) {
    why = line.path + ": " + e;
    return std::nullopt;
  }
  return line;
}

std::optional<Line> OpenDevice(const std::string& path, std::string& why) {
  Line line;
  line.path = path;
  line.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line.fd < 0) {
    why = path + ": " + Reason();
    return std::nullopt;
  }
  if (std::string e = platform::SetRawLine(line.fd, platform::LineFormat{}); !e.empty()) {
    why = path + ": " + e;
    return std::nullopt;
  }
  return line;
}

// The memory file, held for as long as the radio runs and written again
// whenever the radio's memory changed, so that a reader of it always sees
// the last block stored.
struct KeptMemory {
  std::string name;  // empty: the memory is not kept
  sim::MemoryFile file;
  sim::RadioBytes kept{};

  std::string Keep(const sim::RadioModel& radio) {
    if (name.empty() || radio.memory == kept) return "";
    std::string why = file.Save(radio.memory);
    if (why.empty()) kept = radio.memory;
    return why;
  }
};

// The descriptor of the ending signals, which Serve waits on; -1 before.
int ending_signals = -1;

// A write to the line, which is non-blocking, that waits while it is full,
// but not past an ending signal: with nobody reading, the simulator still
// ends at once.
long WriteWaiting(int fd, const void* bytes, std::size_t count) {
  for (;;) {
    ssize_t n = write(fd, bytes, count);
    if (!(n < 0 && errno == EAGAIN)) return n;
    std::array<pollfd, 2> p{{{fd, POLLOUT, 0}, {ending_signals, POLLIN, 0}}};
    if (poll(p.data(), p.size(), 1000) <= 0 || (p[1].revents & POLLIN)) {
      errno = EAGAIN;  // nobody reads, or the end came: the bytes are lost
      return -1;
    }
  }
}

void Send(int fd, const std::vector<std::uint8_t>& bytes) {
  platform::WriteAll(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, WriteWaiting);
}

// "link check", "read 0328" or "write 0328: C2 00 FF 45", and whether it
// was answered.
void Log(const sim::RadioModel& radio) {
  const auto& r = radio.last_request;
  std::string line = r[0] == protocol::kLinkCheck ? "link check" : r[0] == protocol::kRead ? "read" : "write";
  if (r.size() >= 3) {
    line += ' ';
    line += platform::HexText(r[1], 2);
    line += platform::HexText(r[2], 2);
  }
  for (std::size_t i = 3; i < r.size(); ++i) {
    line += i == 3 ? ": " : " ";
    line += platform::HexText(r[i], 2);
  }
  if (!radio.last_answered) line += " (no answer)";
  std::fprintf(stderr, "%s\n", line.c_str());
}

// Bytes from the PC; false when the line is gone.
bool Hear(int fd, sim::RadioModel& radio, bool verbose) {
  std::array<std::uint8_t, 256> buf{};
  for (;;) {
    ssize_t n = read(fd, buf.data(), buf.size());
    if (n > 0) {
      std::int64_t now = NowUs();
      for (ssize_t i = 0; i < n; ++i) {
        int heard = radio.requests;
        sim::RadioHear(radio, buf[static_cast<std::size_t>(i)], now);
        if (verbose && radio.requests != heard) Log(radio);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

int SignalFd() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  return signalfd(-1, &set, SFD_CLOEXEC);
}

void Report(const sim::RadioModel& radio) {
  std::fprintf(stderr, "kb300-radiosim: %d requests, %d link checks, %d reads, %d blocks stored%s\n",
               radio.requests, radio.link_checks, radio.reads, radio.writes,
               radio.hung_up ? ", hung up" : "");
}

// The bytes on their way to the program; with a latency timer they wait
// for its next tick, as a USB adaptor holds them.
struct Outgoing {
  std::int64_t tick_us = 0;  // 0: every byte goes at once
  std::vector<std::uint8_t> held;
  std::int64_t due_us = 0;   // when the held bytes go

  void Add(const std::vector<std::uint8_t>& bytes, std::int64_t now) {
    if (bytes.empty()) return;
    if (held.empty()) due_us = tick_us ? (now / tick_us + 1) * tick_us : now;
    held.insert(held.end(), bytes.begin(), bytes.end());
  }
  void Flush(int fd, std::int64_t now) {
    if (held.empty() || now < due_us) return;
    Send(fd, held);
    held.clear();
  }
};

int Serve(Line& line, const Options& options, sim::RadioModel& radio, KeptMemory& memory,
          int signals) {
  int stored = radio.writes;
  Outgoing out;
  out.tick_us = options.latency_ms * 1000LL;
  for (;;) {
    std::int64_t now = NowUs();
    out.Add(sim::RadioTake(radio, now), now);
    out.Flush(line.fd, now);
    if (radio.writes != stored) {
      stored = radio.writes;
      memory.Keep(radio);
    }
    if (radio.hung_up && radio.line.empty() && out.held.empty()) return 0;

    std::optional<std::int64_t> wake = sim::RadioNextByteAt(radio);
    if (!out.held.empty()) wake = std::min(wake.value_or(out.due_us), out.due_us);
    timespec span{};
    timespec* timeout = nullptr;
    if (wake) {
      std::int64_t left = std::max<std::int64_t>(*wake - now, 0);
      span = {static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
      timeout = &span;
    }
    std::array<pollfd, 2> p{{{line.fd, POLLIN, 0}, {signals, POLLIN, 0}}};
    int r = ppoll(p.data(), p.size(), timeout, nullptr);
    if (r < 0 && errno != EINTR) return 1;
    if (p[1].revents & POLLIN) return 0;
    if ((p[0].revents & POLLIN) && !Hear(line.fd, radio, options.verbose)) return 0;
    if (p[0].revents & (POLLERR | POLLNVAL)) return 1;
  }
}

}  // namespace

int Run(const Options& options) {
  // Our own deadlines are tight: a character lasts a millisecond.
  prctl(PR_SET_TIMERSLACK, 1UL);
  sim::RadioModel radio = sim::MakeRadio(options.setup);
  KeptMemory memory{options.memory_file, {}, {}};
  if (!memory.name.empty()) {
    if (std::string why = memory.file.Open(memory.name, radio.memory); !why.empty()) {
      Say(memory.name + ": " + why);
      return 1;
    }
    memory.kept = radio.memory;
  }
  std::string why;
  auto line = options.device.empty() ? OpenPseudoTerminal(why) : OpenDevice(options.device, why);
  if (!line) {
    Say(why);
    return 1;
  }
  int signals = SignalFd();
  ending_signals = signals;
  std::printf("%s\n", line->path.c_str());
  std::fflush(stdout);

  int status = Serve(*line, options, radio, memory, signals);
  // Hanging up: the PC's end of a pseudo-terminal sees it once both ours close.
  close(line->fd);
  if (line->hold >= 0) close(line->hold);
  if (std::string why = memory.Keep(radio); !why.empty()) {
    Say(memory.name + ": " + why);
    status = 1;
  }
  Report(radio);
  return status;
}

}  // namespace kb::radiosim
