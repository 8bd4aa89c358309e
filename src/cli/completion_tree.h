// What the command line takes at each place, read from its parser, so that
// a shell's completion follows every option and subcommand the parser has.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace kb::cli {

// The values an option or a positional argument takes.
struct ValueCompletion {
  // Fixed words ("csv", "COM1"); a word ending in ':' ("sim:") is followed
  // by a file name.
  std::vector<std::string> words;
  bool devices = false;                 // serial devices
  bool files = false;                   // file names (and directories)
  std::vector<std::string> extensions;  // of those files, in lower case; none: any file
  bool directories = false;             // directories only
  bool operator==(const ValueCompletion&) const = default;
};

struct OptionCompletion {
  std::vector<std::string> names;        // "-o", "--output"
  std::optional<ValueCompletion> value;  // none for a flag
  bool shown = true;                     // false for an option kept out of the help
};

struct CommandCompletion {
  std::string name;  // "" for the program itself
  bool shown = true;
  // Its own options, then those of the program that it takes too.
  std::vector<OptionCompletion> options;
  std::vector<ValueCompletion> positionals;
  bool last_repeats = false;  // the last positional takes any number of values
};

// The values of an option or positional as its help names them:
// - a set of allowed values (CLI::IsMember): those words;
// - a value name of alternatives, "csv|json" or "DEV|COM1|COM2": DEV is a
//   serial device (or the simulated radio), NAME.EXT a file of that
//   extension, FILE any file, DIR a directory, N or NNNNNN a number (nothing
//   to offer), anything else that word;
// - a value name in small letters ("keep"): that word;
// - otherwise DEV, DIR, or files: of the extension in the value name
//   (IN.RPD), else of those its description names (".csv or .json"), else
//   any.
ValueCompletion ValueOf(const CLI::Option& option);

// The program, then each of its subcommands.
std::vector<CommandCompletion> CompletionTree(const CLI::App& app);

}  // namespace kb::cli
