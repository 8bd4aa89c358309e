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

// "kb300prog: text" on standard error.
void Say(std::string_view text);
// A line on standard output.
void Print(std::string_view text);

// The usage lines: of one subcommand, or (empty name) of them all.
std::string UsageText(std::string_view command);
// Says what is wrong and how the command is used; returns kUsage.
int UsageError(std::string_view command, std::string_view what);

}  // namespace kb::cli
