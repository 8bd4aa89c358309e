/*
 * Gathers the host settings from environment variables and command-line options into one shared
 * object. AddHostOptions binds the options to a HostOptions that the parser fills;
 * ApplyHostOptions then reads the environment, lays the given options over it and replaces what
 * Settings() returns. Until that call, Settings() holds the defaults of HostSettings. The
 * remaining functions report which variable is set for an option, turn settings back into option
 * text and build the paths of the settings files.
 */
#include "platform/options.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/host_fs.h"

namespace kb::platform {
namespace {

// The same three words stand in the IsMember check of --sound; a new mode has to be added in both
// places.
bool ValidSound(std::string_view s) { return s == "bell" || s == "none" || s == "pcspkr"; }

// Empty text counts as off, while an unknown word gives nullopt so that the caller can report it.
// Case matters: "yes" is on, "Yes" is unknown.
std::optional<bool> ParseFlag(std::string_view s) {
  if (s == "1" || s == "yes" || s == "true" || s == "on") return true;
  if (s.empty() || s == "0" || s == "no" || s == "false" || s == "off") return false;
  return std::nullopt;
}

// "X=DIR" into the drive map; false when malformed.
bool AddDrive(std::string_view spec, std::map<char, std::string>& drives) {
  // Three characters at least, so the directory is never empty: "C=" is refused.
  if (spec.size() < 3 || spec[1] != '=') return false;
  unsigned char letter = static_cast<unsigned char>(spec[0]);
  if (!std::isalpha(letter)) return false;
  // Letters are stored as capitals and a later entry replaces an earlier one: "d=/a" followed by
  // "D=/b" leaves only D, at /b.
  drives[static_cast<char>(std::toupper(letter))] = std::string(spec.substr(2));
  return true;
}

const CLI::Validator& NotEmpty() {
  static const CLI::Validator v(
      [](const std::string& s) { return s.empty() ? std::string("needs a value") : ""; }, "");
  return v;
}

const CLI::Validator& DriveSpec() {
  static const CLI::Validator v(
      [](const std::string& s) {
        // The parse into a scratch map serves only as a check, by the same rule that
        // ApplyHostOptions later applies for real.
        std::map<char, std::string> scratch;
        return AddDrive(s, scratch) ? std::string() : "bad value '" + s + "' (X=DIR)";
      },
      "");
  return v;
}

struct Variable {
  std::string_view option;
  const char* name;
};
// The option names here must match those SettingValues compares with. The drive option is singular
// but its variable is KB300_DRIVES.
constexpr std::array<Variable, 6> kVariables{{{"com1", "KB300_COM1"},
                                              {"com2", "KB300_COM2"},
                                              {"sound", "KB300_SOUND"},
                                              {"printer", "KB300_PRINTER"},
                                              {"drive", "KB300_DRIVES"},
                                              {"fast-link", "KB300_FAST_LINK"}}};

// The variable's text; "" when it is not set.
std::string EnvironmentText(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// Fills settings from the environment; returns an error text or "".
std::string FromEnvironment(HostSettings& s) {
  // Unlike EnvironmentText, this keeps unset apart from set but empty: an empty KB300_FAST_LINK
  // turns the flag off, an unset one leaves the default.
  auto env = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
  if (auto v = env("KB300_COM1"); v && !v->empty()) s.com1 = *v;
  if (auto v = env("KB300_COM2"); v && !v->empty()) s.com2 = *v;
  if (auto v = env("KB300_SOUND"); v && !v->empty()) {
    if (!ValidSound(*v)) return "bad KB300_SOUND value '" + *v + "' (bell, none or pcspkr)";
    s.sound = *v;
  }
  if (auto v = env("KB300_PRINTER"); v && !v->empty()) s.printer = *v;
  if (auto v = env("KB300_PORTS_ROOT")) s.ports_root = *v;
  if (auto v = env("KB300_DRIVES")) {
    std::string_view list = *v;
    while (!list.empty()) {
      std::size_t end = list.find(';');
      // Without a further ';' end is npos and substr takes the rest. Empty items are skipped, so
      // "A=/x;;D=/y;" gives two drives; a directory with ';' in its name can't be written here.
      std::string_view item = list.substr(0, end);
      if (!item.empty() && !AddDrive(item, s.drives))
        return "bad KB300_DRIVES entry '" + std::string(item) + "' (X=DIR)";
      if (end == std::string_view::npos) break;
      list.remove_prefix(end + 1);
    }
  }
  if (auto v = env("KB300_FAST_LINK")) {
    auto flag = ParseFlag(*v);
    if (!flag) return "bad KB300_FAST_LINK value '" + *v + "' (1 or 0)";
    s.fast_link = *flag;
  }
  return "";
}

}  // namespace

HostSettings& Settings() {
  static HostSettings s;
  return s;
}

void AddHostOptions(CLI::App& app, HostOptions& given) {
  const std::string group = "General options (each also set in the environment or a settings file)";
  app.add_option("--com1", given.com1,
                 "device of COM1 (KB300_COM1; default /dev/ttyS0); auto: the one USB serial "
                 "port there is; sim or sim:FILE: the simulated radio, its memory kept in FILE "
                 "(?flip=P&drop=P&bounce=MS:EVERY&seed=N after it: a poor line)")
      ->type_name("DEV|auto")
      ->check(NotEmpty())
      ->group(group);
  app.add_option("--com2", given.com2, "device of COM2 (KB300_COM2; default /dev/ttyS1), or auto")
      ->type_name("DEV|auto")
      ->check(NotEmpty())
      ->group(group);
  app.add_option("--sound", given.sound,
                 "bell: a terminal bell per tone; none: silent; pcspkr: the PC speaker "
                 "(KB300_SOUND; default bell)")
      ->type_name("MODE")
      ->check(CLI::IsMember({"bell", "none", "pcspkr"}))
      ->group(group);
  AddPrinterOption(app, given);
  // The shared helper sets no group, so it is set here; get_option throws for an unknown name, so
  // the helper has to run first.
  app.get_option("--printer")->group(group);
  app.add_option("--drive", given.drives,
                 "map drive letter X to directory DIR; repeatable (KB300_DRIVES, e.g. "
                 "\"A=/mnt/floppy;D=/home/me\"; default C: start directory, D: home, E: /)")
      ->type_name("X=DIR")
      ->check(DriveSpec())
      ->allow_extra_args(false)  // one value each, so that FILE.RPD after it stays FILE.RPD
      ->group(group);
  // The flag can only turn the setting on: --fast-link=false is refused, and a variable that says
  // on can't be undone from the command line.
  app.add_flag("--fast-link", given.fast_link,
               "take each radio answer as soon as it is complete instead of at 10 ms steps "
               "(KB300_FAST_LINK=1)")
      ->disable_flag_override()
      ->group(group);
}

void AddPrinterOption(CLI::App& app, HostOptions& given) {
  app.add_option("--printer", given.printer,
                 "lp: spool the report to the default print queue; PATH: write it to that "
                 "file or device (KB300_PRINTER; default lp)")
      ->type_name("DEST")
      ->check(NotEmpty());
}

// Works on a local copy, so an error leaves Settings() as it was. The environment is checked
// first, which means a bad KB300_SOUND fails even when a valid --sound is given.
std::string ApplyHostOptions(const HostOptions& given) {
  HostSettings s;
  if (std::string err = FromEnvironment(s); !err.empty()) return err;
  if (given.com1) s.com1 = *given.com1;
  if (given.com2) s.com2 = *given.com2;
  if (given.sound) s.sound = *given.sound;
  if (given.printer) s.printer = *given.printer;
  // Drives are merged by letter instead of replacing the whole list: KB300_DRIVES "A=/x;D=/y" with
  // --drive D=/z gives A=/x and D=/z.
  for (const auto& d : given.drives) AddDrive(d, s.drives);
  if (given.fast_link) s.fast_link = true;
  Settings() = std::move(s);
  return "";
}

// Returns the variable's name, not its value; an empty variable counts as not set, and an unknown
// option gives "".
std::string VariableSetFor(std::string_view option) {
  for (const Variable& v : kVariables) {
    if (v.option == option && !EnvironmentText(v.name).empty())
      return v.name;
  }
  return "";
}

// An unknown option gives nullopt, whereas "drive" with no drives mapped gives an empty list.
// Drives come out in letter order, as the map keeps them.
std::optional<std::vector<std::string>> SettingValues(const HostSettings& s,
                                                      std::string_view option) {
  if (option == "com1") return std::vector<std::string>{s.com1};
  if (option == "com2") return std::vector<std::string>{s.com2};
  if (option == "sound") return std::vector<std::string>{s.sound};
  if (option == "printer") return std::vector<std::string>{s.printer};
  if (option == "fast-link") return std::vector<std::string>{s.fast_link ? "true" : "false"};
  if (option == "drive") {
    std::vector<std::string> drives;
    for (const auto& [letter, dir] : s.drives) drives.push_back(std::string(1, letter) + "=" + dir);
    return drives;
  }
  return std::nullopt;
}

SettingsFiles DefaultSettingsFiles() {
  SettingsFiles files;
  std::string config_home = EnvironmentText("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored like an empty one, as the XDG rules ask.
  if (config_home.empty() || config_home.front() != '/') {
    std::string home = HomeDirectory();
    // A home of "/" is dropped so that the path starts "/.config" and not "//.config"; /home/me
    // gives /home/me/.config/kb300prog/config.
    config_home = (home == "/" ? "" : home) + "/.config";
  }
  files.user = config_home + "/kb300prog/config";
  files.system = EnvironmentText("KB300_SYSTEM_CONFIG");
  if (files.system.empty()) files.system = "/etc/kb300prog/config";
  return files;
}

}  // namespace kb::platform
