#include "platform/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "version.h"

namespace kb::platform {
namespace {

constexpr const char* kUsage =
    "usage: kb300prog [--com1 PATH] [--com2 PATH] [--sound bell|none|pcspkr]\n"
    "                 [--printer PATH|lp] [--drive X=DIR]... [--fast-link]\n"
    "                 [--help] [--version]\n";

constexpr const char* kHelp =
    "Programs KB300V (VHF) and KB300U (UHF) radios over a serial cable.\n"
    "\n"
    "Options (each can also be set in the environment; options win):\n"
    "  --com1 PATH       device of COM1 (KB300_COM1; default /dev/ttyS0)\n"
    "  --com2 PATH       device of COM2 (KB300_COM2; default /dev/ttyS1)\n"
    "  --sound MODE      bell: a terminal bell per tone; none: silent;\n"
    "                    pcspkr: the PC speaker (KB300_SOUND; default bell)\n"
    "  --printer DEST    lp: spool the report to the default print queue;\n"
    "                    PATH: write it to that file or device\n"
    "                    (KB300_PRINTER; default lp)\n"
    "  --drive X=DIR     map drive letter X to directory DIR; repeatable\n"
    "                    (KB300_DRIVES, e.g. \"A=/mnt/floppy;D=/home/me\";\n"
    "                    default C: start directory, D: home, E: /)\n"
    "  --fast-link       take each radio answer as soon as it is complete\n"
    "                    instead of at 10 ms steps (KB300_FAST_LINK=1)\n"
    "  --help            show this text and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "The display variant is read from video.cfg in the current directory.\n";

int UsageError(const std::string& what) {
  std::fprintf(stderr, "kb300prog: %s\n%s", what.c_str(), kUsage);
  return 2;
}

bool ValidSound(std::string_view s) { return s == "bell" || s == "none" || s == "pcspkr"; }

std::optional<bool> ParseFlag(std::string_view s) {
  if (s == "1" || s == "yes" || s == "true" || s == "on") return true;
  if (s.empty() || s == "0" || s == "no" || s == "false" || s == "off") return false;
  return std::nullopt;
}

// "X=DIR" into the drive map; false when malformed.
bool AddDrive(std::string_view spec, std::map<char, std::string>& drives) {
  if (spec.size() < 3 || spec[1] != '=') return false;
  unsigned char letter = static_cast<unsigned char>(spec[0]);
  if (!std::isalpha(letter)) return false;
  drives[static_cast<char>(std::toupper(letter))] = std::string(spec.substr(2));
  return true;
}

// Fills settings from the environment; returns an error text or "".
std::string FromEnvironment(HostSettings& s) {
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
  if (auto v = env("KB300_DRIVES")) {
    std::string_view list = *v;
    while (!list.empty()) {
      std::size_t end = list.find(';');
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

int ParseOptions(int argc, char** argv) {
  HostSettings s;
  if (std::string err = FromEnvironment(s); !err.empty()) return UsageError(err);

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") break;  // the rest are plain arguments, which have no effect
    if (arg.size() < 2 || arg[0] != '-') continue;

    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    auto value = [&]() -> std::optional<std::string_view> {
      if (inline_value) return inline_value;
      if (i + 1 < argc) return std::string_view(argv[++i]);
      return std::nullopt;
    };
    auto missing = [&] { return UsageError("option " + std::string(name) + " needs a value"); };

    if (name == "--help" || name == "-h") {
      if (inline_value) return UsageError("option --help takes no value");
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (name == "--version") {
      if (inline_value) return UsageError("option --version takes no value");
      std::printf("kb300prog %s\n", KB_VERSION);
      return 0;
    }
    if (name == "--fast-link") {
      if (inline_value) return UsageError("option --fast-link takes no value");
      s.fast_link = true;
      continue;
    }
    if (name == "--com1" || name == "--com2" || name == "--sound" || name == "--printer" ||
        name == "--drive") {
      auto v = value();
      if (!v) return missing();
      if (v->empty()) return UsageError("option " + std::string(name) + " needs a value");
      if (name == "--com1") {
        s.com1 = *v;
      } else if (name == "--com2") {
        s.com2 = *v;
      } else if (name == "--sound") {
        if (!ValidSound(*v))
          return UsageError("bad --sound value '" + std::string(*v) + "' (bell, none or pcspkr)");
        s.sound = *v;
      } else if (name == "--printer") {
        s.printer = *v;
      } else if (!AddDrive(*v, s.drives)) {
        return UsageError("bad --drive value '" + std::string(*v) + "' (X=DIR)");
      }
      continue;
    }
    return UsageError("unknown option " + std::string(arg));
  }
  Settings() = std::move(s);
  return -1;
}

}  // namespace kb::platform
