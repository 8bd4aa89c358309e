// Child processes that do one piece of work each and report on a pipe: the
// command line runs one per serial port, so that every port keeps its own
// link state and pacing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kb::platform {

struct Child {
  int pid = -1;
  int fd = -1;  // the read end of what the child writes
};

// Runs work in a new child process, in a process group of its own (so that
// the terminal's signals reach this process only, which passes them on),
// told to end by SIGTERM should this process die. work gets the write end
// of the pipe; its result is the child's exit status. pid -1 when no child
// could be started.
Child StartChild(const std::function<int(int out_fd)>& work);

// Waits until one of fds has something to read or has closed, an ending
// signal came, or timeout_ms passed (negative: no limit). The readable fds.
std::vector<int> WaitReadable(const std::vector<int>& fds, int timeout_ms);
// What fd holds now; nullopt once the writer has closed it.
std::optional<std::string> ReadAvailable(int fd);
void CloseFd(int fd);

// Sends sig to the child.
void SignalChild(const Child& child, int sig);
// Waits for the child to end: its exit status, or 128 + the signal that ended it.
int WaitChild(const Child& child);

}  // namespace kb::platform
