// Each subcommand's result turned into what is printed, in one place: the
// lines a person reads and, under --json, one JSON object per line on
// standard output for a script, both from the same value. The keys of each
// object are fixed; a text that is absent is null.
#pragma once

#include <string>

#include "cli/bench_check.h"
#include "cli/radio_job.h"
#include "cli/radio_place.h"
#include "exchange/commands.h"

namespace CLI {
class App;
}

namespace kb::platform {
struct SerialPortInfo;
}

namespace kb::cli {

// --json for a subcommand, into json.
void AddJsonFlag(CLI::App& sub, bool& json);

// read, write, verify: a radio's outcome, its differences on standard
// output and its errors and (unless quiet) its result line on standard
// error; or its object
//   {port, by_path (text or null), round (a number), file, serial (text or
//    null), band ("VHF", "UHF", "none" for a radio never programmed,
//    "unknown" for a model byte that names neither, or null when nothing
//    was read), result (the log's word: read, written, verified, would write,
//    differs, no answer, ...), stopped_at (the
//    block's address in hex, or null), seconds (a number), differences
//    (how many addresses differ, or null when nothing was compared),
//    listed (the differences shown, a list of {address, place, radio,
//    file}), read_again (a number), backup (text or null), error (text or
//    null)}.
void TellRadio(const RadioOutcome& outcome, const RadioPlace& place, bool quiet);

// check: a port's check, its lines, or its object
//   {port, device (the device it named, auto's port found; null when none
//    was), by_path (text or null), serial (text or null), band (as for a
//    radio), result ("passed" or "failed"), steps (a list of {name, passed,
//    text}), line (null, or the line's figures {exchanges, missing, short,
//    differing, fastest_ms, median_ms, slowest_ms, cut_short}), error (the
//    failed step's "name: text", or null)}.
// false when standard output could not be written.
bool PrintBenchCheck(const BenchCheck& check);

// ports: a port's line, or its object:
//   device, by_id, by_path, driver, usb_id, product (text or null),
//   present, may_open (true or false), group (text or null),
//   holders (a list of {name (text or null), pid (a number or null),
//   how ("open", "locked" or "lock file"), lock_file (text or null)}).
// false when standard output could not be written.
bool PrintPort(const platform::SerialPortInfo& port);

// export: the text on standard output, then the messages. The exit status.
int FinishExport(const exchange::Outcome& outcome);

// diff: each difference, a line or the object
//   {channel (1 to 99, or null for a radio-wide option), field, a, b},
// then the problems and messages of a side that could not be read. The
// exit status.
int FinishDiff(const exchange::Outcome& outcome);

// import: the problems, the messages and (unless quiet) the result line,
// or the object
//   {input, output, result ("written" or "not written"),
//    channels (a number, or null when nothing was written), band ("VHF",
//    "UHF" or null), left_out (a number), problems and notes (lists of
//    {line, column, text}), error (text or null)}.
// The exit status.
int FinishImport(const exchange::Outcome& outcome, const std::string& in, const std::string& out,
                 bool quiet);

}  // namespace kb::cli
