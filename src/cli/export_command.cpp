// kb300prog export IN.RPD: the file's set as CSV, JSON or the other tool's
// channel list, to standard output or to a file written atomically.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/outputs.h"
#include "cli/results.h"

namespace kb::cli {
namespace {

struct ExportOptions {
  std::string file;
  std::optional<std::string> output;
  std::string format;
};
ExportOptions options;

}  // namespace

void AddExportOptions(CLI::App& sub) {
  // The variable outlives any one parser, so values from an earlier parse are cleared each time
  // the options are added.
  options = ExportOptions{};
  sub.add_option("IN.RPD", options.file, "the programming file to export");
  sub.add_option("-o,--output", options.output,
                 "write the text to FILE, replaced when the whole text is on the disk (- or none: "
                 "standard output)")
      ->type_name("FILE");
  sub.add_option("--format", options.format,
                 "csv (the channels in use, one row each), json (the whole set) or locations (the "
                 "channels in use as the common open programming tool's CSV); by default json "
                 "when FILE ends in .json, else csv")
      ->type_name("csv|json|locations");
}

std::string CheckExport(const platform::HostOptions&) {
  if (options.output && options.output->empty()) return "-o needs a file";
  // The output, named or standard, is checked against the input file before the export starts.
  std::string err = options.output
                        ? OutputOverInput("-o " + *options.output, *options.output, {options.file})
                        : StandardOutputOverInput({options.file});
  if (!err.empty()) return err;
  // An empty format passes: it means that --format was not given, and the default is settled
  // later.
  if (!options.format.empty() && !exchange::FormatNamed(options.format))
    return "--format is csv, json or locations, not '" + options.format + "'";
  return "";
}

int RunExport() {
  exchange::ExportJob job;
  job.in = options.file;
  // "-" and no -o at all both leave job.out unset, which stands for standard output.
  if (options.output && *options.output != "-") job.out = options.output;
  // CheckExport has already turned away a name that FormatNamed does not know, so only an empty
  // one can come without a format here.
  job.format = exchange::FormatNamed(options.format);
  return FinishExport(exchange::RunExport(job));
}

}  // namespace kb::cli
