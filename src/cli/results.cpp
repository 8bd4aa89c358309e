/*
 * Turns the outcomes of the commands into what is printed: a JSON object on a line of its own, or
 * text for a person, as JsonResults() says. That mode has to be set before the first result is
 * told. The helpers only build objects and strings; the public functions write them to standard
 * output and pass problems and messages to Say, SayLine or Note. The Finish functions also give
 * the exit status, where a failed write to standard output outranks the status of the outcome.
 */
#include "cli/results.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/messages.h"
#include "link/blocks.h"
#include "model/image_layout.h"
#include "model/image_text.h"
#include "platform/serial_ports.h"
#include "platform/visible_text.h"

namespace kb::cli {
namespace {

using Json = nlohmann::ordered_json;

// Null for a text that is absent.
Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

// One object on its line. Every character past ASCII is escaped, so that no
// byte of a name can act on the terminal it is shown on, and a byte that is
// not UTF-8 becomes U+FFFD.
bool PrintJson(const Json& object) {
  // The indent of -1 keeps the object free of line breaks, and a line end inside a string is
  // escaped, so a script can read line by line. With the library's default error handler a byte
  // that is not UTF-8 would throw instead.
  return WriteStandardOutput(object.dump(-1, ' ', true, Json::error_handler_t::replace) + "\n");
}

std::string_view HowName(platform::PortHolder::How how) {
  switch (how) {
    case platform::PortHolder::How::kOpen: return "open";
    case platform::PortHolder::How::kLocked: return "locked";
    case platform::PortHolder::How::kLockFile: return "lock file";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new one is not handled.
  return "";
}

std::string Access(const platform::SerialPortInfo& port) {
  // Tested first, so that a port without a node is not reported as a matter of permission.
  if (!port.present) return "no device node";
  if (port.may_open) return "you may open it";
  return "permission denied (group " + port.group + ")";
}

// "free", or "in use by minicom (pid 4242), ModemManager (pid 812)".
std::string Holders(const platform::SerialPortInfo& port) {
  if (port.holders.empty()) return "free";
  std::string text = "in use by ";
  for (std::size_t i = 0; i < port.holders.size(); ++i)
    text += (i ? ", " : "") + platform::HolderText(port.holders[i]);
  return text;
}

// "/dev/ttyUSB0  /dev/serial/by-id/usb-FTDI_...  /dev/serial/by-path/pci-...  ftdi_sio
// USB 0403:6001 "FT232R USB UART"  you may open it  free"
std::string PortLine(const platform::SerialPortInfo& port) {
  std::string line = port.device;
  // An empty text adds neither itself nor its two spaces, so a field's position in the line is not
  // fixed: without a by-id name the by-path name comes second.
  auto field = [&](const std::string& text) {
    if (!text.empty()) line += "  " + text;
  };
  field(port.by_id);
  field(port.by_path);
  field(port.driver);
  // Guarded here because "USB " in front of an empty id would no longer be empty, and field would
  // print it.
  if (!port.usb_id.empty())
    field("USB " + port.usb_id + (port.product.empty() ? "" : " \"" + port.product + "\""));
  field(Access(port));
  field(Holders(port));
  return line;
}

Json PortObject(const platform::SerialPortInfo& port) {
  // Made an array at once: a default Json is null, and a free port would then show null instead of
  // [].
  Json holders = Json::array();
  for (const platform::PortHolder& h : port.holders) {
    holders.push_back({{"name", TextOrNull(h.name)},
                       {"pid", h.pid > 0 ? Json(h.pid) : Json(nullptr)},
                       {"how", HowName(h.how)},
                       {"lock_file", TextOrNull(h.lock_file)}});
  }
  return {{"device", port.device},
          {"by_id", TextOrNull(port.by_id)},
          {"by_path", TextOrNull(port.by_path)},
          {"driver", TextOrNull(port.driver)},
          {"usb_id", TextOrNull(port.usb_id)},
          {"product", TextOrNull(port.product)},
          {"present", port.present},
          {"may_open", port.may_open},
          {"group", TextOrNull(port.group)},
          {"holders", holders}};
}

Json DifferenceObject(const exchange::Difference& d) {
  return {{"channel", d.channel > 0 ? Json(d.channel) : Json(nullptr)},
          {"field", d.field},
          {"a", d.a},
          {"b", d.b}};
}

// Picks the problems whose note flag equals notes. ImportObject calls it once with each value, so
// every problem lands in exactly one of its two lists.
Json ProblemList(const exchange::Outcome& outcome, bool notes) {
  Json list = Json::array();
  for (const exchange::TextProblem& p : outcome.problems) {
    if (p.note != notes) continue;
    list.push_back({{"line", p.problem.line}, {"column", p.problem.column}, {"text", p.problem.text}});
  }
  return list;
}

std::string BandName(char model) { return model == kUhf ? "UHF" : "VHF"; }

// "wrote OUT.RPD: 16 channels, VHF".
std::string ImportedLine(const exchange::Imported& imported) {
  int n = imported.channels;
  return "wrote " + (imported.out.empty() ? std::string("standard output") : imported.out) + ": " +
         std::to_string(n) + (n == 1 ? " channel, " : " channels, ") + BandName(imported.band);
}

// Whether imported holds a value decides "written" and the nulls; the status decides only whether
// the messages become the error. Two messages "a" and "b" give "a; b", and with kStatusDone the
// error is null whatever the messages.
Json ImportObject(const exchange::Outcome& outcome, const std::string& in, const std::string& out) {
  const auto& imported = outcome.imported;
  std::string error;
  if (outcome.status != exchange::kStatusDone) {
    for (const std::string& m : outcome.messages) error += (error.empty() ? "" : "; ") + m;
  }
  return {{"input", in},
          {"output", out},
          {"result", imported ? "written" : "not written"},
          {"channels", imported ? Json(imported->channels) : Json(nullptr)},
          {"band", imported ? Json(BandName(imported->band)) : Json(nullptr)},
          {"left_out", imported ? imported->left_out : 0},
          {"problems", ProblemList(outcome, false)},
          {"notes", ProblemList(outcome, true)},
          {"error", TextOrNull(error)}};
}

// The band of the set a radio held, by its model byte.
Json BandWord(const std::optional<std::uint8_t>& model) {
  // Null means that no model byte was read, which differs from "none" and "unknown": those are
  // readings of a byte that was.
  if (!model) return nullptr;
  EepEntry entry = EntryText(EntryForm(kEepModel), *model);
  if (entry == kModelVhf) return "VHF";
  if (entry == kModelUhf) return "UHF";
  if (entry == kNoModel) return "none";
  return "unknown";
}

// "differences" is the full count and "listed" the addresses kept, so 35 differences may come with
// 20 listed. The count is null when nothing was compared and 0 when a comparison found nothing.
Json RadioObject(const RadioOutcome& o, const RadioPlace& place) {
  Json listed = Json::array();
  for (const AddressDifference& d : o.differences) {
    listed.push_back({{"address", Hex4(d.address)},
                      {"place", PlaceOfDifference(d)},
                      {"radio", d.radio},
                      {"file", d.file}});
  }
  std::string error;
  for (const std::string& e : o.errors) error += (error.empty() ? "" : "; ") + e;
  return {{"port", place.port},
          {"by_path", TextOrNull(place.by_path)},
          {"round", place.round},
          {"file", place.file},
          {"serial", TextOrNull(o.serial)},
          {"band", BandWord(o.model)},
          {"result", o.result},
          {"stopped_at", o.at ? Json(Hex4(*o.at)) : Json(nullptr)},
          {"seconds", o.seconds},
          {"differences", o.differing ? Json(*o.differing) : Json(nullptr)},
          {"listed", listed},
          {"read_again", o.read_again},
          {"backup", TextOrNull(o.backup)},
          {"error", TextOrNull(error)}};
}

// The differences as a person reads them: one line each, then how many
// more there are.
std::string DifferenceLines(const RadioOutcome& o, const std::string& port) {
  std::string lines;
  // The line end is added after VisibleText, which therefore sees only the text of the line.
  for (const AddressDifference& d : o.differences)
    lines += platform::VisibleText(port + ": " + DifferenceText(d)) + "\n";
  std::size_t all = o.differing.value_or(0);
  // With 35 differing and 20 listed this says 15 more. The test also keeps the unsigned
  // subtraction from wrapping, and an absent count, taken as 0, adds no line.
  if (all > o.differences.size()) {
    lines += platform::VisibleText(port + ": \u2026 and " + std::to_string(all - o.differences.size()) +
                                   " more (--all-differences lists them)") +
             "\n";
  }
  return lines;
}

Json QualityObject(const LineQuality& q) {
  return {{"exchanges", q.exchanges},
          {"missing", q.missing},
          {"short", q.short_answers},
          {"differing", q.differing},
          {"fastest_ms", static_cast<double>(q.fastest_us) / 1000.0},
          {"median_ms", static_cast<double>(q.median_us) / 1000.0},
          {"slowest_ms", static_cast<double>(q.slowest_us) / 1000.0},
          {"cut_short", q.cut_short}};
}

Json BenchCheckObject(const BenchCheck& check) {
  Json steps = Json::array();
  std::string error;
  for (const CheckStep& step : check.steps) {
    steps.push_back({{"name", step.name}, {"passed", step.passed}, {"text", step.text}});
    // Only the first failed step becomes the error; later ones are still found in steps.
    if (!step.passed && error.empty()) error = step.name + ": " + step.text;
  }
  // A check can fall short of clean with no failed step to blame, and "failed" still needs a
  // reason beside it.
  if (!check.clean() && error.empty()) error = "the check did not end";
  return {{"port", check.port},
          {"device", TextOrNull(check.device)},
          {"by_path", TextOrNull(check.by_path)},
          {"serial", TextOrNull(check.serial)},
          {"band", BandWord(check.model)},
          {"result", check.clean() ? "passed" : "failed"},
          {"steps", steps},
          {"line", check.quality ? QualityObject(*check.quality) : Json(nullptr)},
          {"error", TextOrNull(error)}};
}

// Problems tied to a place in a file come first, then the messages about the run as a whole.
void SayProblems(const exchange::Outcome& outcome) {
  for (const exchange::TextProblem& p : outcome.problems) SayLine(exchange::ProblemLine(p.file, p.problem));
  for (const std::string& m : outcome.messages) Say(m);
}

}  // namespace

void AddJsonFlag(CLI::App& sub, bool& json) {
  json = false;
  // disable_flag_override makes CLI11 refuse a contradicting value such as --json=false.
  sub.add_flag("--json", json,
               "print the results for a script: one JSON object per line on standard output "
               "(see the manual page for the keys); a person's text then goes to standard "
               "error only when it is a terminal")
      ->disable_flag_override();
}

bool PrintBenchCheck(const BenchCheck& check) {
  if (JsonResults()) return PrintJson(BenchCheckObject(check));
  std::string lines;
  for (const auto& line : BenchCheckText(check)) lines += platform::VisibleText(line) + "\n";
  return WriteStandardOutput(lines);
}

bool PrintPort(const platform::SerialPortInfo& port) {
  if (JsonResults()) return PrintJson(PortObject(port));
  return WriteStandardOutput(platform::VisibleText(PortLine(port)) + "\n");
}

// The exported text is written as it is, without VisibleText, because it is data for another
// program. Problems are told even when that write failed.
int FinishExport(const exchange::Outcome& outcome) {
  bool written = WriteStandardOutput(outcome.out);
  SayProblems(outcome);
  return written ? outcome.status : kFileError;
}

int FinishDiff(const exchange::Outcome& outcome) {
  bool written = true;
  if (JsonResults()) {
    // Once a write fails, the && skips PrintJson for the remaining differences, and the failure
    // stays in written.
    for (const auto& d : outcome.differences) written = written && PrintJson(DifferenceObject(d));
  } else {
    std::string lines;
    for (const auto& d : outcome.differences) lines += platform::VisibleText(exchange::DifferenceLine(d)) + "\n";
    written = WriteStandardOutput(lines);
  }
  SayProblems(outcome);
  return written ? outcome.status : kFileError;
}

int FinishImport(const exchange::Outcome& outcome, const std::string& in, const std::string& out,
                 bool quiet) {
  bool written = WriteStandardOutput(outcome.out);
  if (JsonResults()) {
    written = written && PrintJson(ImportObject(outcome, in, out));
    // The JSON object already holds the problems and, after a failure, the messages, so the text
    // is repeated only where a person sees it.
    if (HumanTextShown()) SayProblems(outcome);
  } else {
    SayProblems(outcome);
  }
  // Stands after the problems, so they are told in any case, and before the "wrote" line, which
  // must not follow a failed write.
  if (!written) return kFileError;
  if (outcome.imported && !quiet && HumanTextShown()) Say(ImportedLine(*outcome.imported));
  return outcome.status;
}

// With JSON each radio gets its object, even one without differences; as text, standard output
// gets only difference lines.
void TellRadio(const RadioOutcome& outcome, const RadioPlace& place, bool quiet) {
  if (JsonResults()) {
    PrintJson(RadioObject(outcome, place));
  } else if (!outcome.differences.empty()) {
    WriteStandardOutput(DifferenceLines(outcome, place.port));
  }
  // Errors are told even when quiet is set; quiet holds back only the summary.
  for (const auto& line : outcome.errors) Note(line);
  if (!quiet && !outcome.summary.empty()) Note(outcome.summary);
}

}  // namespace kb::cli
