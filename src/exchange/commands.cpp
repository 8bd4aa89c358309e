/*
 * Carries out the export, import and diff jobs on files. Each job reads its input whole, up to a
 * size limit, converts it through a ProgramData set and returns an Outcome holding messages,
 * problems, status and any output meant for standard output. Nothing is printed here. An error
 * returns at once through Failed, which keeps the messages gathered so far, so a message has to be
 * added before that call.
 */
#include "exchange/commands.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "exchange/exchange.h"
#include "exchange/set_files.h"
#include "platform/host_fs.h"
#include "platform/std_streams.h"

namespace kb::exchange {
namespace {

// 8 << 20 is 8,388,608 bytes; an input of exactly that size is still accepted.
constexpr std::size_t kMaxInput = 8 << 20;

// When error is set, bytes may hold part of the file, so look at error first.
struct FileText {
  std::string bytes;
  std::string error;  // why it could not be read; "" when it was
};

FileText ReadInput(const std::string& path) {
  FileText f;
  bool too_large = false;
  int err = 0;
  bool ok = platform::ReadFileBlocks(
      path,
      [&](std::string_view block) {
        f.bytes.append(block);
        // Returning false ends the reading, so a huge file costs at most the limit plus one block
        // of memory.
        too_large = f.bytes.size() > kMaxInput;
        return !too_large;
      },
      &err);
  if (!ok) f.error = platform::ErrorText(err);
  // Tested last, so that the size message replaces any error text from the read that was cut
  // short.
  if (too_large) f.error = "larger than any programming set or channel list";
  return f;
}

bool HasExtension(const std::string& path, std::string_view ext) {
  // Without this test a path shorter than the extension would make the iterator below start before
  // the string.
  if (path.size() < ext.size()) return false;
  // Only the path's side is lowered: "SET.JSON" matches ".json", but ext itself must be given in
  // lower case.
  return std::equal(ext.begin(), ext.end(), path.end() - static_cast<std::ptrdiff_t>(ext.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

enum class InputKind { ProgramFile, Csv, Json };

InputKind KindOfInput(const std::string& path, std::string_view bytes) {
  // Content goes before the name, so a programming file called "list.csv" is still recognised as
  // one.
  if (LooksLikeProgramFile(bytes)) return InputKind::ProgramFile;
  if (HasExtension(path, ".json")) return InputKind::Json;
  if (HasExtension(path, ".csv")) return InputKind::Csv;
  // With no telling extension the first character that is not blank decides: "{" means JSON, and
  // anything else, an empty file included, is taken as CSV.
  std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '{' ? InputKind::Json : InputKind::Csv;
}

// A programming file as a set; the message when it cannot be had.
std::optional<ProgramData> LoadProgramFile(const std::string& path, const FileText& text, Outcome& outcome) {
  if (!text.error.empty()) {
    outcome.messages.push_back((path + ": " + text.error));
    return std::nullopt;
  }
  SetRead read = SetFromFileBytes(text.bytes);
  if (read.fault.empty()) return read.set;
  outcome.messages.push_back(path + ": " + read.fault);
  return std::nullopt;
}

std::optional<ProgramData> LoadProgramFile(const std::string& path, Outcome& outcome) {
  return LoadProgramFile(path, ReadInput(path), outcome);
}

// Works on a copy, so a caller can hand over its outcome and return the result in one step.
Outcome Failed(Outcome outcome) {
  outcome.status = kStatusFileError;
  return outcome;
}

// The problems of an import, each on its line; false when the set may not be taken.
bool Reported(const std::string& file, const ImportResult& result, Outcome& outcome) {
  // The last member tells a note (true) from a problem (false). The return value comes from
  // writable alone, so problems may be listed for a set that is still taken.
  for (const Problem& p : result.problems) outcome.problems.push_back({file, p, false});
  for (const Problem& p : result.notes) outcome.problems.push_back({file, p, true});
  return result.writable;
}

ImportResult ImportText(InputKind kind, std::string_view bytes, const ImportOptions& options) {
  return kind == InputKind::Json ? ImportJson(bytes, options) : ImportCsv(bytes, options);
}

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::optional<Format> FormatNamed(const std::string& name) {
  if (name == "csv") return Format::Csv;
  if (name == "json") return Format::Json;
  if (name == "locations") return Format::Locations;
  return std::nullopt;
}

Outcome RunExport(const ExportJob& job) {
  Outcome outcome;
  auto set = LoadProgramFile(job.in, outcome);
  if (!set) return Failed(outcome);
  // A named format wins over the output's extension. The location list is never inferred; it has
  // to be asked for by name.
  Format format = job.format.value_or(job.out && HasExtension(*job.out, ".json") ? Format::Json : Format::Csv);
  std::string text;
  std::vector<std::string> lost;
  switch (format) {
    case Format::Csv: text = ExportCsv(*set); break;
    case Format::Json: text = ExportJson(*set); break;
    case Format::Locations: text = ExportLocationList(*set, lost); break;
  }
  // What the location list could not carry is reported, but the export still goes on and succeeds.
  for (const std::string& line : lost) outcome.messages.push_back(job.in + ": " + line);
  if (!job.out) {
    outcome.out = text;
    return outcome;
  }
  if (int err = platform::WriteFileAtomic(*job.out, text, true)) {
    outcome.messages.push_back((*job.out + ": " + platform::ErrorText(err)));
    return Failed(outcome);
  }
  return outcome;
}

Outcome RunImport(const ImportJob& job) {
  Outcome outcome;
  FileText in = ReadInput(job.in);
  if (!in.error.empty()) {
    outcome.messages.push_back((job.in + ": " + in.error));
    return Failed(outcome);
  }
  InputKind kind = KindOfInput(job.in, in.bytes);
  if (kind == InputKind::ProgramFile) {
    outcome.messages.push_back((job.in + ": a programming file; import reads CSV or JSON"));
    return Failed(outcome);
  }
  ImportOptions options;
  options.band = job.band;
  options.skip_bad = job.skip_bad;
  if (job.base) {
    // The base must be a programming file. It is loaded before the import because the band and the
    // channels' hidden flags can come from it.
    options.base = LoadProgramFile(*job.base, outcome);
    if (!options.base) return Failed(outcome);
  }
  ImportResult result = ImportText(kind, in.bytes, options);
  std::string out_name = job.out.value_or("standard output");
  if (!Reported(job.in, result, outcome)) {
    // Where --skip-bad would write what is left, say so.
    bool rest = !result.unreadable && !job.skip_bad && !(result.taken == 0 && result.left_out > 0);
    outcome.messages.push_back(job.in + ": " + Count(result.problems.size(), "problem", "problems") + "; " +
                               out_name + " not written" + (rest ? " (--skip-bad writes the rest)" : ""));
    return Failed(outcome);
  }
  // Rows were left out and none remained, so no file is written. An input with no rows at all has
  // left_out 0 and passes this test.
  if (result.taken == 0 && result.left_out > 0) {
    outcome.messages.push_back(job.in + ": no " + (result.kind == TextKind::Json ? "channel" : "row") +
                               " left to import; " + out_name + " not written");
    return Failed(outcome);
  }
  std::string bytes = FileBytesOfSet(result.set);
  if (!job.out) {
    outcome.out = bytes;
  } else if (int err = platform::WriteFileAtomic(*job.out, bytes, true)) {
    outcome.messages.push_back((*job.out + ": " + platform::ErrorText(err)));
    return Failed(outcome);
  }
  // Channels left out do not fail the job once the set is written; the message is a reminder.
  if (result.left_out > 0) {
    outcome.messages.push_back((job.in + ": " + Count(static_cast<std::size_t>(result.left_out), "channel", "channels") +
                                     " left out, as listed above"));
  }
  Imported& imported = outcome.imported.emplace();
  imported.out = job.out.value_or("");
  // Counts the channels in use in the finished set, which need not equal the number of rows taken.
  for (int k = 0; k < result.set.MaxChNo && k < kChannelSlots - 1; ++k)
    imported.channels += ChannelInUse(result.set.ChBuf[static_cast<std::size_t>(k)]) ? 1 : 0;
  imported.band = result.set.MODEL;
  imported.left_out = result.left_out;
  return outcome;
}

Outcome RunDiff(const DiffJob& job) {
  Outcome outcome;
  struct Side {
    std::string path;
    // The text is kept with its side, so that telling the kind and loading the set work on the
    // same bytes without a second read.
    FileText text;
    InputKind kind = InputKind::ProgramFile;
    std::optional<ProgramData> set;
  };
  std::array<Side, 2> sides{Side{job.a, ReadInput(job.a), InputKind::ProgramFile, std::nullopt},
                            Side{job.b, ReadInput(job.b), InputKind::ProgramFile, std::nullopt}};
  for (Side& s : sides) {
    if (!s.text.error.empty()) {
      outcome.messages.push_back((s.path + ": " + s.text.error));
      return Failed(outcome);
    }
    s.kind = KindOfInput(s.path, s.text.bytes);
  }
  // A CSV side carries channels only: it takes the rest from the other side.
  std::array<int, 2> order = sides[0].kind == InputKind::Csv ? std::array<int, 2>{1, 0} : std::array<int, 2>{0, 1};
  for (int i : order) {
    Side& s = sides[static_cast<std::size_t>(i)];
    if (s.kind == InputKind::ProgramFile) {
      s.set = LoadProgramFile(s.path, s.text, outcome);
    } else {
      ImportOptions options;
      const Side& other = sides[static_cast<std::size_t>(1 - i)];
      if (s.kind == InputKind::Csv && other.set) options.base = other.set;
      ImportResult result = ImportText(s.kind, s.text.bytes, options);
      // A refused import leaves the set empty, so the next test returns with the reported problems
      // still in the outcome.
      if (Reported(s.path, result, outcome)) s.set = result.set;
    }
    if (!s.set) return Failed(outcome);
  }
  // A CSV side has no settings of its own beyond its channels, so comparing them would say nothing
  // about the file.
  bool options = sides[0].kind != InputKind::Csv && sides[1].kind != InputKind::Csv;
  outcome.differences = DiffSets(*sides[0].set, *sides[1].set, options);
  outcome.problems.clear();  // notes of an import (names dropped) do not matter here
  // Differences get a status of their own, distinct from both success and a file error.
  outcome.status = outcome.differences.empty() ? kStatusDone : kStatusDiffer;
  return outcome;
}

}  // namespace kb::exchange
