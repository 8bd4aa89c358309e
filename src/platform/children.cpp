#include "platform/children.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/signals.h"

namespace kb::platform {

Child StartChild(const std::function<int(int out_fd)>& work) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return {};
  std::fflush(nullptr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(p[0]);
    close(p[1]);
    return {};
  }
  if (pid == 0) {
    close(p[0]);
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    signal(SIGPIPE, SIG_IGN);  // a parent gone is seen as a failed write
    if (getppid() != parent) _exit(1);  // the parent died before the line above
    int status = work(p[1]);
    std::fflush(nullptr);
    close(p[1]);
    _exit(status);
  }
  close(p[1]);
  fcntl(p[0], F_SETFL, O_NONBLOCK);
  return {pid, p[0]};
}

std::vector<int> WaitReadable(const std::vector<int>& fds, int timeout_ms) {
  std::vector<pollfd> p;
  for (int fd : fds) p.push_back({fd, POLLIN, 0});
  if (WakeFd() >= 0) p.push_back({WakeFd(), POLLIN, 0});
  std::vector<int> ready;
  if (poll(p.data(), p.size(), timeout_ms) <= 0) return ready;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) ready.push_back(fds[i]);
  }
  if (WakeFd() >= 0 && (p.back().revents & POLLIN)) TakeResize();
  return ready;
}

std::optional<std::string> ReadAvailable(int fd) {
  std::string out;
  std::array<char, 4096> buf{};
  for (;;) {
    ssize_t n = read(fd, buf.data(), buf.size());
    if (n > 0) {
      out.append(buf.data(), static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return out;
    if (!out.empty()) return out;  // the end is seen at the next call
    return std::nullopt;
  }
}

void CloseFd(int fd) {
  if (fd >= 0) close(fd);
}

void SignalChild(const Child& child, int sig) {
  if (child.pid > 0) kill(child.pid, sig);
}

int WaitChild(const Child& child) {
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace kb::platform
