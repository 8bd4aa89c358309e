// kb300prog diff A B: the differences between two sets, each a programming
// file, a CSV or a JSON text, one line each on standard output.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/outputs.h"
#include "cli/results.h"

namespace kb::cli {
namespace {

struct DiffOptions {
  std::string a, b;
  bool json = false;
};
DiffOptions options;

}  // namespace

void AddDiffOptions(CLI::App& sub) {
  options = DiffOptions{};
  sub.add_option("A", options.a, "the first set: .RPD, .csv or .json");
  sub.add_option("B", options.b, "the second set: .RPD, .csv or .json");
  AddJsonFlag(sub, options.json);
}

std::string CheckDiff(const platform::HostOptions&) {
  return StandardOutputOverInput({options.a, options.b});
}

int RunDiff() {
  SetJsonResults(options.json);
  return FinishDiff(exchange::RunDiff({options.a, options.b}));
}

}  // namespace kb::cli
