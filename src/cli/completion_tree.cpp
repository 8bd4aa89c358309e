/*
 * Reads a CLI11 parser and records what can be typed at each place of its command line.
 * CompletionTree calls CommandOf for the program and for each named subcommand; CommandOf collects
 * the options through OptionOf and the positionals through ValueOf. ValueOf judges a value by the
 * text the help shows: a set of allowed words first, then the value name, and the description
 * last. No state is kept between calls, and the parser is not changed.
 */
#include "cli/completion_tree.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "sim/sim_line.h"

namespace kb::cli {
namespace {

constexpr std::string_view kDevice = "DEV";
constexpr std::string_view kAnyFile = "FILE";
constexpr std::string_view kDirectory = "DIR";

// The result has at least one part, "" for an empty text, so ValueOf may take the first without a
// test.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    std::size_t to = text.find(separator, from);
    parts.emplace_back(text.substr(from, to - from));
    if (to == std::string_view::npos) return parts;
    from = to + 1;
  }
}

// Without the cast a byte above 0x7F could reach the <cctype> functions as a negative number,
// which they do not allow.
bool Upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool Letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool LetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// N, or NNNNNN: the digits of a number, which no list of words holds.
bool NumberPlaceholder(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c == 'N'; });
}

// A name in capitals, such as IN or BASE_2.
bool Placeholder(std::string_view name) {
  return !name.empty() && Upper(name[0]) && std::all_of(name.begin(), name.end(), [](char c) {
           return Upper(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
         });
}

// The extension of a value name such as "IN.RPD": a placeholder, a dot and
// letters; "" for anything else, "12.5" among them.
std::string PlaceholderExtension(std::string_view name) {
  // The last dot counts and the part before it may hold no other: "A.B.CSV" gives "", as
  // Placeholder accepts no dot.
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || !Placeholder(name.substr(0, dot))) return "";
  std::string_view extension = name.substr(dot + 1);
  if (extension.empty() || !std::all_of(extension.begin(), extension.end(), Letter)) return "";
  return std::string(extension);
}

// The extensions that a description names as words of their own: ".csv or .json".
std::vector<std::string> ExtensionsNamed(std::string_view text) {
  std::vector<std::string> found;
  for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1)) {
    // A dot right after a letter or digit belongs to a word, such as "IN.RPD" or the end of a
    // sentence, and names no extension.
    if (dot > 0 && LetterOrDigit(text[dot - 1])) continue;
    std::size_t end = dot + 1;
    while (end < text.size() && LetterOrDigit(text[end])) ++end;
    if (end > dot + 1 && Letter(text[dot + 1]))
      found.emplace_back(text.substr(dot + 1, end - dot - 1));
  }
  return found;
}

void AddExtension(ValueCompletion& value, std::string extension) {
  // Lower case first, so that ".RPD" and ".rpd" end up as one entry.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  value.files = true;
  if (std::find(value.extensions.begin(), value.extensions.end(), extension) == value.extensions.end())
    value.extensions.push_back(extension);
}

// A serial device, or the simulated radio alone or with its memory file.
void AddDevices(ValueCompletion& value) {
  value.devices = true;
  value.words.emplace_back(sim::kSimulatorName);
  value.words.push_back(std::string(sim::kSimulatorName) + ":");
}

void AddAlternative(ValueCompletion& value, const std::string& alternative) {
  // The fixed names are tested before the general forms. "DEV|COM1|COM2" sets devices and adds the
  // simulator's words, then COM1 and COM2 reach the last branch and are offered as they stand.
  if (alternative == kDevice) {
    AddDevices(value);
  } else if (alternative == kAnyFile) {
    value.files = true;
  } else if (alternative == kDirectory) {
    value.directories = true;
  } else if (NumberPlaceholder(alternative)) {
    return;
  } else if (std::string extension = PlaceholderExtension(alternative); !extension.empty()) {
    AddExtension(value, extension);
  } else {
    value.words.push_back(alternative);
  }
}

// The words of a set of allowed values among the descriptions that CLI11
// appends to the value name: "MODE:{bell,none,pcspkr}".
std::vector<std::string> AllowedWords(const std::vector<std::string>& type_parts) {
  std::vector<std::string> words;
  for (std::size_t i = 1; i < type_parts.size(); ++i) {
    const std::string& part = type_parts[i];
    // The size is tested first: front() needs a character, and size() - 2 below would wrap around
    // for a shorter part.
    if (part.size() < 2 || part.front() != '{' || part.back() != '}') continue;
    for (std::string& w : Split(std::string_view(part).substr(1, part.size() - 2), ','))
      words.push_back(std::move(w));
  }
  return words;
}

OptionCompletion OptionOf(const CLI::Option& option) {
  OptionCompletion out;
  for (const std::string& s : option.get_snames()) out.names.push_back("-" + s);
  for (const std::string& l : option.get_lnames()) out.names.push_back("--" + l);
  if (option.get_items_expected_max() > 0) out.value = ValueOf(option);
  // CLI11 leaves an option with an empty group name out of the help.
  out.shown = !option.get_group().empty();
  return out;
}

bool Names(const CommandCompletion& command, const std::string& name) {
  return std::any_of(command.options.begin(), command.options.end(), [&](const OptionCompletion& o) {
    return std::find(o.names.begin(), o.names.end(), name) != o.names.end();
  });
}

CommandCompletion CommandOf(const CLI::App& app, const CLI::App* parent) {
  CommandCompletion out;
  if (parent) out.name = app.get_name();
  out.shown = !app.get_group().empty();
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional()) {
      out.positionals.push_back(ValueOf(*option));
      // Overwritten at each positional, so the last one decides.
      out.last_repeats = option->get_expected_max() > 1;
    } else {
      out.options.push_back(OptionOf(*option));
    }
  }
  if (!parent || !app.get_fallthrough()) return out;
  for (const CLI::Option* option : parent->get_options()) {
    if (option->get_positional()) continue;
    OptionCompletion taken = OptionOf(*option);
    // The subcommand's own option wins over the program's of the same name. Its -h and --help take
    // both names from the program's help option, which is then left out altogether.
    std::erase_if(taken.names, [&](const std::string& n) { return Names(out, n); });
    if (!taken.names.empty()) out.options.push_back(std::move(taken));
  }
  return out;
}

}  // namespace

ValueCompletion ValueOf(const CLI::Option& option) {
  std::vector<std::string> type_parts = Split(option.get_type_name(), ':');
  ValueCompletion value;
  value.words = AllowedWords(type_parts);
  // The allowed words settle it: SHELL of the completion command offers "bash" and never gets as
  // far as the file names below.
  if (!value.words.empty()) return value;
  // A positional is described by its own name, such as IN.RPD; an option by its value name, the
  // part before the first colon.
  std::string name = option.get_positional() ? option.get_name(true) : type_parts[0];
  if (std::vector<std::string> alternatives = Split(name, '|'); alternatives.size() > 1) {
    for (const std::string& a : alternatives) AddAlternative(value, a);
  } else if (name == kDevice) {
    AddDevices(value);
  } else if (name == kDirectory) {
    value.directories = true;
  } else if (!name.empty() && std::islower(static_cast<unsigned char>(name[0]))) {
    value.words.push_back(name);  // the one word it takes
  } else if (std::string extension = PlaceholderExtension(name); !extension.empty()) {
    AddExtension(value, extension);
  } else {
    // A of the diff command gets here, and its description ".RPD, .csv or .json" limits the files
    // to rpd, csv and json. A description without extensions leaves any file.
    value.files = true;
    for (std::string& e : ExtensionsNamed(option.get_description())) AddExtension(value, std::move(e));
  }
  return value;
}

std::vector<CommandCompletion> CompletionTree(const CLI::App& app) {
  std::vector<CommandCompletion> tree{CommandOf(app, nullptr)};
  // With a filter CLI11 lists subcommands whether parsed or not; the filter drops nameless ones,
  // which is how it stores option groups.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App* s) { return !s->get_name().empty(); }))
    tree.push_back(CommandOf(*sub, &app));
  return tree;
}

}  // namespace kb::cli
