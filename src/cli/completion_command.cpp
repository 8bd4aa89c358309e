// kb300prog completion bash: the bash completion script, made from the
// parser itself so that it knows every subcommand and option there is.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>

#include "cli/bash_completion.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/parser.h"
#include "platform/host_fs.h"
#include "platform/std_streams.h"

namespace kb::cli {
namespace {

struct CompletionOptions {
  std::string shell;
  std::optional<std::string> output;  // -o FILE; "-" for standard output
};
CompletionOptions options;

}  // namespace

void AddCompletionOptions(CLI::App& sub) {
  options = CompletionOptions{};
  sub.add_option("SHELL", options.shell, "the shell: bash")->check(CLI::IsMember({"bash"}));
  sub.add_option("-o,--output", options.output,
                 "write the script to FILE, replaced when the whole script is on the disk (- or "
                 "none: standard output)")
      ->type_name("FILE");
}

std::string CheckCompletion(const platform::HostOptions&) {
  if (options.output && options.output->empty()) return "-o needs a file";
  return "";
}

int RunCompletion() {
  // Building the parser again puts the options back to their defaults.
  const std::optional<std::string> output = options.output;
  Parser parser;
  BuildParser(parser);
  const std::string script = BashCompletion(parser.app);
  if (!output || *output == "-") {
    std::fwrite(script.data(), 1, script.size(), stdout);
    return std::fflush(stdout) == 0 ? kDone : kFileError;
  }
  if (int err = platform::WriteFileAtomic(*output, script, true); err != 0) {
    Say(*output + ": " + platform::ErrorText(err));
    return kFileError;
  }
  return kDone;
}

}  // namespace kb::cli
