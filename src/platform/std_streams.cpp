/*
 * Tells whether the standard streams are terminals, reads lines and single keys from standard
 * input, and formats times and error numbers. Both readers wait in one helper that polls standard
 * input together with the descriptor the signal handlers make readable, so an ending signal stops
 * the wait instead of leaving a read blocked. Key reading wraps that loop in a change of terminal
 * modes, which it undoes before it returns.
 */
#include "platform/std_streams.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/host_fs.h"
#include "platform/signals.h"

namespace kb::platform {

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool StdoutIsFile(const std::string& path) {
  struct stat out {}, file {};
  // A path that does not exist or cannot be examined gives false.
  return fstat(STDOUT_FILENO, &out) == 0 && ::stat(path.c_str(), &file) == 0 &&
         out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

int StderrColumns() {
  winsize ws{};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0;
}

namespace {

// Waits for standard input or an ending signal: true when input (or its
// end) can be read.
bool WaitForInput(LineRead& interrupted) {
  for (;;) {
    if (PendingTermination() != 0) {
      interrupted = LineRead::Interrupted;
      return false;
    }
    std::array<pollfd, 2> p{{{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}}};
    // Without installed handlers WakeFd() is -1 and only the first entry is polled. Entries poll
    // does not fill in keep revents 0 from the initialiser, so after EINTR both tests below fail
    // and the loop starts again.
    int r = poll(p.data(), WakeFd() >= 0 ? 2 : 1, -1);
    if (r < 0 && errno != EINTR) {
      interrupted = LineRead::End;
      return false;
    }
    if (p[1].revents & POLLIN) ClearWake();  // the loop looks at the signal
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) return true;
  }
}

LineRead ReadKeysRaw(const std::function<bool(std::string_view key)>& take) {
  LineRead ended = LineRead::End;
  std::array<char, 64> buf{};
  while (WaitForInput(ended)) {
    ssize_t n = read(STDIN_FILENO, buf.data(), buf.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return LineRead::End;  // hung up
    if (!take(std::string_view(buf.data(), static_cast<std::size_t>(n)))) return LineRead::Line;
  }
  return ended;
}

}  // namespace

LineRead ReadInputLine(std::string& line) {
  line.clear();
  LineRead ended = LineRead::End;
  while (WaitForInput(ended)) {
    char c = 0;
    // One byte at a time, so that nothing after the newline is taken and the next call finds it.
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // Input ending in "abc" without a newline still gives that text as a Line; the call after it
    // gives End.
    if (n <= 0) return line.empty() ? LineRead::End : LineRead::Line;
    if (c == '\n') return LineRead::Line;
    if (c != '\r') line += c;
  }
  return ended;
}

LineRead ReadKeys(const std::function<void()>& asked,
                  const std::function<bool(std::string_view key)>& take) {
  termios saved{};
  // No terminal modes to change here, as with a pipe: the keys are read as they come.
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    asked();
    return ReadKeysRaw(take);
  }
  termios keys = saved;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // A read returns as soon as one byte is there, with no timer.
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  // Armed before the modes change, so that no moment is left in which a signal could end the
  // process with echo off. The byte string is empty because only the modes need putting back.
  ArmTerminalRestore(STDERR_FILENO, "", STDIN_FILENO, saved);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &keys);
  asked();
  LineRead read = ReadKeysRaw(take);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // Only after the modes are back; until then the handlers still have to restore them.
  DisarmTerminalRestore();
  return read;
}

std::string LocalTimeIso8601() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  long offset_min = local.tm_gmtoff / 60;
  // The sign is printed apart, so hours and minutes come from the absolute value: -12600 seconds
  // is -210 minutes, off is 210, and the text ends in "-03:30".
  long off = offset_min < 0 ? -offset_min : offset_min;
  std::array<char, 96> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec, offset_min < 0 ? '-' : '+', off / 60, off % 60);
  return text.data();
}

std::string UtcTimeStamp() {
  time_t now = time(nullptr);
  tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text.data();
}

std::string ErrorText(int err) {
  // These two are the program's own values, so they are tested before the system is asked for a
  // text.
  if (err == kNotRegularFile) return "not a regular file";
  if (err == kNotTheHeldFile) return "changed since it was opened";
  return std::system_category().message(err);
}

}  // namespace kb::platform
