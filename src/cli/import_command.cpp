// kb300prog import IN -o OUT.RPD: a CSV or JSON text, or a channel list of
// the common open programming tool, checked as the grid checks typed values
// and written as a programming file only when it is taken whole (or with
// --skip-bad, without the refused rows).
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/outputs.h"
#include "cli/results.h"
#include "exchange/fields.h"
#include "exchange/set_files.h"
#include "platform/std_streams.h"

namespace kb::cli {
namespace {

// The parser writes straight into these fields through references, so the object they belong to
// has to outlive the parse.
struct ImportArguments {
  std::string file;
  std::string output;
  std::optional<std::string> base;
  std::string band;
  bool skip_bad = false;
  bool quiet = false;
  bool json = false;
};
// One instance for the process: AddImportOptions binds the parser to it, and CheckImport and
// RunImport read it after the parse, so they come in that order.
ImportArguments options;

}  // namespace

void AddImportOptions(CLI::App& sub) {
  // Back to the defaults before the fields are bound, so that a parser built a second time does
  // not start with the values of the first.
  options = ImportArguments{};
  sub.add_option("IN", options.file, "the text to import: .csv or .json");
  sub.add_option("-o,--output", options.output,
                 "the programming file to write, replaced only when the whole new one is on the disk "
                 "(- for standard output)")
      ->type_name("OUT.RPD");
  sub.add_option("--base", options.base,
                 "a CSV takes the radio-wide options (and unused channels, and the flags the other "
                 "tool's list has no column for) from this programming file, a JSON the options "
                 "it leaves out; by default from a new set of the band")
      ->type_name("BASE.RPD");
  sub.add_option("--band", options.band,
                 "the band of a CSV's set (and of a JSON's without Model); by default the base's, "
                 "else the first frequency's")
      ->type_name("VHF|UHF");
  sub.add_flag("--skip-bad", options.skip_bad, "leave out the rows that are refused and write the rest")
      ->disable_flag_override();
  sub.add_flag("-q,--quiet", options.quiet, "print problems and errors only, not the result line")
      ->disable_flag_override();
  AddJsonFlag(sub, options.json);
}

std::string CheckImport(const platform::HostOptions&) {
  // The option is not marked as required for the parser; a missing and an empty -o both end here
  // with the same message.
  if (options.output.empty()) return "import needs -o OUT.RPD";
  if (options.output == "-" && options.json)
    return "-o - and --json: standard output holds either the programming file or the JSON line";
  if (options.output == "-" && platform::StdoutIsTerminal())
    return "-o -: standard output is a terminal; a programming file goes to a file or a pipe";
  // The base is read as well as IN, so -o may name neither of them. With -o - the same call asks
  // whether standard output is one of these files.
  std::vector<std::string> inputs{options.file};
  if (options.base) inputs.push_back(*options.base);
  std::string err = OutputOverInput("-o " + options.output, options.output, inputs);
  if (!err.empty()) return err;
  const std::string& band = options.band;
  // An empty band passes: RunImport then leaves job.band unset, and the band follows from the base
  // or the frequencies.
  if (!band.empty() && !exchange::SameLetters(band, "VHF") && !exchange::SameLetters(band, "UHF"))
    return "--band is VHF or UHF, not '" + options.band + "'";
  return "";
}

int RunImport() {
  exchange::ImportJob job;
  job.in = options.file;
  // For - job.out stays at its default, while FinishImport below is handed the - as it was given.
  if (options.output != "-") job.out = options.output;
  job.base = options.base;
  // CheckImport lets through only VHF, UHF or nothing, so a name that is not UHF is VHF here.
  if (!options.band.empty()) job.band = exchange::SameLetters(options.band, "UHF") ? kUhf : kVhf;
  job.skip_bad = options.skip_bad;
  // Set before the import runs, because Note and HumanTextShown go by this switch.
  SetJsonResults(options.json);
  return FinishImport(exchange::RunImport(job), options.file, options.output, options.quiet);
}

}  // namespace kb::cli
