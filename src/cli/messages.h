// What the command line says: one line per message on standard error, the
// program's name first; results for scripts on standard output.
#pragma once

#include <string>
#include <string_view>

namespace kb::cli {

// Exit statuses.
constexpr int kDone = 0;
constexpr int kFailed = 1;     // no answer, a block failed, differences, interrupted
constexpr int kUsage = 2;
constexpr int kFileError = 3;  // a file could not be read or written, or is not a programming file

// "kb300prog: text" on standard error. Every text that goes out here and
// below may hold outside text (names, values): its control characters are
// made visible.
void Say(std::string_view text);
// A line on standard error without the program's name.
void SayLine(std::string_view text);
// A line on standard output.
void Print(std::string_view text);

// Under --json the results go to standard output as JSON lines, one per
// radio, port or difference (results.h); set as the subcommand starts.
void SetJsonResults(bool json);
bool JsonResults();
// Whether what a person reads of the results (progress, result lines, the
// messages that a JSON line carries too) is shown on standard error:
// always without --json, with it only when standard error is a terminal,
// so that a script reading both streams gets its JSON lines alone. What no
// JSON line carries (a file that cannot be read, say) is said anyway.
bool HumanTextShown();
// Says the text as Say does where HumanTextShown().
void Note(std::string_view text);
// The bytes on standard output as they stand, flushed; false after saying
// "standard output: " and the reason when they could not all be written.
bool WriteStandardOutput(std::string_view bytes);

// The usage lines: of one subcommand, or (empty name) of them all.
std::string UsageText(std::string_view command);
// Says what is wrong and how the command is used; returns kUsage.
int UsageError(std::string_view command, std::string_view what);

}  // namespace kb::cli
