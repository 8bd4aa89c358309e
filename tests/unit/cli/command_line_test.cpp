#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/editor_start.h"
#include "platform/options.h"
#include "support/command_args.h"

namespace kb::cli {
namespace {

using platform::HostSettings;
using platform::Settings;

class CommandLine : public test::CommandLineTest {
 protected:
  // Parses the arguments; the standard streams are captured.
  ParsedCommandLine Parse(std::vector<std::string> args) {
    ParsedCommandLine parsed;
    test::Called called = test::CallWithArgs(std::move(args), [&](int argc, char** argv) {
      parsed = ParseCommandLine(argc, argv);
      return parsed.status;
    });
    out = called.out;
    err = called.err;
    return parsed;
  }
  int Status(std::vector<std::string> args) { return Parse(std::move(args)).status; }
};

TEST_F(CommandLine, DefaultsWithoutOptionsOrEnvironment) {
  ParsedCommandLine p = Parse({});
  // -1 is no exit status: parsing succeeded and nothing has asked the program to stop.
  EXPECT_EQ(p.status, -1);
  EXPECT_EQ(p.command, nullptr);
  EXPECT_FALSE(p.file);
  const HostSettings& s = Settings();
  EXPECT_EQ(s.com1, "/dev/ttyS0");
  EXPECT_EQ(s.com2, "/dev/ttyS1");
  EXPECT_EQ(s.sound, "bell");
  EXPECT_EQ(s.printer, "lp");
  EXPECT_TRUE(s.drives.empty());
  EXPECT_FALSE(s.fast_link);
  EXPECT_EQ(out + err, "");
}

// Three layers in turn: the environment replaces the defaults, options replace the environment,
// and a later parse without options falls back to the environment.
TEST_F(CommandLine, EnvironmentAndOptionsWin) {
  setenv("KB300_COM1", "/dev/ttyUSB0", 1);
  setenv("KB300_COM2", "/dev/ttyUSB1", 1);
  setenv("KB300_SOUND", "none", 1);
  setenv("KB300_PRINTER", "/tmp/report.txt", 1);
  setenv("KB300_DRIVES", "A=/mnt/a;d=/home/x", 1);
  setenv("KB300_FAST_LINK", "1", 1);
  ASSERT_EQ(Status({}), -1);
  EXPECT_EQ(Settings().com1, "/dev/ttyUSB0");
  EXPECT_EQ(Settings().com2, "/dev/ttyUSB1");
  EXPECT_EQ(Settings().sound, "none");
  EXPECT_EQ(Settings().printer, "/tmp/report.txt");
  // The lower-case d of the variable comes out as drive D.
  EXPECT_EQ(Settings().drives, (std::map<char, std::string>{{'A', "/mnt/a"}, {'D', "/home/x"}}));
  EXPECT_TRUE(Settings().fast_link);

  ASSERT_EQ(Status({"--com1", "/dev/pts/7", "--com2=/dev/pts/8", "--sound", "pcspkr",
                    "--printer=lp", "--drive", "D=/srv/d"}),
            -1);
  EXPECT_EQ(Settings().com1, "/dev/pts/7");
  EXPECT_EQ(Settings().com2, "/dev/pts/8");
  EXPECT_EQ(Settings().sound, "pcspkr");
  EXPECT_EQ(Settings().printer, "lp");
  // A drive given as an option replaces that letter only.
  EXPECT_EQ(Settings().drives, (std::map<char, std::string>{{'A', "/mnt/a"}, {'D', "/srv/d"}}));

  // The option can only turn the fast link on, so it has to win over a variable that says 0. The
  // parse after it starts with fast_link still true from this one, and so proves that 0 really
  // sets it to false.
  setenv("KB300_FAST_LINK", "0", 1);
  ASSERT_EQ(Status({"--fast-link"}), -1);
  EXPECT_TRUE(Settings().fast_link);
  ASSERT_EQ(Status({}), -1);
  EXPECT_FALSE(Settings().fast_link);
}

TEST_F(CommandLine, DriveForms) {
  ASSERT_EQ(Status({"--drive", "a=/mnt/floppy", "--drive=B=/mnt/b", "--drive", "c=/x=y",
                    "--drive", "A=/mnt/other"}),
            -1);
  EXPECT_EQ(Settings().drives, (std::map<char, std::string>{
                                   {'A', "/mnt/other"}, {'B', "/mnt/b"}, {'C', "/x=y"}}));
  // One value each: what follows is the next argument.
  ParsedCommandLine p = Parse({"--drive", "C=/tmp", "A1.RPD", "--drive", "D=/d"});
  ASSERT_EQ(p.status, -1) << err;
  EXPECT_EQ(p.file, "A1.RPD");
  EXPECT_EQ(Settings().drives.size(), 2u);
  setenv("KB300_DRIVES", ";E=/e;;", 1);
  ASSERT_EQ(Status({}), -1);
  EXPECT_EQ(Settings().drives, (std::map<char, std::string>{{'E', "/e"}}));
}

TEST_F(CommandLine, TheEditorsFileAnywhereAmongTheOptions) {
  ParsedCommandLine p = Parse({"--sound", "none", "set.rpd", "--drive", "A=/mnt/a"});
  ASSERT_EQ(p.status, -1) << err;
  EXPECT_EQ(p.file, "set.rpd");
  EXPECT_EQ(p.command, nullptr);
  EXPECT_EQ(Settings().sound, "none");
  // After a bare -- a word that starts with dashes is taken as the file, not as an option.
  p = Parse({"--", "--odd-name.rpd"});
  EXPECT_EQ(p.file, "--odd-name.rpd");
}

TEST_F(CommandLine, TheReportsPrinterIsTheSettingUnlessGivenToIt) {
  setenv("KB300_PRINTER", "/tmp/env.prn", 1);
  ParsedCommandLine p = Parse({"report", "x.rpd", "-o", "r.prn", "--customer", "ACME Taxi"});
  ASSERT_EQ(p.status, -1) << err;
  EXPECT_EQ(p.command->name, "report");
  // The report's -o leaves the general printer setting alone, which still holds the environment's
  // value.
  EXPECT_EQ(Settings().printer, "/tmp/env.prn");
}

TEST_F(CommandLine, SubcommandsTakeTheGeneralOptionsOnEitherSide) {
  // General options are accepted both before the subcommand (--com2) and after it (--fast-link).
  // Unlike read, write takes --port more than once.
  ParsedCommandLine p = Parse({"--com2", "/dev/b", "write", "set.rpd", "--port", "COM2",
                               "--port", "/dev/c", "--fast-link", "--no-verify"});
  ASSERT_EQ(p.status, -1) << err;
  ASSERT_NE(p.command, nullptr);
  EXPECT_EQ(p.command->name, "write");
  EXPECT_EQ(Settings().com2, "/dev/b");
  EXPECT_TRUE(Settings().fast_link);
  EXPECT_FALSE(p.file);
}

// Each line: the arguments, and a text the error must name.
TEST_F(CommandLine, UsageErrorsExitWithStatusTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--bogus"}, "--bogus"},
      {{"-x"}, "-x"},
      {{"--com1"}, "--com1"},
      {{"--com1="}, "--com1"},
      {{"--sound", "loud"}, "loud"},
      {{"--sound"}, "--sound"},
      {{"--drive", "X"}, "X=DIR"},
      {{"--drive", "1=/x"}, "X=DIR"},
      {{"--drive", "=/x"}, "X=DIR"},
      {{"--drive", "A="}, "X=DIR"},
      {{"--fast-link=1"}, "fast-link"},
      {{"--help=yes"}, "help"},
      {{"--printer"}, "--printer"},
      {{"--version=2"}, "version"},
      // What the issue of the command line makes of stray words.
      {{"--version", "--bogus"}, "--bogus"},
      {{"--help", "--bogus"}, "--bogus"},
      {{"a.rpd", "b.rpd"}, "b.rpd"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"frobnicate", "x.rpd"}, "x.rpd"},
      {{"read", "x.rpd", "y.rpd"}, "y.rpd"},
      {{"x.rpd", "read", "y.rpd"}, "x.rpd"},
      {{"read"}, "OUT.RPD is missing"},
      {{"write"}, "IN.RPD is missing"},
      {{"verify", "--port", "/dev/a"}, "IN.RPD is missing"},
      {{"read", "x.rpd", "--port", "/dev/a", "--port", "/dev/b"}, "one --port"},
      {{"read", "x.rpd", "--repeat"}, "--repeat"},
      {{"write", "x.rpd", "--port", "/dev/a", "--port", "/dev/a"}, "named twice"},
      {{"write", "x.rpd", "--port", "COM1", "--com1", "/dev/a", "--port", "/dev/a"}, "named twice"},
      {{"write", "x.rpd", "--port"}, "--port"},
      {{"write", "x.rpd", "--port", "COM3"},
       "--port COM3: only COM1 and COM2 are mapped; give a device path"},
      {{"read", "x.rpd", "--port", "com4"}, "--port com4: only COM1 and COM2 are mapped"},
      {{"verify", "x.rpd", "--port", "COM10"}, "only COM1 and COM2"},
      {{"write", "x.rpd", "--port", "/dev/a", "--port", "COM0"}, "only COM1 and COM2"},
      {{"--port", "/dev/a", "write", "x.rpd"}, "--port"},
      {{"verify", "x.rpd", "--no-verify"}, "--no-verify"},
      {{"write", "x.rpd", "--serial", ""}, "--serial is keep or a number of one to six digits, not ''"},
      {{"write", "x.rpd", "--serial="}, "--serial"},
      {{"verify", "x.rpd", "--serial", ""}, "verify takes --serial keep, not ''"},
      {{"report"}, "IN.RPD is missing"},
      {{"report", "x.rpd", "-o", "r.prn", "--printer", "/dev/lp0"}, "-o and --printer"},
      {{"--printer", "lp", "report", "x.rpd", "--output=r.prn"}, "-o and --printer"},
      {{"report", "x.rpd", "-o", ""}, "-o needs a file"},
      {{"report", "x.rpd", "--customer", std::string(21, 'c')}, "at most 20 characters"},
      {{"report", "x.rpd", "--printed-by", "tab\there"}, "control character"},
      {{"report", "x.rpd", "--port", "sim"}, "--port"},
      {{"read", "x.rpd", "--port", "sim?flop=1"}, "sim?flop=1: unknown option 'flop=1'"},
      {{"write", "x.rpd", "--port", "sim:a.mem?drop=2"}, "sim:a.mem?drop=2: drop=2: a chance"},
      {{"verify", "x.rpd", "--com1", "sim?seed=x"}, "sim?seed=x: seed=x: a whole number"},
      {{"completion"}, "SHELL is missing"},
      {{"completion", "zsh"}, "zsh"},
      {{"completion", "bash", "-o", ""}, "-o needs a file"},
  };
  for (const auto& [args, named] : bad) {
    Settings() = HostSettings{};
    EXPECT_EQ(Status(args), 2) << args[0] << " " << err;
    EXPECT_NE(err.find("usage: kb300prog"), std::string::npos) << args[0];
    EXPECT_NE(err.find(named), std::string::npos) << args[0] << ": " << err;
    EXPECT_EQ(err.rfind("kb300prog: ", 0), 0u) << err;
    EXPECT_EQ(out, "") << args[0];
  }
}

TEST_F(CommandLine, TheEditorRefusesASimulatedRadioWithBadOptionsBeforeItStarts) {
  for (bool com2 : {false, true}) {
    ASSERT_EQ(Status({com2 ? "--com2" : "--com1", "sim:a?b.mem"}), -1);
    test::Called called = test::CallWithArgs({}, [](int, char**) { return RunEditor(std::nullopt); });
    EXPECT_EQ(called.status, 2);
    EXPECT_EQ(called.err.rfind("kb300prog: sim:a?b.mem: unknown option 'b.mem'", 0), 0u) << called.err;
    EXPECT_NE(called.err.find("usage: kb300prog"), std::string::npos) << called.err;
  }
}

TEST_F(CommandLine, ASubcommandsUsageErrorShowsItsOwnUsage) {
  EXPECT_EQ(Status({"read"}), 2);
  EXPECT_NE(err.find("usage: kb300prog read OUT.RPD [options]"), std::string::npos) << err;
  // The usage shown must be that of read alone, not the list of all subcommands.
  EXPECT_EQ(err.find("kb300prog write"), std::string::npos) << err;
  EXPECT_NE(err.find("Try 'kb300prog read --help'"), std::string::npos) << err;
}

TEST_F(CommandLine, BadEnvironmentValuesAreUsageErrors) {
  // In A=/a;7=/b the first entry is good, but the bad letter after it still fails the whole
  // variable.
  const std::pair<const char*, const char*> bad[] = {
      {"KB300_SOUND", "loud"}, {"KB300_DRIVES", "A"}, {"KB300_DRIVES", "A=/a;7=/b"},
      {"KB300_FAST_LINK", "maybe"}};
  for (auto [name, value] : bad) {
    setenv(name, value, 1);
    EXPECT_EQ(Status({}), 2) << name << "=" << value;
    EXPECT_NE(err.find(name), std::string::npos) << err;
    // A bad variable is refused for a subcommand as well as for the editor, even one that may not
    // use the setting.
    EXPECT_EQ(Status({"read", "x.rpd"}), 2) << name << "=" << value;
    // Left set, this variable could cause the next row's error and hide whether its own value was
    // refused.
    unsetenv(name);
  }
}

TEST_F(CommandLine, HelpAndVersionWhateverTheEnvironmentHolds) {
  // Both values are usage errors on their own, as the test above shows; a request for help or the
  // version has to be answered with status 0 all the same.
  setenv("KB300_SOUND", "loud", 1);
  setenv("KB300_FAST_LINK", "maybe", 1);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"--help"}, {"-h"}, {"read", "--help"},
        {"--sound", "none", "--version"}}) {
    EXPECT_EQ(Status(args), 0) << args[0] << ": " << err;
    EXPECT_EQ(err, "") << args[0];
    EXPECT_NE(out, "") << args[0];
  }
}

TEST_F(CommandLine, HelpListsEveryOptionWithItsVariable) {
  EXPECT_EQ(Status({"--help"}), 0);
  for (const char* text : {"-h,--help", "--com1", "--com2", "--sound", "--printer", "--drive",
                           "--fast-link", "--version", "sim:FILE", "read", "write", "verify",
                           "usage: kb300prog [options] [FILE.RPD]",
                           "kb300prog write IN.RPD [options]"}) {
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
  }
  for (const char* n : test::kHostVariables) EXPECT_NE(out.find(n), std::string::npos) << n;
  EXPECT_EQ(err, "");
  // It ends with where to start without a radio, and the bench check.
  std::string end = out.substr(out.rfind("\n\n") + 2);
  for (const char* text : {"Without a radio: --port sim", "kb300-radiosim", "kb300prog check"}) {
    EXPECT_NE(end.find(text), std::string::npos) << text << "\n" << end;
  }
  EXPECT_EQ(out.back(), '\n');
}

TEST_F(CommandLine, EachSubcommandHasItsOwnHelp) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> helps = {
      {"read", {"usage: kb300prog read OUT.RPD [options]", "--port", "--quiet", "-h,--help"}},
      {"write",
       {"usage: kb300prog write IN.RPD [options]", "--port", "--no-verify", "--repeat", "--log",
        "--quiet"}},
      {"verify", {"usage: kb300prog verify IN.RPD [options]", "--port", "--repeat", "--log"}},
      {"report",
       {"usage: kb300prog report IN.RPD [options]", "--customer", "--printed-by", "--printer",
        "-o,--output", "KB300_PRINTER"}},
  };
  for (const auto& [name, texts] : helps) {
    EXPECT_EQ(Status({name, "--help"}), 0) << name;
    for (const auto& t : texts) EXPECT_NE(out.find(t), std::string::npos) << name << ": " << t << "\n" << out;
    EXPECT_EQ(out.find("--com2 DEV"), std::string::npos) << "general options stay in the main help";
  }
}

TEST_F(CommandLine, Version) {
  EXPECT_EQ(Status({"--version"}), 0);
  EXPECT_EQ(out, "kb300prog 1.31\n");
}

}  // namespace
}  // namespace kb::cli
