#include "cli/messages.h"

#include <cstdio>

#include "cli/subcommand.h"

namespace kb::cli {

void Say(std::string_view text) {
  std::fprintf(stderr, "kb300prog: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

void Print(std::string_view text) {
  std::fprintf(stdout, "%.*s\n", static_cast<int>(text.size()), text.data());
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
    if (!command.empty() && s.name != command) continue;
    line(std::string(s.name) + (s.arguments.empty() ? "" : " ") + std::string(s.arguments));
  }
  return text;
}

int UsageError(std::string_view command, std::string_view what) {
  std::string help = command.empty() ? "kb300prog --help" : "kb300prog " + std::string(command) + " --help";
  std::fprintf(stderr, "kb300prog: %.*s\n%sTry '%s' for more.\n", static_cast<int>(what.size()),
               what.data(), UsageText(command).c_str(), help.c_str());
  return kUsage;
}

}  // namespace kb::cli
