/*
 * Turns the arguments and the settings files into one decision: exit with a status, run a
 * subcommand or start the editor. BuildParser fills a Parser with the general options and one
 * CLI11 subcommand per entry of Subcommands(); ParseCommandLine parses into it and checks the
 * result step by step; Main acts on what comes back. The Parser's subs and sub_help run parallel
 * to Subcommands(), so the one index from ChosenIndex serves all three. Settings files are read
 * only after help, the version and an unknown command have been answered.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <sstream>

#include "cli/editor_start.h"
#include "cli/messages.h"
#include "cli/parser.h"
#include "cli/settings_file.h"
#include "platform/host_fs.h"
#include "platform/options.h"
#include "platform/real.h"
#include "platform/serial.h"
#include "sim/sim_line.h"
#include "version.h"

namespace kb::cli {
namespace {

constexpr const char* kDescription =
    "Programs KB300V (VHF) and KB300U (UHF) radios over a serial cable. Without a\n"
    "subcommand it starts the full-screen editor, with FILE.RPD open when given.\n"
    "The display variant is read from video.cfg in the current directory.";

constexpr const char* kGeneralFooter =
    "The general options of kb300prog --help (--com1, --com2, --sound, --printer,\n"
    "--drive, --fast-link, --config, --no-config) are taken here too.";

constexpr const char* kStartFooter =
    "Without a radio: --port sim (or --com1 sim for the editor) is a simulated radio\n"
    "inside the program, its memory in a file with --port sim:FILE; kb300-radiosim\n"
    "simulates a radio with its adaptor on a pseudo-terminal (kb300-radiosim --help).\n"
    "At the bench, kb300prog check tests the cable, the adaptor's echo, the radio and\n"
    "the line's quality before the first radio is written.";

constexpr std::size_t kHelpWidth = 79;
constexpr std::size_t kNameColumn = 24;

// The help: the program's own usage lines with every form listed, and the
// descriptions wrapped to the terminal's usual width.
class Formatter : public CLI::Formatter {
 public:
  Formatter() { column_width(kNameColumn); }
  std::string make_usage(const CLI::App* app, std::string) const override {
    // Only the program itself has no parent; the empty name asks for its usage lines instead of a
    // subcommand's.
    return "\n" + UsageText(app->get_parent() ? app->get_name() : "");
  }
  std::string make_option_opts(const CLI::Option* opt) const override {
    if (opt->get_positional()) return "";
    std::string opts = CLI::Formatter::make_option_opts(opt);
    // A list of allowed values is in the description already.
    if (auto from = opts.find(":{"); from != std::string::npos)
      opts.erase(from, opts.find('}', from) + 1 - from);
    return opts;
  }
  std::string make_option_desc(const CLI::Option* opt) const override {
    std::string wrapped, line;
    std::istringstream words(opt->get_description());
    for (std::string word; words >> word;) {
      // A line holds 79 - 24 = 55 characters: after 50, a word of 4 still fits (50 + 1 + 4), one
      // of 5 starts a new line. A word longer than 55 is not split.
      if (!line.empty() && line.size() + 1 + word.size() > kHelpWidth - kNameColumn) {
        wrapped += line + "\n";
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    return wrapped + line;
  }
};

void AddHelp(CLI::App& app, bool& help) {
  // Removes CLI11's own help flag, which leaves parse() by an exception that ParseCommandLine
  // would report as a usage error. The plain bool is looked at after parsing instead.
  app.set_help_flag();
  app.add_flag("-h,--help", help, "show this text and exit")
      ->disable_flag_override()
      ->configurable(false);
}

}  // namespace

// The options are bound by reference to members of p, so p must stay where it is until parsing is
// done.
void BuildParser(Parser& p) {
  p.app.description(kDescription);
  p.app.footer(kStartFooter);
  p.app.formatter(std::make_shared<Formatter>());
  AddHelp(p.app, p.help);
  p.app.add_flag("--version", p.version, "show the version and exit")
      ->disable_flag_override()
      ->configurable(false);
  p.app.add_option("--config", p.config,
                   "read the settings from FILE instead of the user's and the system's "
                   "settings file")
      ->type_name("FILE")
      ->configurable(false);
  p.app.add_flag("--no-config", p.no_config, "read no settings file")
      ->disable_flag_override()
      ->configurable(false);
  platform::AddHostOptions(p.app, p.host);
  p.app.add_option("FILE.RPD", p.file, "the programming file to open in the editor");
  // Must come before add_subcommand, since a CLI11 subcommand copies this setting when it is
  // created. It lets general options follow the subcommand's name.
  p.app.fallthrough();
  p.app.require_subcommand(0, 1);
  for (const Subcommand& s : Subcommands()) {
    CLI::App* sub = p.app.add_subcommand(std::string(s.name), std::string(s.summary));
    // AddHelp keeps a reference to the bool; on the heap it stays in place when the vector grows.
    p.sub_help.push_back(std::make_unique<bool>(false));
    AddHelp(*sub, *p.sub_help.back());
    s.add_options(*sub);
    sub->footer(kGeneralFooter);
    p.subs.push_back(sub);
  }
  NoteDefaults(p);
}

namespace {

// The subcommand parsed, by its index in Subcommands(); -1 for none.
int ChosenIndex(const Parser& p) {
  for (std::size_t i = 0; i < p.subs.size(); ++i)
    if (p.subs[i]->parsed()) return static_cast<int>(i);
  return -1;
}

std::string_view ChosenName(const Parser& p) {
  int i = ChosenIndex(p);
  return i < 0 ? std::string_view() : Subcommands()[static_cast<std::size_t>(i)].name;
}

// A lone word that names no file was most likely meant as a subcommand.
bool LooksLikeACommand(const std::string& arg) {
  // "reed" is taken for a mistyped subcommand; "./reed", "reed.rpd" or an existing file named
  // "reed" goes on to the editor.
  return arg.find_first_of("./") == std::string::npos &&
         platform::KindOf(arg) == platform::PathKind::Missing;
}

std::string MissingPositional(const CLI::App& sub) {
  // Every positional of a subcommand is obligatory: export without its file gives "IN.RPD is
  // missing".
  for (const CLI::Option* o : sub.get_options()) {
    if (o->get_positional() && o->count() == 0) return o->get_name() + " is missing";
  }
  return "";
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  SetJsonResults(false);
  Parser p;
  BuildParser(p);
  ParsedCommandLine out;
  try {
    p.app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    out.status = UsageError(ChosenName(p), e.what());
    return out;
  }
  int chosen = ChosenIndex(p);
  std::string_view name = ChosenName(p);
  // A word the subcommand has no place for falls through to the program's FILE.RPD: "export A.RPD
  // B.RPD" leaves B.RPD here.
  if (chosen >= 0 && p.file) {
    out.status = UsageError(name, "unexpected argument '" + *p.file + "'");
    return out;
  }
  // Both "--help export" and "export --help" show the help of export, and neither needs its file,
  // since missing positionals are looked for later.
  if (p.help || (chosen >= 0 && *p.sub_help[static_cast<std::size_t>(chosen)])) {
    const CLI::App* shown = chosen >= 0 ? p.subs[static_cast<std::size_t>(chosen)] : &p.app;
    out.status = WriteStandardOutput(shown->help()) ? kDone : kFailed;
    return out;
  }
  if (p.version) {
    std::string version = "kb300prog " + std::string(KB_VERSION) + "\n";
    out.status = WriteStandardOutput(version) ? kDone : kFailed;
    return out;
  }
  if (chosen < 0 && p.file && LooksLikeACommand(*p.file)) {
    out.status = UsageError("", "unknown command '" + *p.file + "'");
    return out;
  }
  // A subcommand's options may clash with the general ones typed, not with
  // those that only a settings file gives.
  const platform::HostOptions typed = p.host;
  if (int status = ReadSettingsFiles(p); status >= 0) {
    out.status = status;
    return out;
  }
  if (std::string err = platform::ApplyHostOptions(p.host); !err.empty()) {
    out.status = UsageError(name, err);
    return out;
  }
  if (chosen >= 0) {
    const Subcommand& s = Subcommands()[static_cast<std::size_t>(chosen)];
    const CLI::App& sub = *p.subs[static_cast<std::size_t>(chosen)];
    std::string err = MissingPositional(sub);
    // The subcommand's own check runs only when all its positionals have values, so it can use
    // them without testing for that.
    if (err.empty()) err = WithOrigin(p, sub, s.check(typed));
    if (!err.empty()) {
      out.status = UsageError(name, err);
      return out;
    }
    out.command = &s;
  }
  // Taken while the Parser still exists; RunConfig prints these settings later.
  KeepSettings(SettingsInForce(p));
  out.file = p.file;
  return out;
}

int Main(int argc, char** argv) {
  ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (parsed.status >= 0) return parsed.status;
  if (!parsed.command) return RunEditor(parsed.file);
  platform::InstallCommandLine();
  // The serial line is built on the installed platform's clock, so InstallCommandLine has to come
  // first. The editor branch above does its own installing.
  platform::InstallSerial(sim::MakeLineWithSimulator(*platform::Installed().clock));
  return parsed.command->run();
}

}  // namespace kb::cli
