// The standard streams and the local time, as the command line uses them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kb::platform {

// Standard error is a terminal (progress is drawn in place there).
bool StderrIsTerminal();
// Standard output is a terminal.
bool StdoutIsTerminal();
// Standard input is a terminal.
bool StdinIsTerminal();
// Standard output is the file at path (the same device and inode, through
// links): a shell's "> FILE" or ">> FILE".
bool StdoutIsFile(const std::string& path);

// The width in columns of the terminal standard error goes to; 0 when it is
// not known.
int StderrColumns();

enum class LineRead { Line, End, Interrupted };
// Reads one line from standard input, without its line end. An ending
// signal interrupts the wait (PendingTermination tells which).
LineRead ReadInputLine(std::string& line);

// Reads keys from the terminal on standard input as they are pressed: for
// the call the terminal neither echoes nor waits for Enter (Ctrl+C is still
// a signal), and what was typed before is dropped; its modes are put back
// before the call returns, and by the signal handlers when an ending signal
// ends the process at once. asked() runs once that mode is set (the
// question goes out then, so that no answer is dropped); each key's bytes
// then go to take() until it returns false (Line). End when the terminal
// is gone; an ending signal interrupts the wait.
LineRead ReadKeys(const std::function<void()>& asked,
                  const std::function<bool(std::string_view key)>& take);

// The local time now in ISO 8601 with its offset: 2026-12-23T22:48:12+01:00.
std::string LocalTimeIso8601();

// The time now in UTC, in the basic ISO 8601 form that fits a file name:
// 20261223T214812Z.
std::string UtcTimeStamp();

// The system's text for an errno value (or kNotRegularFile, kNotTheHeldFile).
std::string ErrorText(int err);

}  // namespace kb::platform
