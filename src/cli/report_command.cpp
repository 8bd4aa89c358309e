// kb300prog report IN.RPD: the programming report of the file's set, the
// very bytes Print all sends, to the printer or to a file.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <optional>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/outputs.h"
#include "cli/set_file.h"
#include "platform/host_fs.h"
#include "platform/options.h"
#include "platform/platform.h"
#include "platform/printer.h"
#include "platform/std_streams.h"
#include "report/customer.h"
#include "report/printer_output.h"
#include "report/report.h"

namespace kb::cli {
namespace {

struct ReportOptions {
  std::string file;
  std::string customer;
  std::string printed_by;
  // Without a value the report goes to the printer; "-" is a value like any other until ToFile
  // looks at it.
  std::optional<std::string> output;   // -o FILE; "-" for standard output
  platform::HostOptions host;  // --printer given here
};
// CLI11 keeps references to these fields and fills them while parsing, so they have to outlast
// AddReportOptions.
ReportOptions options;

// "" or why a name is not one the customer window could have taken.
std::string CheckName(const char* option, const std::string& name) {
  if (name.size() > static_cast<std::size_t>(kNameMax))
    return std::string(option) + " takes at most " + std::to_string(kNameMax) + " characters";
  for (char c : name) {
    // Where char is signed, a byte such as 0xE9 would be -23, fall below 0x20 and be refused as a
    // control character.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return std::string(option) + " holds a control character";
  }
  return "";
}

// Dereferences options.output, so RunReport comes here only when it holds a value. The closing
// line is said for a named file alone; with "-" only the bytes go out.
int ToFile(const std::string& bytes) {
  if (*options.output == "-") return WriteStandardOutput(bytes) ? kDone : kFileError;
  if (int err = platform::WriteFileAtomic(*options.output, bytes, true); err != 0) {
    Say(*options.output + ": " + platform::ErrorText(err));
    return kFileError;
  }
  Say("the report of " + options.file + " is in " + *options.output);
  return kDone;
}

// One err carries the result of open, write and close, so the messages below serve a failure in
// any of them. An interruption ends as kFailed, the other failures as kFileError.
int ToPrinter(const std::string& bytes) {
  const std::string& destination = platform::Settings().printer;
  platform::PrintJob job;
  int err = platform::OpenPrinter(destination, job);
  // ENOENT has its own message only for the spool printer; for another destination it falls
  // through to the general error text.
  if (err == ENOENT && destination == platform::kSpoolPrinter) {
    Say(kNoSpooler);
    return kFileError;
  }
  // The write is an argument of the close, so it runs first, and the job is closed with its result
  // even when the write failed. A failed open skips both.
  if (err == 0) err = platform::ClosePrinter(job, platform::WritePrinter(job, bytes));
  if (err == EINTR) {
    Say("printer " + destination + ": interrupted");
    return kFailed;
  }
  if (err == ETIMEDOUT) {
    Say("printer " + destination + ": the job did not get through in " +
        std::to_string(platform::PrintWaitLimitMs() / 1000) + " s");
    return kFileError;
  }
  if (err != 0) {
    Say("printer " + destination + ": " + platform::ErrorText(err));
    return kFileError;
  }
  Say("the report of " + options.file + " went to the printer " + destination);
  return kDone;
}

}  // namespace

void AddReportOptions(CLI::App& sub) {
  // Clears what an earlier parse left, which an option omitted this time would otherwise keep.
  options = ReportOptions{};
  sub.add_option("IN.RPD", options.file, "the programming file to report");
  sub.add_option("--customer", options.customer, "the customer's name (at most 20 characters)")
      ->type_name("NAME");
  sub.add_option("--printed-by", options.printed_by, "who printed it (at most 20 characters)")
      ->type_name("NAME");
  platform::AddPrinterOption(sub, options.host);
  sub.add_option("-o,--output", options.output,
                 "write the report's bytes, exactly as Print all sends them, to FILE (- for "
                 "standard output) instead of the printer")
      ->type_name("FILE");
}

std::string CheckReport(const platform::HostOptions& given) {
  // The printer may have been named in either set of host options, so both count against -o.
  if (options.output && (options.host.printer || given.printer))
    return "-o and --printer: choose one";
  if (options.output && options.output->empty()) return "-o needs a file";
  if (options.output) {
    std::string err = OutputOverInput("-o " + *options.output, *options.output, {options.file});
    if (!err.empty()) return err;
  } else {
    // RunReport stores the option in Settings() only later, so the check makes the same choice
    // itself: the printer given here, else the setting.
    const std::string& printer = options.host.printer.value_or(platform::Settings().printer);
    if (std::string err = PrinterOverInput(printer, {options.file}); !err.empty()) return err;
  }
  if (std::string err = CheckName("--customer", options.customer); !err.empty()) return err;
  return CheckName("--printed-by", options.printed_by);
}

int RunReport() {
  Image image{};
  if (int status = LoadSetFile(options.file, image); status != kDone) return status;
  // Has to come before ToPrinter, which takes its destination from Settings().
  if (options.host.printer) platform::Settings().printer = *options.host.printer;
  std::string bytes = ReportBytes(options.customer, options.printed_by, platform::Today());
  return options.output ? ToFile(bytes) : ToPrinter(bytes);
}

}  // namespace kb::cli
