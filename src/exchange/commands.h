// The jobs of the export, import and diff commands, from file names to what
// is to be printed and the exit status, so that the command line only reads
// its options and prints.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exchange/exchange.h"

namespace kb::exchange {

// Exit statuses of the jobs.
constexpr int kStatusDone = 0;
constexpr int kStatusDiffer = 1;     // diff: the sets are not the same
constexpr int kStatusFileError = 3;  // a file could not be read or written, or was refused

// A problem of a text, or a note of what was dropped from it.
struct TextProblem {
  std::string file;
  Problem problem;
  bool note = false;
};

// What an import wrote.
struct Imported {
  std::string out;    // the programming file; "" for standard output
  int channels = 0;   // channels in use
  char band = kVhf;   // MODEL
  int left_out = 0;   // rows or channels left out under skip_bad
};

struct Outcome {
  int status = kStatusDone;
  std::string out;  // for standard output
  // The problems of a text, then the messages for standard error, which
  // the command line says after the program's name.
  std::vector<TextProblem> problems;
  std::vector<std::string> messages;
  std::optional<Imported> imported;      // import: what was written
  std::vector<Difference> differences;  // diff
};

enum class Format { Csv, Json, Locations };
// "csv", "json" or "locations"; nullopt for anything else.
std::optional<Format> FormatNamed(const std::string& name);

struct ExportJob {
  std::string in;                 // a programming file
  std::optional<std::string> out;  // written atomically; standard output without one
  std::optional<Format> format;    // without one: by out's extension, else CSV
};
Outcome RunExport(const ExportJob& job);

struct ImportJob {
  std::string in;  // .csv or .json (else told apart by content)
  // The programming file, written atomically and only when the text is
  // taken; standard output without one.
  std::optional<std::string> out;
  std::optional<std::string> base;
  std::optional<char> band;  // MODEL
  bool skip_bad = false;
};
Outcome RunImport(const ImportJob& job);

struct DiffJob {
  std::string a, b;  // each a programming file, a CSV or a JSON text
};
Outcome RunDiff(const DiffJob& job);

}  // namespace kb::exchange
