#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/write_all.h"

namespace kb::platform {
namespace {

// Everything a handler touches lives here, set up before it is armed.
struct RestoreData {
  std::array<char, 512> bytes{};
  std::size_t length = 0;
  int out_fd = -1;
  int in_fd = -1;
  termios modes{};
};
RestoreData g_restore;
volatile sig_atomic_t g_armed = 0;
std::array<char, PATH_MAX> g_temp_path{};
volatile sig_atomic_t g_temp_armed = 0;
volatile sig_atomic_t g_child_group = 0;
volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_resized = 0;
int g_wake[2] = {-1, -1};

// A stack for the fatal handlers, so that a stack overflow still restores.
alignas(16) std::array<char, 64 * 1024> g_alt_stack;

void RestoreFromHandler() {
  if (!g_armed) return;
  g_armed = 0;
  // A terminal that is gone takes nothing; the modes are put back all the same.
  WriteAll(g_restore.out_fd, std::string_view(g_restore.bytes.data(), g_restore.length));
  tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.modes);
}

void RemoveTemporaryFile() {
  if (!g_temp_armed) return;
  g_temp_armed = 0;
  unlink(g_temp_path.data());
}

void EndChildGroup() {
  if (g_child_group > 0) kill(-g_child_group, SIGKILL);
  g_child_group = 0;
}

void Wake() {
  int saved = errno;
  if (g_wake[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = write(g_wake[1], &c, 1);
  }
  errno = saved;
}

// The exit hooks (the serial port's close among them) are not safe to run
// here; the main path runs them when its wait wakes. A second signal means
// the main path is stuck: only the terminal is put back.
void OnTerminate(int sig) {
  if (g_pending != 0) {
    RemoveTemporaryFile();
    EndChildGroup();
    RestoreFromHandler();
    DieBySignal(sig);
  }
  g_pending = sig;
  Wake();
}

void OnFatal(int sig) {
  RemoveTemporaryFile();
  EndChildGroup();
  RestoreFromHandler();
  DieBySignal(sig);
}

void OnResize(int) {
  g_resized = 1;
  Wake();
}

void OnStopRequest(int) {}

void Catch(int sig, void (*handler)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // A terminating signal arriving during another's handling waits.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;

  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_sp = g_alt_stack.data();
  ss.ss_size = g_alt_stack.size();
  sigaltstack(&ss, nullptr);

  // Not restarted: a call that blocks (an open, a write, a wait for a child)
  // fails with EINTR, so that no wait outlasts an ending signal.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) Catch(sig, OnTerminate, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    Catch(sig, OnFatal, SA_RESTART | SA_ONSTACK);
  Catch(SIGWINCH, OnResize, SA_RESTART);
  Catch(SIGTSTP, OnStopRequest, SA_RESTART);
}

void ArmTerminalRestore(int out_fd, std::string_view bytes, int in_fd, const termios& modes) {
  g_armed = 0;
  std::size_t n = bytes.size() < g_restore.bytes.size() ? bytes.size() : g_restore.bytes.size();
  std::memcpy(g_restore.bytes.data(), bytes.data(), n);
  g_restore.length = n;
  g_restore.out_fd = out_fd;
  g_restore.in_fd = in_fd;
  g_restore.modes = modes;
  g_armed = 1;
}

void DisarmTerminalRestore() { g_armed = 0; }

void ArmTemporaryFileRemoval(std::string_view path) {
  g_temp_armed = 0;
  // A longer path cannot be made either.
  if (path.size() >= g_temp_path.size()) return;
  std::memcpy(g_temp_path.data(), path.data(), path.size());
  g_temp_path[path.size()] = '\0';
  g_temp_armed = 1;
}

void DisarmTemporaryFileRemoval() { g_temp_armed = 0; }

void ArmChildEnd(int pid) { g_child_group = pid; }

void DisarmChildEnd() { g_child_group = 0; }

int WakeFd() { return g_wake[0]; }

void ClearWake() {
  if (g_wake[0] < 0) return;
  char buf[64];
  while (read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

bool TakeResize() {
  ClearWake();
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

int PendingTermination() { return g_pending; }

void BlockEndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void DieBySignal(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace kb::platform
