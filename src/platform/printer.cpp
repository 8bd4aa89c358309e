#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>

#include "platform/write_all.h"

extern char** environ;

namespace kb::platform {
namespace {

// A file is emptied; a device, FIFO or terminal is written as it stands.
// O_NONBLOCK makes a FIFO without a reader fail (ENXIO) instead of waiting.
int OpenPath(const std::string& path, PrintJob& job) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  struct stat st{};
  int err = fstat(fd, &st) == 0 ? 0 : errno;
  if (err == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) err = errno;
  if (err == 0) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) err = errno;
  }
  if (err != 0) {
    close(fd);
    return err;
  }
  job.fd = fd;
  if (S_ISREG(st.st_mode)) job.own_file = path;
  return 0;
}

// lp reads the job from a pipe; its own output would land on our screen, so
// it goes to /dev/null. Nothing else of ours is handed down.
int StartSpooler(PrintJob& job) {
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
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::array<std::string, 3> args{std::string(kSpoolPrinter), "-o", "raw"};
  std::array<char*, 4> argv{args[0].data(), args[1].data(), args[2].data(), nullptr};
  pid_t pid = -1;
  int err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);

  close(pipe_fds[0]);
  if (err != 0) {
    close(pipe_fds[1]);
    return err;
  }
  job.fd = pipe_fds[1];
  job.spooler = pid;
  return 0;
}

// Exit status 0 of the spooler, waited for.
int WaitSpooler(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : EIO;
}

}  // namespace

int OpenPrinter(const std::string& destination, PrintJob& job) {
  job = PrintJob{};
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
  int err = WriteAll(job.fd, bytes);
  if (err == EPIPE && !was_pending) {
    const timespec no_wait{};
    sigtimedwait(&pipe_set, nullptr, &no_wait);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  return err;
}

int ClosePrinter(PrintJob& job, int write_error) {
  int err = write_error;
  if (job.spooler > 0 && err != 0) kill(job.spooler, SIGTERM);
  if (job.fd >= 0 && close(job.fd) != 0 && err == 0) err = errno;
  if (job.spooler > 0) {
    int status = WaitSpooler(job.spooler);
    if (err == 0) err = status;
  }
  if (err != 0 && !job.own_file.empty()) unlink(job.own_file.c_str());
  job = PrintJob{};
  return err;
}

}  // namespace kb::platform
