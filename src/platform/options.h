// Host options (each with its environment variable): serial devices, sound,
// printer, drive mapping, link pacing; and where the settings files are.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace kb::platform {

struct HostSettings {
  std::string com1 = "/dev/ttyS0";  // --com1 PATH, KB300_COM1
  std::string com2 = "/dev/ttyS1";  // --com2 PATH, KB300_COM2
  std::string sound = "bell";       // --sound bell|none|pcspkr, KB300_SOUND
  std::string printer = "lp";       // --printer PATH|lp, KB300_PRINTER
  std::map<char, std::string> drives;  // --drive X=DIR (repeatable), KB300_DRIVES
  bool fast_link = false;           // --fast-link, KB300_FAST_LINK
  std::string ports_root;           // KB300_PORTS_ROOT, for tests: where serial ports are looked for
};
HostSettings& Settings();

// The host options as the command line gives them.
struct HostOptions {
  std::optional<std::string> com1, com2, sound, printer;
  std::vector<std::string> drives;  // "X=DIR", in order
  bool fast_link = false;
};

// Adds the host options to a command-line parser, bound to given, each with
// its environment variable and default in its help.
void AddHostOptions(CLI::App& app, HostOptions& given);
// --printer alone, for a subcommand that names it among its own.
void AddPrinterOption(CLI::App& app, HostOptions& given);

// Fills Settings(): the defaults, then the environment, then the options
// given. Returns "" or the text of a bad environment value; Settings() is
// unchanged then.
std::string ApplyHostOptions(const HostOptions& given);

// The environment variable of a general option ("com1": "KB300_COM1") when
// it is set and not empty, so that it holds that setting; "" otherwise.
std::string VariableSetFor(std::string_view option);

// A general setting of s as the option gives it ("com1": {"/dev/ttyS0"},
// "drive": {"A=/mnt/a", ...}, "fast-link": {"false"}); nullopt for a name
// that is none of them.
std::optional<std::vector<std::string>> SettingValues(const HostSettings& s,
                                                      std::string_view option);

// The settings files read when the command line names none, the first
// before the second: the user's, $XDG_CONFIG_HOME/kb300prog/config (a
// relative or empty variable is left aside for ~/.config/kb300prog/config),
// then the system's, /etc/kb300prog/config (KB300_SYSTEM_CONFIG, for tests).
struct SettingsFiles {
  std::string user, system;
};
SettingsFiles DefaultSettingsFiles();

}  // namespace kb::platform
