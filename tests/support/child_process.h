// Other processes for the tests of what the platform sees of them: one
// that waits (holding a port, under a name of its choosing), and a piece of
// work done in a child, as another user where the test needs one.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace kb::test {

// A child process that does setup, says it is ready and waits until it is
// ended (at destruction, or by End). setup returns false when it cannot be
// done: the child then ends at once and ready() is false.
class WaitingChild {
 public:
  // name: the child's command name as /proc shows it ("" keeps the test's).
  explicit WaitingChild(const std::string& name = "",
                        const std::function<bool()>& setup = [] { return true; });
  ~WaitingChild();
  WaitingChild(const WaitingChild&) = delete;
  WaitingChild& operator=(const WaitingChild&) = delete;

  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }
  // Ends and reaps it: its pid is then one no process has (until reused).
  void End();

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
  bool running_ = false;
};

// Runs work in a child process and returns what it reports, or "the child
// failed" when it did not end with status 0; work ends the child with
// status 2 when it cannot be done there.
std::string InAChild(const std::function<std::string()>& work);

// In a child: drops root to the user nobody, no supplementary groups.
// False when that cannot be done.
bool BecomeNobody();

}  // namespace kb::test
