#include "platform/children.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/signals.h"
#include "platform/wait_clock.h"

namespace kb::platform {
namespace {

constexpr int kGraceMs = 50;      // for a child told to end, before it is killed
constexpr int kLookAgainMs = 10;

}  // namespace

Child StartChild(const std::function<int(int out_fd, int in_fd)>& work) {
  int p[2];
  int q[2];  // to the child: a socket, so that a child gone raises no SIGPIPE here
  if (pipe2(p, O_CLOEXEC) != 0) return {};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, q) != 0) {
    close(p[0]);
    close(p[1]);
    return {};
  }
  std::fflush(nullptr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {p[0], p[1], q[0], q[1]}) close(fd);
    return {};
  }
  if (pid == 0) {
    close(p[0]);
    close(q[1]);
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    signal(SIGPIPE, SIG_IGN);  // a parent gone is seen as a failed write
    if (getppid() != parent) _exit(1);  // the parent died before the line above
    fcntl(q[0], F_SETFL, O_NONBLOCK);
    int status = work(p[1], q[0]);
    std::fflush(nullptr);
    close(p[1]);
    close(q[0]);
    _exit(status);
  }
  close(p[1]);
  close(q[0]);
  fcntl(p[0], F_SETFL, O_NONBLOCK);
  return {pid, p[0], q[1]};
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
  if (WakeFd() >= 0 && (p.back().revents & POLLIN)) ClearWake();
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

bool SendToChild(const Child& child, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(child.to_child, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void SignalChild(const Child& child, int sig) {
  // kill with pid -1, the value of a child that never started, would signal every process it may
  // reach.
  if (child.pid > 0) kill(child.pid, sig);
}

ChildEnd WaitChild(const Child& child) {
  if (auto end = WaitChildEnd(child.pid, -1, true)) return *end;
  return EndChild(child.pid, true, kGraceMs);
}

std::string EndText(const ChildEnd& end) {
  if (end.signal == 0) return "ended with status " + std::to_string(end.status);
  return "ended by signal " + std::to_string(end.signal) + " (" + strsignal(end.signal) + ")";
}

std::optional<ChildEnd> WaitChildEnd(int pid, int timeout_ms, bool interruptible) {
  // A descriptor that becomes readable when the child ends, so that the wait
  // sleeps in poll beside the wake-up descriptor; without one (an old
  // kernel) the wait looks again every few milliseconds.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  std::int64_t deadline = timeout_ms < 0 ? -1 : MonotonicMs() + timeout_ms;
  std::optional<ChildEnd> end;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      end = WIFSIGNALED(status) ? ChildEnd{0, WTERMSIG(status)} : ChildEnd{WEXITSTATUS(status), 0};
      break;
    }
    if (r < 0 && errno != EINTR) {
      end = ChildEnd{1, 0};  // not ours to wait for: nothing more to know
      break;
    }
    if (interruptible && PendingTermination() != 0) break;
    int wait = deadline < 0 ? -1
                            : static_cast<int>(std::max<std::int64_t>(0, deadline - MonotonicMs()));
    if (wait == 0) break;
    if (pidfd < 0) wait = wait < 0 ? kLookAgainMs : std::min(wait, kLookAgainMs);
    std::array<pollfd, 2> p{{{pidfd, POLLIN, 0}, {interruptible ? WakeFd() : -1, POLLIN, 0}}};
    if (poll(p.data(), p.size(), wait) > 0 && (p[1].revents & POLLIN)) ClearWake();
  }
  if (pidfd >= 0) close(pidfd);
  return end;
}

ChildEnd EndChild(int pid, bool leads_group, int grace_ms) {
  kill(leads_group ? -pid : pid, SIGTERM);
  if (auto end = WaitChildEnd(pid, grace_ms, false)) return *end;
  kill(leads_group ? -pid : pid, SIGKILL);
  return WaitChildEnd(pid, -1, false).value_or(ChildEnd{0, SIGKILL});
}

}  // namespace kb::platform
