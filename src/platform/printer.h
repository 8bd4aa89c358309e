// The printer: a print job's bytes go to a file, a device, or the default
// print queue through the lp command.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kb::platform {

// The destination that spools to the default print queue; any other text
// names a file or a device.
inline constexpr std::string_view kSpoolPrinter = "lp";

// The longest a job may take to reach its destination, from the open to the
// end of lp: longer is a printer error (lp that cannot reach its print
// server, a device that takes nothing).
inline constexpr int kPrintWaitLimitMs = 30000;
// The limit in force: kPrintWaitLimitMs, shortened by tests.
int& PrintWaitLimitMs();

// One job on its way to the printer.
struct PrintJob {
  int fd = -1;           // the file or device, or lp's input
  pid_t spooler = -1;    // the lp process; -1 for a file or device
  std::string own_file;  // the regular file the job created or emptied
  std::int64_t deadline_ms = 0;  // monotonic: the end of the job's time
};

// Opens the destination for one job. A path is a file (created, or emptied
// when it exists) or a device (opened for writing, not truncated; a FIFO
// without a reader is refused rather than waited for). kSpoolPrinter starts
// `lp -o raw`, found on PATH as the shell finds it (a directory that may not
// be searched is passed over) and started without a shell in a process
// group of its own, which reads the job from a pipe. Returns 0 or the errno
// value of the failure (ENOENT when lp is found nowhere).
int OpenPrinter(const std::string& destination, PrintJob& job);

// Writes all the bytes; 0 or the errno value of the write that failed:
// ETIMEDOUT when the job's time ran out, EINTR when an ending signal came.
// A reader that has gone away (lp ended early) fails the write with EPIPE;
// it never ends the program.
int WritePrinter(PrintJob& job, std::string_view bytes);

// Ends the job. write_error is what its writes returned. A complete job is
// closed and lp, given the end of its input, is waited for until the job's
// time runs out; an incomplete one, or one whose time ran out, stops lp
// first (group and all), so that nothing half-sent is printed. Returns 0
// when the job was delivered (every write, the close and lp's exit status
// good), else the first error (EIO for a failing lp, ETIMEDOUT, EINTR); a
// file the job made is then removed. Where an ending signal ends the program
// at the next wait (the screens), it ends it here, once lp is ended.
int ClosePrinter(PrintJob& job, int write_error);

}  // namespace kb::platform
