// Child processes that do one piece of work each and report on a pipe: the
// command line runs one per serial port, so that every port keeps its own
// link state and pacing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kb::platform {

struct Child {
  int pid = -1;
  int fd = -1;        // the read end of what the child writes
  int to_child = -1;  // the write end of what the child reads
};

// Runs work in a new child process, in a process group of its own (so that
// the terminal's signals reach this process only, which passes them on),
// told to end by SIGTERM should this process die. work gets the write end
// of the pipe to this process and the read end (non-blocking) of the one
// from it; its result is the child's exit status. pid -1 when no child
// could be started.
Child StartChild(const std::function<int(int out_fd, int in_fd)>& work);

// Waits until one of fds has something to read or has closed, an ending
// signal came, or timeout_ms passed (negative: no limit). The readable fds.
std::vector<int> WaitReadable(const std::vector<int>& fds, int timeout_ms);
// What fd holds now; nullopt once the writer has closed it.
std::optional<std::string> ReadAvailable(int fd);
void CloseFd(int fd);

// How a child process ended: its exit status, or the signal that ended it.
struct ChildEnd {
  int status = 0;
  int signal = 0;  // 0: it exited
};
// "ended with status 3", "ended by signal 9 (Killed)".
std::string EndText(const ChildEnd& end);

// Waits up to timeout_ms (negative: no limit) for the process pid, a child
// of this one, to end, and reaps it. nullopt when the time ran out or, with
// interruptible, an ending signal came first: the child is left running.
std::optional<ChildEnd> WaitChildEnd(int pid, int timeout_ms, bool interruptible);
// Ends the child (and the process group it leads, if it leads one): SIGTERM,
// then SIGKILL after grace_ms, and reaps it.
ChildEnd EndChild(int pid, bool leads_group, int grace_ms);

// Writes bytes to what the child reads; false when the child is gone.
bool SendToChild(const Child& child, std::string_view bytes);

// Sends sig to the child.
void SignalChild(const Child& child, int sig);
// Waits for the child to end; an ending signal that comes meanwhile ends it.
ChildEnd WaitChild(const Child& child);

}  // namespace kb::platform
