#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/children.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "platform/wait_clock.h"

extern char** environ;

namespace kb::platform {
namespace {

constexpr int kGraceMs = 50;  // for lp told to end, before it is killed

// A file is emptied; a device, FIFO or terminal is written as it stands.
// O_NONBLOCK makes a FIFO without a reader fail (ENXIO) instead of waiting,
// and stays: every write waits in poll, where a signal or the job's time
// ends it.
int OpenPath(const std::string& path, PrintJob& job) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  struct stat st{};
  int err = fstat(fd, &st) == 0 ? 0 : errno;
  if (err == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) err = errno;
  if (err != 0) {
    close(fd);
    return err;
  }
  job.fd = fd;
  if (S_ISREG(st.st_mode)) job.own_file = path;
  return 0;
}

// The spooler as the shell finds it: the first file of that name that may
// be run, in the directories of PATH (the system's default path without
// one; an empty entry is the current directory). A directory that cannot be
// searched, or holds no such file, is passed over. EACCES only when a file
// was found that may not be run and none after it that may; else ENOENT.
int FindSpooler(std::string& found) {
  std::string dirs;
  if (const char* path = getenv("PATH")) {
    dirs = path;
  } else {
    dirs.resize(confstr(_CS_PATH, nullptr, 0));
    confstr(_CS_PATH, dirs.data(), dirs.size());
    dirs.resize(dirs.empty() ? 0 : dirs.size() - 1);
  }
  bool refused = false;
  for (std::size_t start = 0;;) {
    std::size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + std::string(kSpoolPrinter);
    struct stat st{};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (faccessat(AT_FDCWD, candidate.c_str(), X_OK, AT_EACCESS) == 0) {
        found = candidate;
        return 0;
      }
      refused = true;
    }
    if (end == std::string::npos) return refused ? EACCES : ENOENT;
    start = end + 1;
  }
}

// lp reads the job from a pipe; its own output would land on our screen, so
// it goes to /dev/null. Nothing else of ours is handed down. Its process
// group is its own, so that it and whatever it starts are ended together.
int StartSpooler(PrintJob& job) {
  std::string program;
  if (int err = FindSpooler(program)) return err;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return errno;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::array<std::string, 3> args{std::string(kSpoolPrinter), "-o", "raw"};
  std::array<char*, 4> argv{args[0].data(), args[1].data(), args[2].data(), nullptr};
  pid_t pid = -1;
  int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);

  close(pipe_fds[0]);
  if (err != 0) {
    close(pipe_fds[1]);
    return err;
  }
  ArmChildEnd(pid);
  fcntl(pipe_fds[1], F_SETFL, fcntl(pipe_fds[1], F_GETFL) | O_NONBLOCK);
  job.fd = pipe_fds[1];
  job.spooler = pid;
  return 0;
}

int TimeLeft(const PrintJob& job) {
  return static_cast<int>(std::max<std::int64_t>(0, job.deadline_ms - MonotonicMs()));
}

// Waits until fd takes more bytes: 0, or ETIMEDOUT, EINTR.
int WaitWritable(const PrintJob& job) {
  for (;;) {
    if (PendingTermination() != 0) return EINTR;
    int left = TimeLeft(job);
    if (left == 0) return ETIMEDOUT;
    std::array<pollfd, 2> p{{{job.fd, POLLOUT, 0}, {WakeFd(), POLLIN, 0}}};
    if (poll(p.data(), p.size(), left) <= 0) continue;
    if (p[1].revents & POLLIN) ClearWake();
    if (p[0].revents != 0) return 0;  // writable, or an error the write will tell
  }
}

int WriteInTime(const PrintJob& job, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(job.fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return EIO;
    if (errno != EAGAIN && errno != EINTR) return errno;
    if (int err = WaitWritable(job)) return err;
  }
  return 0;
}

// lp told to end before it is given the end of its input, so that it
// spools nothing; it is ended group and all, SIGKILL after a grace.
void StopSpooler(const PrintJob& job) {
  EndChild(job.spooler, true, kGraceMs);
  DisarmChildEnd();
}

// lp's exit status 0, waited for while the job has time; lp that did not
// end in it (or before an ending signal) is stopped.
int AwaitSpooler(const PrintJob& job) {
  std::optional<ChildEnd> end = WaitChildEnd(job.spooler, TimeLeft(job), true);
  if (!end) {
    StopSpooler(job);
    return PendingTermination() != 0 ? EINTR : ETIMEDOUT;
  }
  DisarmChildEnd();
  return end->signal == 0 && end->status == 0 ? 0 : EIO;
}

}  // namespace

int& PrintWaitLimitMs() {
  static int limit = kPrintWaitLimitMs;
  return limit;
}

int OpenPrinter(const std::string& destination, PrintJob& job) {
  job = PrintJob{};
  job.deadline_ms = MonotonicMs() + PrintWaitLimitMs();
  if (destination == kSpoolPrinter) return StartSpooler(job);
  return OpenPath(destination, job);
}

int WritePrinter(PrintJob& job, std::string_view bytes) {
  // SIGPIPE is held back while writing; one the write raised is taken away
  // again, so that a reader that went away is only a failed write.
  sigset_t pipe_set, old_mask, pending;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  sigprocmask(SIG_BLOCK, &pipe_set, &old_mask);
  int err = WriteInTime(job, bytes);
  if (err == EPIPE && !was_pending) {
    const timespec no_wait{};
    sigtimedwait(&pipe_set, nullptr, &no_wait);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  return err;
}

int ClosePrinter(PrintJob& job, int write_error) {
  int err = write_error;
  if (job.spooler > 0 && err != 0) StopSpooler(job);
  if (job.fd >= 0 && close(job.fd) != 0 && err == 0) err = errno;
  if (job.spooler > 0 && write_error == 0) {
    if (err != 0) {
      StopSpooler(job);
    } else {
      err = AwaitSpooler(job);
    }
  }
  if (err != 0 && !job.own_file.empty()) unlink(job.own_file.c_str());
  job = PrintJob{};
  if (err == EINTR) EndIfSignalled();
  return err;
}

}  // namespace kb::platform
