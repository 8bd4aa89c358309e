/*
 * Puts messages on standard error and results on standard output. One switch for the process, set
 * by SetJsonResults, decides through HumanTextShown whether Note speaks; Say, SayLine and Print do
 * not look at it. Text lines pass through VisibleText, while WriteStandardOutput leaves its bytes
 * as they are.
 */
#include "cli/messages.h"

#include <cerrno>
#include <cstdio>

#include "cli/subcommand.h"
#include "platform/std_streams.h"
#include "platform/visible_text.h"

namespace kb::cli {

void Say(std::string_view text) { SayLine("kb300prog: " + std::string(text)); }

void SayLine(std::string_view text) {
  std::string shown = platform::VisibleText(text);
  std::fprintf(stderr, "%s\n", shown.c_str());
  std::fflush(stderr);
}

namespace {
bool json_results = false;
}  // namespace

void SetJsonResults(bool json) { json_results = json; }
bool JsonResults() { return json_results; }
bool HumanTextShown() { return !json_results || platform::StderrIsTerminal(); }

void Note(std::string_view text) {
  if (HumanTextShown()) Say(text);
}

void Print(std::string_view text) {
  std::string shown = platform::VisibleText(text);
  std::fprintf(stdout, "%s\n", shown.c_str());
}

bool WriteStandardOutput(std::string_view bytes) {
  // Cleared so that an error left by an earlier call is not given as the reason.
  errno = 0;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  // The flush stands first so that it runs after a short write too. Its result counts, since bytes
  // that fwrite took may still be in the buffer and fail only here.
  written = std::fflush(stdout) == 0 && written;
  if (!written)
    Say("standard output: " + (errno != 0 ? platform::ErrorText(errno) : "cannot be written"));
  return written;
}

std::string UsageText(std::string_view command) {
  std::string text;
  auto line = [&](std::string_view rest) {
    text += text.empty() ? "usage: " : "       ";
    text += "kb300prog ";
    text += rest;
    text += '\n';
  };
  if (command.empty()) line("[options] [FILE.RPD]");
  for (const Subcommand& s : Subcommands()) {
    // A name that is not in the table matches nothing and gives an empty text.
    if (!command.empty() && s.name != command) continue;
    line(std::string(s.name) + (s.arguments.empty() ? "" : " ") + std::string(s.arguments));
  }
  return text;
}

int UsageError(std::string_view command, std::string_view what) {
  std::string help = command.empty() ? "kb300prog --help" : "kb300prog " + std::string(command) + " --help";
  // Only the message is made visible; the usage text goes out as built, because its line breaks
  // have to stay.
  std::string shown = platform::VisibleText(what);
  std::fprintf(stderr, "kb300prog: %s\n%sTry '%s' for more.\n", shown.c_str(),
               UsageText(command).c_str(), help.c_str());
  return kUsage;
}

}  // namespace kb::cli
