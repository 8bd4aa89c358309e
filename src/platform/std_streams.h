// The standard streams and the local time, as the command line uses them.
#pragma once

#include <string>

namespace kb::platform {

// Standard error is a terminal (progress is drawn in place there).
bool StderrIsTerminal();
// Standard output is a terminal.
bool StdoutIsTerminal();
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

// The local time now in ISO 8601 with its offset: 2026-12-23T22:48:12+01:00.
std::string LocalTimeIso8601();

// The time now in UTC, in the basic ISO 8601 form that fits a file name:
// 20261223T214812Z.
std::string UtcTimeStamp();

// The system's text for an errno value (or kNotRegularFile, kNotTheHeldFile).
std::string ErrorText(int err);

}  // namespace kb::platform
