#include "cli/settings_file.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "cli/messages.h"
#include "platform/host_fs.h"
#include "platform/options.h"
#include "platform/std_streams.h"
#include "platform/visible_text.h"

namespace kb::cli {
namespace {

// Where the comment that says where a setting came from starts.
constexpr std::size_t kOriginColumn = 40;
// A settings file holds a few dozen lines; a larger one is something else.
constexpr std::size_t kMostBytes = 1 << 20;

// Items that CLI11's reader puts where a section starts and ends.
bool SectionMark(const CLI::ConfigItem& item) { return item.name == "++" || item.name == "--"; }

std::vector<CLI::ConfigItem> ReadItems(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<CLI::ConfigItem> items = CLI::ConfigTOML().from_config(in);
  // The end of the text closes the last section; a longer text may not.
  while (!items.empty() && items.back().name == "--") items.pop_back();
  return items;
}

// The line each item of a settings file starts on. CLI11's reader keeps no
// line numbers, but reading a text's first lines gives the items that start
// on them, so an item starts on the first line that reading up to gives it.
// Asked in order, each line is found in a few readings from the last one
// (a file holds a few dozen keys; the lines of sections are not asked).
class ItemLines {
 public:
  explicit ItemLines(std::string_view text) : text_(text) {
    for (std::size_t from = 0; from < text.size();) {
      std::size_t end = text.find('\n', from);
      from = end == std::string_view::npos ? text.size() : end + 1;
      ends_.push_back(from);
    }
  }

  // The line (from 1) of item k (from 0) of ReadItems(text), for k in
  // increasing order.
  std::size_t LineOf(std::size_t k) {
    if (found_items_ > k) return found_line_;
    std::size_t below = found_line_;  // a line count that does not reach item k yet
    std::size_t above = below;
    for (std::size_t step = 1; above < ends_.size(); step *= 2) {
      above = std::min(below + step, ends_.size());
      if (ItemsUpTo(above) > k) break;
      below = above;
    }
    while (below + 1 < above) {
      std::size_t middle = below + (above - below) / 2;
      (ItemsUpTo(middle) > k ? above : below) = middle;
    }
    found_line_ = above;
    found_items_ = ItemsUpTo(above);
    return found_line_;
  }

 private:
  std::size_t ItemsUpTo(std::size_t lines) const {
    return lines == 0 ? 0 : ReadItems(text_.substr(0, ends_[lines - 1])).size();
  }

  std::string_view text_;
  std::vector<std::size_t> ends_;  // where each line ends, its newline in it
  std::size_t found_line_ = 0, found_items_ = 0;
};

std::string Joined(const std::vector<std::string>& parts, const std::string& between) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
  return text;
}

// The settings of an app: its long options that a file may set.
bool IsSetting(const CLI::Option& o) {
  return o.get_configurable() && !o.get_positional() && !o.get_lnames().empty();
}

CLI::Option* SettingOf(CLI::App& app, const std::string& key) {
  CLI::Option* o = app.get_option_no_throw("--" + key);
  return o != nullptr && IsSetting(*o) ? o : nullptr;
}

bool IsFlag(const CLI::Option& o) { return o.get_expected_min() == 0; }

// The app of a section: the program's for none, else the subcommand's.
CLI::App* SectionApp(Parser& p, const std::vector<std::string>& parents) {
  if (parents.empty()) return &p.app;
  if (parents.size() > 1) return nullptr;
  for (CLI::App* sub : p.subs)
    if (sub->get_name() == parents.front()) return sub;
  return nullptr;
}

std::string UnknownKey(Parser& p, CLI::App& app, const CLI::ConfigItem& item) {
  if (&app != &p.app && SettingOf(p.app, item.name))
    return "'" + item.name + "' is a general setting: put it before the first section";
  if (&app == &p.app) {
    std::vector<std::string> sections;
    for (CLI::App* sub : p.subs)
      if (SettingOf(*sub, item.name)) sections.push_back("[" + sub->get_name() + "]");
    if (!sections.empty()) return "'" + item.name + "' goes in a section: " + Joined(sections, ", ");
  }
  return "unknown key '" + item.fullname() + "'";
}

// The item's values into the option, checked as the option checks them on
// the command line; "" or what is wrong with them.
std::string Take(CLI::Option& o, const CLI::ConfigItem& item) {
  const std::vector<std::string>& values = item.inputs;
  if (IsFlag(o) && values.size() != 1) return "takes true or false";
  if (values.empty()) return "needs a value";
  if (!IsFlag(o) && o.get_expected_max() == 1 && values.size() > 1) return "takes one value";
  try {
    if (IsFlag(o))
      o.add_result(CLI::ConfigTOML().to_flag(item));
    else
      o.add_result(values);
    o.run_callback();
  } catch (const CLI::ConversionError&) {
    if (IsFlag(o)) return "takes true or false, not '" + values.front() + "'";
    return "bad value '" + Joined(values, "', '") + "'";
  } catch (const CLI::Error& e) {
    std::string what = e.what();
    std::string named = o.get_name() + ": ";
    return what.starts_with(named) ? what.substr(named.size()) : what;
  }
  return "";
}

// One settings file into the options it may still set. -1, or the exit
// status after saying what is wrong.
int ReadFile(Parser& p, const std::string& path, bool needed) {
  std::string text;
  int err = 0;
  auto sink = [&](std::string_view block) {
    text.append(block);
    return text.size() <= kMostBytes;
  };
  if (!platform::ReadFileBlocks(path, sink, &err)) {
    if (err == ENOENT && !needed) return -1;
    Say(path + ": " + platform::ErrorText(err));
    return kFileError;
  }
  if (text.size() > kMostBytes) {
    Say(path + ": more than 1 MiB, too large for a settings file");
    return kUsage;
  }
  const std::vector<CLI::ConfigItem> items = ReadItems(text);
  ItemLines lines(text);
  std::map<const CLI::Option*, std::size_t> set_here;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const CLI::ConfigItem& item = items[k];
    auto where = [&] { return path + ":" + std::to_string(lines.LineOf(k)); };
    CLI::App* app = SectionApp(p, item.parents);
    if (app == nullptr) {
      // A key with dots in its name stands for one in the sections they name.
      Say(where() + (SectionMark(item) ? ": unknown section [" + Joined(item.parents, ".") + "]"
                                       : ": unknown key '" + item.fullname() + "'"));
      return kUsage;
    }
    if (SectionMark(item)) continue;
    CLI::Option* o = SettingOf(*app, item.name);
    if (o == nullptr) {
      Say(where() + ": " + UnknownKey(p, *app, item));
      return kUsage;
    }
    if (auto first = set_here.find(o); first != set_here.end()) {
      Say(where() + ": '" + item.fullname() + "' is set twice (first on line " +
          std::to_string(first->second) + ")");
      return kUsage;
    }
    set_here[o] = lines.LineOf(k);
    // The command line, a file read before and a general option's variable hold theirs.
    if (o->count() > 0 || (app == &p.app && !platform::VariableSetFor(item.name).empty())) continue;
    if (std::string wrong = Take(*o, item); !wrong.empty()) {
      Say(where() + ": " + item.name + ": " + wrong);
      return kUsage;
    }
    p.from_files[o] = where();
  }
  return -1;
}

// name stands in text as a word of its own (an option's "-o" is not in "--output").
bool Names(const std::string& text, const std::string& name) {
  auto part_of_name = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
  };
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    std::size_t end = at + name.size();
    if ((at == 0 || !part_of_name(text[at - 1])) && (end == text.size() || !part_of_name(text[end])))
      return true;
  }
  return false;
}

std::vector<std::string> ValuesOf(const Parser& p, const CLI::Option& o) {
  if (o.count() > 0) {
    if (IsFlag(o)) return {o.as<bool>() ? "true" : "false"};
    return o.results();
  }
  auto d = p.defaults.find(&o);
  std::string text = d == p.defaults.end() ? "" : d->second;
  if (IsFlag(o)) return {text.empty() ? "false" : text};
  if (text.empty() || text == "[]") return {};
  return {text};
}

void AddSettings(const Parser& p, const CLI::App& app, const std::string& section,
                 std::vector<Setting>& out) {
  for (const CLI::Option* o : app.get_options()) {
    if (!IsSetting(*o)) continue;
    Setting s;
    s.section = section;
    s.key = o->get_lnames().front();
    // A general setting in force is in the host settings, whichever place it came from.
    auto general = section.empty() ? platform::SettingValues(platform::Settings(), s.key)
                                   : std::nullopt;
    s.values = general ? *general : ValuesOf(p, *o);
    std::string variable = section.empty() ? platform::VariableSetFor(s.key) : "";
    if (auto file = p.from_files.find(o); file != p.from_files.end()) {
      s.origin = file->second;
    } else if (o->count() > 0) {
      // A variable that adds to what the option gives (KB300_DRIVES) is named too.
      bool added = !variable.empty() && s.values != o->results();
      s.origin = added ? "option, variable " + variable : "option";
    } else if (!variable.empty()) {
      s.origin = "variable " + variable;
    } else {
      s.origin = "default";
    }
    out.push_back(std::move(s));
  }
}

std::vector<Setting>& Kept() {
  static std::vector<Setting> kept;
  return kept;
}

}  // namespace

void NoteDefaults(Parser& p) {
  auto note = [&](CLI::App& app) {
    for (CLI::Option* o : app.get_options([](const CLI::Option*) { return true; })) {
      o->capture_default_str();
      p.defaults[o] = o->get_default_str();
      o->default_str("");  // the help names each default in its own words
    }
  };
  note(p.app);
  for (CLI::App* sub : p.subs) note(*sub);
}

int ReadSettingsFiles(Parser& p) {
  if (p.no_config && p.config) return UsageError("", "--config and --no-config: choose one");
  if (p.no_config) return -1;
  if (p.config) {
    if (p.config->empty()) return UsageError("", "--config needs a file");
    return ReadFile(p, *p.config, true);
  }
  platform::SettingsFiles files = platform::DefaultSettingsFiles();
  if (int status = ReadFile(p, files.user, false); status >= 0) return status;
  return ReadFile(p, files.system, false);
}

std::string WithOrigin(const Parser& p, const CLI::App& sub, const std::string& complaint) {
  for (const CLI::Option* o : sub.get_options()) {
    auto file = p.from_files.find(o);
    if (file == p.from_files.end()) continue;
    for (const std::string& s : o->get_snames())
      if (Names(complaint, "-" + s)) return file->second + ": " + complaint;
    for (const std::string& l : o->get_lnames())
      if (Names(complaint, "--" + l)) return file->second + ": " + complaint;
  }
  return complaint;
}

std::vector<Setting> SettingsInForce(const Parser& p) {
  std::vector<Setting> settings;
  AddSettings(p, p.app, "", settings);
  for (const CLI::App* sub : p.subs) AddSettings(p, *sub, sub->get_name(), settings);
  return settings;
}

std::string SettingsText(const std::vector<Setting>& settings) {
  std::string text =
      "# The settings in force, each with where it came from: an option, a\n"
      "# variable, FILE:LINE or the default. Saved as " +
      platform::VisibleText(platform::DefaultSettingsFiles().user) +
      ",\n# they are this user's settings file.\n";
  std::string section;
  for (const Setting& s : settings) {
    if (s.section != section) {
      section = s.section;
      text += "\n[" + section + "]\n";
    }
    std::string line = s.values.empty()
                           ? "# " + s.key + " ="
                           : s.key + " = " + CLI::detail::ini_join(s.values, ',', '[', ']', '"', '\'');
    line.resize(std::max(line.size() + 2, kOriginColumn), ' ');
    text += platform::VisibleText(line + "# " + s.origin) + "\n";
  }
  return text;
}

void KeepSettings(std::vector<Setting> settings) { Kept() = std::move(settings); }

const std::vector<Setting>& KeptSettings() { return Kept(); }

}  // namespace kb::cli
