// The real terminal presenter: bytes sent and time taken per frame, on a
// pseudo-terminal with TERM=xterm-256color and tmux-256color; and the built program's start-up
// time to its first frame (the logo) on a pseudo-terminal.
//
//   build-term/tests/bench_terminal [--startup PROGRAM] [--runs N]
//
// PROGRAM defaults to kb300prog in the build directory (the parent of this
// benchmark's directory).
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/present_bytes.h"
#include "support/headless.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "support/fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using kb::platform::ScreenImage;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The start-up screen up to the logo's wait for a key, run headless.
ScreenImage StartUpScreen(kb::platform::Headless& hl) {
  try {
    kb::StartUp();
  } catch (const kb::platform::KeysExhausted&) {
  }
  return hl.console->last;
}

// The band window that the logo's key brings.
ScreenImage BandScreen(kb::platform::Headless& hl) {
  hl.console->push(kb::key::Up);
  try {
    kb::StartUp();
  } catch (const kb::platform::KeysExhausted&) {
  }
  return hl.console->last;
}

void Frames(const char* term) {
  kb::platform::Headless hl = kb::test::ResetAll();
  ScreenImage logo = StartUpScreen(hl);
  hl = kb::test::ResetAll();
  ScreenImage band = BandScreen(hl);

  kb::bench::PtyTerminal t(term);
  std::printf("bytes sent, TERM=%s, 80 x 25:\n", term);
  std::printf("  %-44s %6zu\n", "first frame (start-up screen and logo)", t.present(logo).size());
  std::printf("  %-44s %6zu\n", "logo closed, band window opened", t.present(band).size());
  std::printf("  %-44s %6zu\n", "no change", t.present(band).size());

  ScreenImage s = band;
  int cell = (s.cur_y - 1) * kb::platform::kCols + s.cur_x - 1;
  s.cells[cell * 2] = '1';
  s.cur_x += 1;
  std::printf("  %-44s %6zu\n", "one cell typed at the cursor, cursor on", t.present(s).size());
  s.cells[(24 * kb::platform::kCols + 70) * 2] = 'X';
  std::printf("  %-44s %6zu\n", "one cell away from the cursor", t.present(s).size());
  s.cur_x += 1;
  std::printf("  %-44s %6zu\n", "cursor moved one cell", t.present(s).size());
  s.cur_shape = 0;
  std::printf("  %-44s %6zu\n", "cursor hidden", t.present(s).size());

  // Time per presentation (the terminal's side drained by another thread).
  constexpr int kRounds = 2000;
  auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    s.cells[(24 * kb::platform::kCols + 70) * 2] = static_cast<std::uint8_t>('A' + i % 26);
    t.console().present(s);
  }
  double one = Ms(Clock::now() - start) / kRounds;
  start = Clock::now();
  for (int i = 0; i < kRounds / 10; ++i) {
    t.console().present(i % 2 ? logo : band);
  }
  double full = Ms(Clock::now() - start) / (kRounds / 10);
  t.take_output();
  std::printf("time per presentation:\n");
  std::printf("  %-44s %8.4f ms\n", "one changed cell", one);
  std::printf("  %-44s %8.4f ms\n", "logo window <-> band window", full);
}

// Runs the program on a pseudo-terminal; milliseconds until its first frame
// (the logo's last text) has arrived, or a negative number on failure.
double StartUpMs(const std::string& program) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  int master = -1;
  std::string dir = "/tmp/kb-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return -1;
  auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string marker = " Press any key to continue... ";
  std::string got;
  double ms = -1;
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    if (got.find(marker) != std::string::npos) {
      ms = Ms(Clock::now() - start);
      break;
    }
  }
  kill(pid, SIGTERM);
  // Drain what the program sends on its way out, then reap it.
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0 || read(master, buf, sizeof buf) <= 0) break;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  rmdir(dir.c_str());
  return ms;
}

std::string DefaultProgram() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "kb300prog";
  std::string path(self, static_cast<std::size_t>(n));
  path = path.substr(0, path.rfind('/'));     // .../tests
  return path.substr(0, path.rfind('/')) + "/kb300prog";
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = DefaultProgram();
  int runs = 20;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--startup") == 0 && i + 1 < argc) {
      program = argv[++i];
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--startup PROGRAM] [--runs N]\n", argv[0]);
      return 2;
    }
  }
  Frames("xterm-256color");
  Frames("tmux-256color");

  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    double ms = StartUpMs(program);
    if (ms < 0) {
      std::fprintf(stderr, "%s did not show its logo\n", program.c_str());
      return 1;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("start-up to the first frame (%s, %d runs):\n", program.c_str(), runs);
  std::printf("  median %.1f ms, fastest %.1f ms, slowest %.1f ms\n", times[times.size() / 2],
              times.front(), times.back());
  return 0;
}
