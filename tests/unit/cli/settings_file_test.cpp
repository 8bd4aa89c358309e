// The settings files: the order of the places a setting comes from, what a
// file may hold and how its mistakes are told, and the config subcommand.
#include "cli/settings_file.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/messages.h"
#include "cli/parser.h"
#include "platform/options.h"
#include "support/command_args.h"
#include "support/settings_files.h"

namespace kb::cli {
namespace {

using platform::HostSettings;
using platform::Settings;

// GoogleTest builds this fixture anew for each test, while files and variables set within one test
// stay in force for its later Parse calls. Several tests rely on that and add one place after
// another between parses.
class SettingsFile : public test::CommandLineTest {
 protected:
  test::SettingsFiles files;
};

// The setting in force of the last parse.
Setting Find(const std::string& section, const std::string& key) {
  // Both names must match exactly. A general setting, one that stands before the first section of
  // a file, has an empty section.
  for (const Setting& s : KeptSettings())
    if (s.section == section && s.key == key) return s;
  // The failure is recorded without ending the test, and the caller gets an empty Setting. Its own
  // comparisons then run without a crash.
  ADD_FAILURE() << "no setting " << section << "." << key;
  return {};
}

using Values = std::vector<std::string>;

// The steps add up: each keeps the places of the step before and adds a stronger one, so a wrong
// order shows at the step where it first matters. No variable is set for backup, so its value and
// origin stay with the user's file until the option is typed.
TEST_F(SettingsFile, EachPlaceGivesWayToTheOneBeforeIt) {
  const std::string user = "com1 = /dev/user\n[write]\nbackup = /srv/user\n";
  const std::string system = "# the shop's\ncom1 = /dev/system\n\n[write]\nbackup = /srv/system\n";
  struct Step {
    const char* what;
    bool system, user, variable, option;
    std::string com1, com1_from;
    Values backup;
    std::string backup_from;
  };
  const std::string u = files.UserPath(), s = files.SystemPath();
  const std::vector<Step> steps = {
      {"default", false, false, false, false, "/dev/ttyS0", "default", {}, "default"},
      {"system file", true, false, false, false, "/dev/system", s + ":2", {"/srv/system"}, s + ":5"},
      {"user file", true, true, false, false, "/dev/user", u + ":1", {"/srv/user"}, u + ":3"},
      {"variable", true, true, true, false, "/dev/variable", "variable KB300_COM1", {"/srv/user"},
       u + ":3"},
      {"option", true, true, true, true, "/dev/option", "option", {"/srv/typed"}, "option"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.system) files.System(system);
    if (step.user) files.User(user);
    if (step.variable) setenv("KB300_COM1", "/dev/variable", 1);
    std::vector<std::string> args = {"write", "set.rpd"};
    if (step.option) args.insert(args.end(), {"--com1", "/dev/option", "--backup", "/srv/typed"});
    // Parse gives -1 when the command line and the files are accepted and the program may go on.
    // Other results are exit codes, with the reason in err.
    ASSERT_EQ(Parse(args), -1) << err;
    EXPECT_EQ(Settings().com1, step.com1);
    EXPECT_EQ(Find("", "com1").values, Values{step.com1});
    EXPECT_EQ(Find("", "com1").origin, step.com1_from);
    EXPECT_EQ(Find("write", "backup").values, step.backup);
    EXPECT_EQ(Find("write", "backup").origin, step.backup_from);
  }
}

TEST_F(SettingsFile, ConfigReadsThatFileAloneAndNoConfigNone) {
  files.User("com1 = /dev/user\n");
  files.System("com1 = /dev/system\ncom2 = /dev/system2\n");
  std::string mine = files.Other("bench.ini", "com2 = /dev/bench\n");
  ASSERT_EQ(Parse({"--config", mine}), -1) << err;
  // Both usual files set com1 but bench.ini does not, so the default must come back. A named file
  // replaces the two others and is not laid over them.
  EXPECT_EQ(Settings().com1, "/dev/ttyS0");
  EXPECT_EQ(Settings().com2, "/dev/bench");
  EXPECT_EQ(Find("", "com2").origin, mine + ":1");
  // After a subcommand too, as every general option.
  ASSERT_EQ(Parse({"ports", "--config=" + mine}), -1) << err;
  EXPECT_EQ(Settings().com2, "/dev/bench");
  ASSERT_EQ(Parse({"--no-config"}), -1) << err;
  EXPECT_EQ(Settings().com1, "/dev/ttyS0");
  EXPECT_EQ(Settings().com2, "/dev/ttyS1");
  // The same files without either option: the choice made in an earlier parse must not linger. The
  // two files are merged key by key, so com1 comes from the user's file and com2, which only the
  // system file sets, from there.
  ASSERT_EQ(Parse({}), -1) << err;
  EXPECT_EQ(Settings().com1, "/dev/user");
  EXPECT_EQ(Settings().com2, "/dev/system2");

  EXPECT_EQ(Parse({"--no-config", "--config", mine}), kUsage);
  EXPECT_NE(err.find("--config and --no-config: choose one"), std::string::npos) << err;
  EXPECT_EQ(Parse({"--config", ""}), kUsage);
  EXPECT_NE(err.find("--config needs a file"), std::string::npos) << err;
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsAFileError) {
  // Writing a file x first gives a path in a directory that exists, so only the last name is
  // missing.
  std::string missing = files.Other("x", "") + "-missing";
  EXPECT_EQ(Parse({"--config", missing}), kFileError);
  EXPECT_EQ(err, "kb300prog: " + missing + ": No such file or directory\n");
  // A missing user or system file is no settings; one that is there must be read.
  files.Other("home-config/kb300prog/config/inside", "");
  // The file just written below the user's path makes that path a directory. It exists and cannot
  // be read, which is an error and not the same as having no settings.
  EXPECT_EQ(Parse({}), kFileError);
  EXPECT_EQ(err, "kb300prog: " + files.UserPath() + ": Is a directory\n");
  // Something else than a settings file, larger than any.
  std::string big = files.Other("big.log", std::string(1 << 20, '#') + "\n");
  // The text is 1048576 number signs and a newline, one byte more than 1 MiB. It would be a plain
  // comment if it were read, so only its size can be the cause. The result is kUsage, unlike the
  // read errors above.
  EXPECT_EQ(Parse({"--config", big}), kUsage);
  EXPECT_EQ(err, "kb300prog: " + big + ": more than 1 MiB, too large for a settings file\n");
}

// Each case: the user's file, the line and the text of the error.
TEST_F(SettingsFile, AWrongKeyOrValueNamesTheFileAndTheLine) {
  struct Case {
    std::string text;
    int line;
    std::string error;
  };
  // A long file with its sections opened again and again, comments, lists over lines.
  std::string long_file;
  for (int i = 0; i < 100; ++i) long_file += "# bench " + std::to_string(i) + "\n[write]\n\n[read]\n";
  long_file += "[verify]\nport = [\"sim:a.mem\",\n  \"sim:b.mem\"]\nquiet = true\n[write]\nquiet = maybe\n";
  const std::vector<Case> cases = {
      {long_file, 406, "quiet: takes true or false, not 'maybe'"},
      {"sound = none\nsoudn = none\n", 2, "unknown key 'soudn'"},
      {"[write]\n\nbackp = /srv\n", 3, "unknown key 'write.backp'"},
      {"[writ]\nport = x\n", 1, "unknown section [writ]"},
      {"[write.more]\nport = x\n", 1, "unknown section [write.more]"},
      {"[write]\nIN.RPD = set.rpd\n", 2, "unknown key 'write.IN.RPD'"},
      {"help = true\n", 1, "unknown key 'help'"},
      {"config = other\n", 1, "unknown key 'config'"},
      {"[write]\ncom1 = /dev/x\n", 2, "'com1' is a general setting: put it before the first section"},
      {"port = /dev/x\n", 1, "'port' goes in a section: [read], [write], [verify], [check]"},
      {"sound = loud\n", 1, "sound: loud not in {bell,none,pcspkr}"},
      {"sound = [\"none\", \"bell\"]\n", 1, "sound: takes one value"},
      {"fast-link = maybe\n", 1, "fast-link: takes true or false, not 'maybe'"},
      {"com1 = \"\"\n", 1, "com1: needs a value"},
      {"drive = [\"A=/mnt\", \"B\"]\n", 1, "drive: bad value 'B' (X=DIR)"},
      {"[write]\nport = []\n", 2, "port: needs a value"},
      {"sound = none\nprinter = lp\nsound = bell\n", 3, "'sound' is set twice (first on line 1)"},
      {"[write]\nserial = 12a\n", 2,
       "--serial is keep or a number of one to six digits, not '12a'"},
      {"[verify]\nserial = 000001\n", 2, "verify takes --serial keep, not '000001'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    files.User(c.text);
    // The rule for serial depends on the subcommand, since verify takes nothing but keep, so a
    // text with a [verify] section is run with verify. The long file is run that way too although
    // its mistake is in [write]: a section is checked even when its subcommand is not the one
    // running.
    std::string args = c.text.find("[verify]") != std::string::npos ? "verify" : "write";
    EXPECT_EQ(Parse({args, "set.rpd"}), kUsage);
    std::string where = files.UserPath() + ":" + std::to_string(c.line) + ": ";
    // The newline in the searched text makes sure that nothing follows the message on its line.
    EXPECT_NE(err.find("kb300prog: " + where + c.error + "\n"), std::string::npos) << err;
  }
  // The system file's mistakes are told as well, with its own name.
  files.User("");
  files.System("\n\nsound = loud\n");
  EXPECT_EQ(Parse({}), kUsage);
  EXPECT_EQ(err, "kb300prog: " + files.SystemPath() + ":3: sound: loud not in {bell,none,pcspkr}\n");
}

TEST_F(SettingsFile, AValueThatAnOptionReplacesIsNotTaken) {
  // The typed one holds, so the file's is never looked at.
  files.User("sound = loud\n[write]\nserial = 12a\n");
  // Neither value in the file would pass, so -1 proves that replaced values are not judged.
  EXPECT_EQ(Parse({"write", "set.rpd", "--sound", "none", "--serial", "keep"}), -1) << err;
  setenv("KB300_SOUND", "pcspkr", 1);
  // Now the variable replaces the bad sound. Serial must still be typed, or the file's 12a would
  // be refused.
  EXPECT_EQ(Parse({"write", "set.rpd", "--serial", "7"}), -1) << err;
  EXPECT_EQ(Settings().sound, "pcspkr");
}

TEST_F(SettingsFile, FlagsListsAndDottedKeys) {
  files.System("fast-link = true\n[write]\nquiet = on\n");
  ASSERT_EQ(Parse({"write", "set.rpd"}), -1) << err;
  EXPECT_TRUE(Settings().fast_link);
  // A flag is kept as true or false however the file spells it, so on becomes true.
  EXPECT_EQ(Find("write", "quiet").values, Values{"true"});
  // The user's false holds over the system's true.
  files.User(
      "fast-link = false\n"
      "drive = [\"a=/mnt/floppy\", \"D=/srv/d\"]\n"
      "write.port = [\"sim:one.mem\",\n"
      "              \"sim:two.mem\"]\n"
      "[verify]\n"
      "port = sim:three.mem\n");
  ASSERT_EQ(Parse({"write", "set.rpd"}), -1) << err;
  EXPECT_FALSE(Settings().fast_link);
  EXPECT_EQ(Find("", "fast-link").origin, files.UserPath() + ":1");
  EXPECT_EQ(Settings().drives,
            (std::map<char, std::string>{{'A', "/mnt/floppy"}, {'D', "/srv/d"}}));
  EXPECT_EQ(Find("write", "port").values, (Values{"sim:one.mem", "sim:two.mem"}));
  EXPECT_EQ(Find("write", "port").origin, files.UserPath() + ":3");
  EXPECT_EQ(Find("verify", "port").values, Values{"sim:three.mem"});
  // The system's quiet, the only one set anywhere, still holds.
  EXPECT_EQ(Find("write", "quiet").origin, files.SystemPath() + ":3");
}

TEST_F(SettingsFile, AnOptionTypedStillAddsToTheDrivesOfItsVariable) {
  files.User("drive = C=/srv/c\n");
  setenv("KB300_DRIVES", "A=/mnt/a", 1);
  ASSERT_EQ(Parse({"--drive", "D=/srv/d"}), -1) << err;
  // The file's C is gone: the variable and the option add to each other, but together they replace
  // the file's list. The origin names both places, the option first.
  EXPECT_EQ(Settings().drives, (std::map<char, std::string>{{'A', "/mnt/a"}, {'D', "/srv/d"}}));
  EXPECT_EQ(Find("", "drive").origin, "option, variable KB300_DRIVES");
  ASSERT_EQ(Parse({}), -1) << err;
  EXPECT_EQ(Find("", "drive").origin, "variable KB300_DRIVES");
}

TEST_F(SettingsFile, AGeneralPrinterFromAFileLeavesReportsOutputFree) {
  files.User("printer = /dev/usb/lp0\n");
  // The typed -o wins over the printer of the file without a complaint. Only two typed choices
  // contradict each other.
  EXPECT_EQ(Parse({"report", "set.rpd", "-o", "out.prn"}), -1) << err;
  // Typed, the two clash as before.
  EXPECT_EQ(Parse({"report", "set.rpd", "-o", "out.prn", "--printer", "x"}), kUsage);
}

TEST_F(SettingsFile, EveryLongOptionButTheFilesOwnAndHelpIsASetting) {
  ASSERT_EQ(Parse({}), -1) << err;
  std::vector<std::string> settings, options;
  for (const Setting& s : KeptSettings()) settings.push_back(s.section + "." + s.key);
  Parser p;
  BuildParser(p);
  const std::vector<std::string> not_settings = {"help", "version", "config", "no-config"};
  // Gathers the long names of one parser as section.name, in the order the parser holds them,
  // leaving out those that cannot be settings.
  auto add = [&](const CLI::App& app, const std::string& section) {
    for (const CLI::Option* o : app.get_options())
      for (const std::string& name : o->get_lnames())
        if (std::find(not_settings.begin(), not_settings.end(), name) == not_settings.end())
          options.push_back(section + "." + name);
  };
  add(p.app, "");
  for (const CLI::App* sub : p.subs) add(*sub, sub->get_name());
  // Comparing whole lists checks the order and repeated names as well, so an option added to the
  // parser must also turn up as a setting.
  EXPECT_EQ(settings, options);
  // Two empty lists would be equal too; this makes sure the subcommands were really walked.
  EXPECT_NE(std::find(options.begin(), options.end(), "write.port"), options.end());
}

TEST_F(SettingsFile, HelpAndVersionWhateverTheFilesHold) {
  files.User("sound = loud\n");
  // The file's sound is a bad value that would make an ordinary parse end with kUsage, so help
  // must answer before the files can stop it.
  EXPECT_EQ(Parse({"--help"}), kDone);
  EXPECT_NE(out.find("--config FILE"), std::string::npos) << out;
  EXPECT_NE(out.find("--no-config"), std::string::npos) << out;
  EXPECT_EQ(Parse({"write", "--help"}), kDone);
  EXPECT_EQ(Parse({"--version"}), kDone);
}

TEST_F(SettingsFile, ConfigShowsWhereEachCameFromAndReadsBackTheSame) {
  // The values are chosen to be hard to write back: a space inside a list item, leading zeros, an
  // apostrophe, and double quotes that need single quotes around them.
  files.System("[write]\nport = [\"sim:a.mem\", \"sim:b b.mem\"]\nserial = 000101\n");
  files.User("printer = \"it's here\"\ndrive = D=/srv/d\n[report]\ncustomer = 'The \"Taxi\"'\n");
  setenv("KB300_COM2", "/dev/ttyUSB1", 1);
  ASSERT_EQ(Run({"--com1", "/dev/ttyUSB0", "--fast-link", "config"}), kDone) << err;
  EXPECT_EQ(err, "");
  // The output and the settings are copied here because both are still needed after the second
  // Run.
  const std::string first = out;
  const std::vector<Setting> shown = KeptSettings();
  // Each setting's line: the setting, then where it came from.
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"com1 = \"/dev/ttyUSB0\"", "option"},
      {"com2 = \"/dev/ttyUSB1\"", "variable KB300_COM2"},
      {"sound = \"bell\"", "default"},
      {"printer = \"it's here\"", files.UserPath() + ":1"},
      {"fast-link = true", "option"},
      {"port = [\"sim:a.mem\", \"sim:b b.mem\"]", files.SystemPath() + ":2"},
      {"# backup =", "default"},
      {"customer = 'The \"Taxi\"'", files.UserPath() + ":4"},
  };
  for (const auto& [setting, origin] : lines) {
    // The newline before and the space after pin the match to a whole setting at the start of a
    // line. A setting without a value is shown as a comment, as with backup.
    std::size_t at = first.find("\n" + setting + " ");
    ASSERT_NE(at, std::string::npos) << setting << " in\n" << first;
    // The match begins at the newline, so the line starts one further on. With at 10 and the next
    // newline at 40, the length is 40 - 11 = 29.
    std::string line = first.substr(at + 1, first.find('\n', at + 1) - at - 1);
    EXPECT_TRUE(line.ends_with("  # " + origin)) << line;
  }
  EXPECT_NE(first.find("\n[write]\n"), std::string::npos);
  EXPECT_EQ(first.find("[config]"), std::string::npos) << "a section with no settings";

  // Saved and read alone, with nothing else set, it gives the same settings.
  std::string saved = files.Other("saved.ini", first);
  // The variable and the settings in force are cleared, so that the saved file alone can supply
  // the values.
  unsetenv("KB300_COM2");
  Settings() = HostSettings{};
  ASSERT_EQ(Run({"--config", saved, "config"}), kDone) << err;
  const std::vector<Setting>& again = KeptSettings();
  // Stops the test on a difference in size, since the loop uses one index for both lists.
  ASSERT_EQ(again.size(), shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(again[i].section, shown[i].section);
    EXPECT_EQ(again[i].key, shown[i].key);
    EXPECT_EQ(again[i].values, shown[i].values) << shown[i].section << "." << shown[i].key;
    // Settings without a value were written as comments, so they cannot have the saved file as
    // their origin.
    if (!shown[i].values.empty()) {
      EXPECT_TRUE(again[i].origin.starts_with(saved + ":")) << again[i].origin;
    }
  }
}

}  // namespace
}  // namespace kb::cli
