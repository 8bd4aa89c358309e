// What the completion reads from a parser: the values of each kind of
// option and positional, and the program's own tree of subcommands.
#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/completion_tree.h"
#include "cli/parser.h"
#include "cli/subcommand.h"
#include "platform/options.h"
#include "support/command_args.h"

namespace kb::cli {
namespace {

using Words = std::vector<std::string>;

// The braces in these helpers fill ValueCompletion by position: the fixed words, a flag set for
// device names, a flag set for files, and the file extensions. The rows for DIR below add a fifth
// value, true where a directory is wanted.
ValueCompletion Fixed(Words words) { return {std::move(words), false, false, {}}; }
ValueCompletion Files(Words extensions = {}) { return {{}, false, true, std::move(extensions)}; }
// The two simulator words come first and the extra words follow in the order given, so a test
// lists just what its port adds: Devices({"auto"}) stands for sim, sim: and auto.
ValueCompletion Devices(Words more = {}) {
  Words words = {"sim", "sim:"};
  words.insert(words.end(), more.begin(), more.end());
  return {words, true, false, {}};
}

// Each row builds an app with a single option and compares what ValueOf reads from it. The value
// name is split at the bars, and each part is either a placeholder or a word to offer: N|all
// offers just all and keep|NNNNNN just keep, while NX|N1 offers both parts, since neither is made
// of N alone.
TEST(CompletionValue, EachFormOfValueNameAndDescription) {
  struct Case {
    const char* name;
    const char* type_name;  // nullptr: none given
    const char* description;
    ValueCompletion want;
  };
  // The rows are chosen for parts that look alike. BASE.RPD gives the extension rpd in lower case,
  // 12.5 stays a word although it has a dot, and in the last row radio.mem and a.k.a. add no
  // extension to the three that are listed.
  const Case cases[] = {
      {"--format", "csv|json", "", Fixed({"csv", "json"})},
      {"--band", "VHF|UHF", "", Fixed({"VHF", "UHF"})},
      {"--spacing", "12.5|25", "", Fixed({"12.5", "25"})},
      {"--port", "DEV|COM1|COM2", "", Devices({"COM1", "COM2"})},
      {"--com1", "DEV", "", Devices()},
      {"--base", "BASE.RPD", "", Files({"rpd"})},
      {"--out", "OUT.RPD|IN.csv", "", Files({"rpd", "csv"})},
      {"--log", "FILE", "append to FILE", Files()},
      {"--printer", "lp|FILE", "", {{"lp"}, false, true, {}}},
      {"--customer", "NAME", "the customer's name (e.g. ACME)", Files()},
      {"--backup", "DIR", "save it in DIR (a .RPD file)", {{}, false, false, {}, true}},
      {"--into", "DIR|none", "", {{"none"}, false, false, {}, true}},
      {"--serial", "keep|NNNNNN", "", Fixed({"keep"})},
      {"--only", "keep", "keep: ...", Fixed({"keep"})},
      {"--count", "N|all", "", Fixed({"all"})},
      {"--name", "NX|N1", "", Fixed({"NX", "N1"})},
      {"IN.RPD", nullptr, "the file", Files({"rpd"})},
      {"IN", nullptr, "the text to import: .csv or .json", Files({"csv", "json"})},
      {"A", nullptr, "a set: .RPD, .csv or .json (a.k.a. radio.mem)", Files({"rpd", "csv", "json"})},
  };
  for (const Case& c : cases) {
    CLI::App app;
    std::string value;
    // A name without dashes makes a positional in CLI11, so the last three rows test positionals
    // through the same call. The option belongs to app and refers to value, so both have to live
    // until ValueOf has run.
    CLI::Option* option = app.add_option(c.name, value, c.description);
    // Where no value name is given, the type name CLI11 chose by itself stays in place. The
    // expected extensions must then come from the positional's name, as in IN.RPD, or from its
    // description, as in IN.
    if (c.type_name) option->type_name(c.type_name);
    EXPECT_EQ(ValueOf(*option), c.want) << c.name;
  }
}

TEST(CompletionValue, AnAllowedSetWinsOverTheValueName) {
  CLI::App app;
  std::string value;
  CLI::Option* option = app.add_option("--sound", value, "bell: ..., none: ... (.wav)")
                            ->type_name("MODE")
                            ->check(CLI::IsMember({"bell", "none", "pcspkr"}));
  // The description mentions .wav and MODE is no known placeholder, yet no files are offered: the
  // IsMember check alone decides, and its words keep their order.
  EXPECT_EQ(ValueOf(*option), Fixed({"bell", "none", "pcspkr"}));
}

// Returns the first command of that name, or nullptr. The pointer leads into the tree's own
// vector, so it holds only while that tree is neither changed nor destroyed. The empty name finds
// the entry of the program itself.
const CommandCompletion* Find(const std::vector<CommandCompletion>& tree, const std::string& name) {
  auto it = std::find_if(tree.begin(), tree.end(), [&](const CommandCompletion& c) { return c.name == name; });
  return it == tree.end() ? nullptr : &*it;
}

// An option matches by any of its names, so -q and --quiet can lead to the same entry. The result
// points into the command passed in, and the first match wins, which the check for repeated names
// further down relies on.
const OptionCompletion* FindOption(const CommandCompletion& command, const std::string& name) {
  for (const OptionCompletion& o : command.options)
    if (std::find(o.names.begin(), o.names.end(), name) != o.names.end()) return &o;
  return nullptr;
}

TEST(CompletionTree, FlagsHiddenOptionsFallthroughAndRepeatedPositionals) {
  CLI::App app{"", "prog"};
  bool quiet = false, secret = false;
  std::string port;
  std::vector<std::string> files;
  app.add_flag("-q,--quiet", quiet, "");
  // An empty group hides an option from the help in CLI11. The tree still lists it, with shown set
  // to false, instead of dropping it.
  app.add_flag("--secret", secret, "")->group("");
  app.add_option("--port", port, "")->type_name("DEV");
  CLI::App* copy = app.add_subcommand("copy", "");
  // With fallthrough, CLI11 hands options that copy does not know to the program. That is why the
  // program's options are expected under copy and not under alone.
  copy->fallthrough();
  // This takes -q away from the program's flag inside copy. The program's option should appear
  // there with --quiet as its one remaining name.
  copy->add_flag("-q", quiet, "quiet here too");
  // Binding to a vector lets the positional take many values. The tree holds it as one entry with
  // last_repeats set, not as several entries.
  copy->add_option("FILES", files, "the sets: .RPD");
  app.add_subcommand("alone", "")->group("");

  std::vector<CommandCompletion> tree = CompletionTree(app);
  // The program's own entry comes first, followed by copy and alone in the order they were added.
  // The test stops here on another size because the lines below index into the tree.
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[0].name, "");
  // A flag takes no value, so its optional value is empty. That differs from an option whose value
  // is present but has no words to offer.
  EXPECT_FALSE(FindOption(tree[0], "--quiet")->value);
  EXPECT_FALSE(FindOption(tree[0], "--secret")->shown);
  EXPECT_EQ(FindOption(tree[0], "--port")->value, Devices());

  const CommandCompletion& c = tree[1];
  EXPECT_EQ(c.name, "copy");
  // Its own -q wins; the program's --quiet still comes through.
  EXPECT_EQ(FindOption(c, "-q")->names, Words({"-q"}));
  EXPECT_EQ(FindOption(c, "-q")->value, std::nullopt);
  EXPECT_EQ(FindOption(c, "--quiet")->names, Words({"--quiet"}));
  EXPECT_TRUE(FindOption(c, "--port"));
  ASSERT_EQ(c.positionals.size(), 1u);
  EXPECT_EQ(c.positionals[0], Files({"rpd"}));
  EXPECT_TRUE(c.last_repeats);

  // Hidden, and without fallthrough none of the program's options.
  EXPECT_FALSE(tree[2].shown);
  EXPECT_FALSE(FindOption(tree[2], "--port"));
}

// The tree is read from the real parser, while Status sends a command line through
// ParseCommandLine. Tests can therefore compare what is offered with what is accepted.
class ProgramCompletion : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildParser(parser);
    tree = CompletionTree(parser.app);
  }
  // The status of a command line as parsed.
  int Status(std::vector<std::string> args) {
    // The lambda captures nothing and passes back only the parse status. What the parser printed
    // is kept in err, so a failing check can show the reason.
    test::Called called = test::CallWithArgs(std::move(args), [](int argc, char** argv) {
      return ParseCommandLine(argc, argv).status;
    });
    err = called.err;
    // The host settings are shared by the whole process. Resetting them after each parse keeps a
    // setting made by one command line out of the next.
    platform::Settings() = platform::HostSettings{};
    return called.status;
  }
  Parser parser;
  std::vector<CommandCompletion> tree;
  std::string err;
};

TEST_F(ProgramCompletion, EverySubcommandWithItsOwnAndTheGeneralOptions) {
  // One entry per subcommand, and one more for the program itself at the front.
  ASSERT_EQ(tree.size(), Subcommands().size() + 1);
  EXPECT_EQ(tree[0].positionals, std::vector<ValueCompletion>{Files({"rpd"})});
  for (const Subcommand& s : Subcommands()) {
    const CommandCompletion* c = Find(tree, std::string(s.name));
    ASSERT_NE(c, nullptr) << s.name;
    EXPECT_TRUE(c->shown);
    for (const char* general : {"--com1", "--sound", "--fast-link", "-h"})
      EXPECT_NE(FindOption(*c, general), nullptr) << s.name << " " << general;
    // Looks up each name again and compares addresses. If two options of a command shared a name,
    // the lookup for the second would return the first one's address and the check would fail.
    for (const OptionCompletion& o : c->options)
      for (const std::string& n : o.names)
        EXPECT_EQ(FindOption(*c, n), &o) << s.name << ": " << n << " once";
  }
}

TEST_F(ProgramCompletion, TheValuesOfThePortsAndFiles) {
  EXPECT_EQ(FindOption(*Find(tree, "write"), "--port")->value, Devices({"COM1", "COM2", "auto"}));
  EXPECT_EQ(FindOption(tree[0], "--com2")->value, Devices({"auto"}));
  EXPECT_EQ(Find(tree, "import")->positionals[0], Files({"csv", "json"}));
  EXPECT_EQ(FindOption(*Find(tree, "import"), "-o")->value, Files({"rpd"}));
  // Two equal entries, one for each of the sets that diff compares, and not a single entry that
  // repeats.
  EXPECT_EQ(Find(tree, "diff")->positionals, std::vector<ValueCompletion>(2, Files({"rpd", "csv", "json"})));
  EXPECT_EQ(FindOption(*Find(tree, "export"), "--output")->value, Files());
  EXPECT_EQ(FindOption(*Find(tree, "write"), "--backup")->value, (ValueCompletion{{}, false, false, {}, true}));
  EXPECT_EQ(FindOption(*Find(tree, "write"), "--serial")->value, Fixed({"keep"}));
}

// Each fixed word offered is one the command line takes: a word list that
// drifted from the check behind it fails here.
TEST_F(ProgramCompletion, EveryFixedWordIsTaken) {
  // The words in before end with the option itself, so the word appended to them becomes that
  // option's value. An empty command selects the program's own entry, as for --sound.
  struct Case {
    Words before;  // a command line that is fine up to the option
    std::string command, option;
  };
  const Case cases[] = {
      {{"export", "x.rpd", "--format"}, "export", "--format"},
      {{"import", "x.csv", "-o", "x.rpd", "--band"}, "import", "--band"},
      {{"--sound"}, "", "--sound"},
      {{"write", "x.rpd", "--port"}, "write", "--port"},
      {{"write", "x.rpd", "--serial"}, "write", "--serial"},
      {{"verify", "x.rpd", "--serial"}, "verify", "--serial"},
  };
  for (const Case& c : cases) {
    const OptionCompletion* option = FindOption(*Find(tree, c.command), c.option);
    ASSERT_TRUE(option && option->value) << c.option;
    // Without this check an option that offers no words would pass, because the loop below would
    // have nothing to try.
    ASSERT_FALSE(option->value->words.empty()) << c.option;
    for (const std::string& word : option->value->words) {
      Words args = c.before;
      args.push_back(word);
      // A status of -1 means that the line was parsed and the program may go on; usage errors give
      // 2 and help gives 0.
      EXPECT_EQ(Status(args), -1) << c.option << " " << word << ": " << err;
    }
  }
  // The shell is a positional and not an option, so its words are tried apart from the table.
  for (const std::string& shell : Find(tree, "completion")->positionals[0].words)
    EXPECT_EQ(Status({"completion", shell}), -1) << shell << ": " << err;
}

}  // namespace
}  // namespace kb::cli
