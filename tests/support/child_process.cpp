/*
 * Forks helper processes for tests and hears from them over a pipe, where end-of-file without data
 * means failure for a waiting child. That child sends one byte after its setup and pauses until
 * killed. A working child sends a string, then exits.
 */
#include "support/child_process.h"

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace kb::test {

WaitingChild::WaitingChild(const std::string& name, const std::function<bool()>& setup) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!name.empty()) prctl(PR_SET_NAME, name.c_str());
    if (!setup()) _exit(2);
    [[maybe_unused]] ssize_t n = write(ready[1], "x", 1);
    for (;;) pause();
  }
  // Closed before the read: while the parent held a write end, a child whose setup failed would
  // never give end-of-file and the read would hang.
  close(ready[1]);
  running_ = pid_ > 0;
  char c = 0;
  ready_ = running_ && read(ready[0], &c, 1) == 1;
  close(ready[0]);
}

WaitingChild::~WaitingChild() { End(); }

void WaitingChild::End() {
  if (!running_) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  running_ = false;
}

std::string InAChild(const std::function<std::string()>& work) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  pid_t child = fork();
  if (child < 0) return "no child";
  if (child == 0) {
    close(report[0]);
    std::string result = work();
    [[maybe_unused]] ssize_t n = write(report[1], result.data(), result.size());
    _exit(0);
  }
  close(report[1]);
  std::string result;
  std::array<char, 256> buf{};
  // Drained before waitpid, because a child with more output than the pipe holds blocks until
  // someone reads it.
  for (ssize_t n; (n = read(report[0], buf.data(), buf.size())) > 0;) result.append(buf.data(), n);
  close(report[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child failed";
  return result;
}

// The user id goes last, since setgroups and setgid need the privilege setuid gives up.
bool BecomeNobody() { return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0; }

}  // namespace kb::test
