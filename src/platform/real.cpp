/*
 * Assembles the Services for a real run and hands them to Install, either with a terminal or, for
 * the command line, with a console that does nothing. Both set up the signal handlers first and
 * share SystemClock, whose sleeps notice an ending signal when it interrupts them. InstallReal
 * reads Settings().sound once, so the options must be applied before it is called.
 */
#include "platform/real.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/options.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "platform/speaker.h"
#include "platform/terminal.h"

namespace kb::platform {
namespace {

class SystemClock : public Clock {
 public:
  void sleep_ms(int ms) override {
    if (ms <= 0) return;
    timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    // Carries into the seconds, as clock_nanosleep rejects tv_nsec of a full second or more: 1500
    // ms from 10 s + 700000000 ns gives 11 s + 1200000000 ns, then 12 s + 200000000 ns.
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    // The deadline is absolute, so resuming after a signal does not lengthen the sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
      EndIfSignalled();
    }
  }
  std::int64_t now_ms() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  Date today() override {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }
};

// The command line's console: nothing is shown and no key ever comes.
class NoScreen : public Console {
 public:
  void present(const ScreenImage&) override {}
  int wait_key(int) override { return -1; }
  void restore() override {}
};

}  // namespace

void InstallCommandLine() {
  InstallSignalHandlers();
  Services s;
  s.console = std::make_unique<NoScreen>();
  s.clock = std::make_unique<SystemClock>();
  s.speaker = MakeSpeaker("none", *s.clock, [] {});
  s.exit = [](int status) { std::exit(status); };
  s.end_on_signal = false;
  Install(std::move(s));
}

void InstallReal() {
  InstallSignalHandlers();
  std::string error;
  std::unique_ptr<TerminalConsole> console = TerminalConsole::Open(TerminalSetup{}, &error);
  if (!console) {
    std::fprintf(stderr, "kb300prog: %s\n", error.c_str());
    std::exit(1);
  }
  // Taken before the move empties console; the object itself stays put, so the bell callback can
  // use it while the services own it.
  TerminalConsole* terminal = console.get();
  Services s;
  s.console = std::move(console);
  s.clock = std::make_unique<SystemClock>();
  s.speaker = MakeSpeaker(Settings().sound, *s.clock, [terminal] { terminal->bell(); });
  s.exit = [](int status) {
    // Looks the console up at exit time, since the local s has been moved from by then.
    Installed().console->restore();
    std::exit(status);
  };
  Install(std::move(s));
}

}  // namespace kb::platform
