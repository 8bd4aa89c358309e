// The export, import and diff subcommands: their usage, their help, and
// their exit statuses over real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/options.h"
#include "platform/printer.h"
#include "support/command_args.h"
#include "support/drive_tree.h"
#include "support/fake_lp.h"

namespace kb::cli {
namespace {

using test::TempTree;

// The export is later compared with this text byte for byte, so the column order, the CRLF line
// ends and the spelling of each value must stay as export writes them.
const std::string kPlan =
    "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n"
    "1,150.0125,150.0125,67.0,D023N,12.5,Off,Off,On,Off,Off\r\n";

// The base class supplies Parse and Run, which leave the captured output in out and err. The tree
// gives each test a directory of its own for its files.
class ExchangeCommandLine : public test::CommandLineTest {
 protected:
  std::string At(const std::string& name) const { return (tree / name).string(); }

  TempTree tree;
};

TEST_F(ExchangeCommandLine, UsageErrorsExitWithStatusTwo) {
  // Each entry pairs a command line with a text that its message must contain. Most name the
  // missing or refused argument, so a test fails if the line is turned down for some other reason.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"export"}, "IN.RPD is missing"},
      {{"export", "a.rpd", "-o", ""}, "-o needs a file"},
      {{"export", "a.rpd", "--format", "xml"}, "--format is csv, json or locations, not 'xml'"},
      {{"export", "a.rpd", "b.rpd"}, "b.rpd"},
      {{"import"}, "IN is missing"},
      {{"import", "plan.csv"}, "import needs -o OUT.RPD"},
      {{"import", "plan.csv", "-o", "x.rpd", "--band", "HF"}, "--band is VHF or UHF, not 'HF'"},
      {{"import", "plan.csv", "-o", "x.rpd", "--skip-bad=yes"}, "skip-bad"},
      {{"import", "plan.csv", "-o", "x.rpd", "--base"}, "--base"},
      {{"diff", "a.rpd"}, "B is missing"},
      {{"diff", "a.rpd", "b.rpd", "c.rpd"}, "c.rpd"},
      {{"diff", "a.rpd", "b.rpd", "--port", "sim"}, "--port"},
  };
  for (const auto& [args, named] : bad) {
    EXPECT_EQ(Parse(args), 2) << args[0] << " " << err;
    // The usage shown has to be that of the subcommand in args[0], not the program's general one.
    EXPECT_NE(err.find("usage: kb300prog " + args[0]), std::string::npos) << err;
    EXPECT_NE(err.find(named), std::string::npos) << args[0] << ": " << err;
    // rfind with position 0 tests only the start of the text, so this asks that the message begin
    // with the program's name.
    EXPECT_EQ(err.rfind("kb300prog: ", 0), 0u) << err;
    EXPECT_EQ(out, "");
  }
}

TEST_F(ExchangeCommandLine, EachHasItsOwnHelp) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> helps = {
      {"export", {"usage: kb300prog export IN.RPD [-o OUT] [--format csv|json|locations]", "-o,--output", "--format"}},
      {"import",
       {"usage: kb300prog import IN.csv|IN.json -o OUT.RPD [--base BASE.RPD] [--band VHF|UHF] [--skip-bad]",
        "--base", "--band", "--skip-bad", "-q,--quiet"}},
      {"diff", {"usage: kb300prog diff A B"}},
  };
  // Help that was asked for is no error: it gives status 0 and goes to standard output, whereas
  // the usage errors above leave that empty.
  for (const auto& [name, texts] : helps) {
    EXPECT_EQ(Parse({name, "--help"}), 0) << name;
    for (const auto& t : texts) EXPECT_NE(out.find(t), std::string::npos) << name << ": " << t << "\n" << out;
  }
  EXPECT_EQ(Parse({"--help"}), 0);
  for (const char* name : {"export", "import", "diff"}) EXPECT_NE(out.find(name), std::string::npos) << name;
}

// The steps build on each other: the import makes set.rpd, the export makes set.json from it, and
// diff and the refused import then use these files. Moving a step changes what the later ones
// find.
TEST_F(ExchangeCommandLine, ExitStatusesAndWhatIsWritten) {
  tree.File("plan.csv", kPlan);
  EXPECT_EQ(Run({"import", At("plan.csv"), "-o", At("set.rpd")}), 0) << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "kb300prog: wrote " + At("set.rpd") + ": 1 channel, VHF\n");
  EXPECT_EQ(Run({"import", At("plan.csv"), "-o", At("set.rpd"), "--quiet"}), 0) << err;
  EXPECT_EQ(out + err, "");
  // Kept to show, after the refused import below, that the existing set was not touched.
  std::string rpd = TempTree::Read(tree / "set.rpd");
  ASSERT_EQ(rpd.size(), 2557u);

  EXPECT_EQ(Run({"export", At("set.rpd")}), 0);
  // Import followed by export gives back the same text, so nothing in the plan is lost on its way
  // through the set.
  EXPECT_EQ(out, kPlan);
  // A dash as the output name means standard output.
  EXPECT_EQ(Run({"export", At("set.rpd"), "-o", "-", "--format", "json"}), 0);
  EXPECT_EQ(out.rfind("{\n  \"Model\": \"KB300V\",", 0), 0u) << out;
  // No format is given here, only a name ending in .json. The diff below must read the result back
  // as the same set.
  EXPECT_EQ(Run({"export", At("set.rpd"), "-o", At("set.json")}), 0);
  EXPECT_EQ(out + err, "");

  EXPECT_EQ(Run({"diff", At("set.rpd"), At("set.json")}), 0);
  EXPECT_EQ(out + err, "");
  // Keeps the header line of the plan, with 2 added to take in its CRLF, and puts a row under it
  // that differs in Scan and TxInhibit alone.
  tree.File("changed.csv", kPlan.substr(0, kPlan.find("\r\n") + 2) +
                               "1,150.0125,150.0125,67.0,D023N,12.5,Off,Off,Off,Off,On\r\n");
  // As with the usual diff tools, 0 means the same, 1 means different, and file errors have a
  // status of their own, 3. The first file gives the old values and the second the new ones.
  EXPECT_EQ(Run({"diff", At("set.rpd"), At("changed.csv")}), 1);
  EXPECT_EQ(out, "channel 1: Scan On \u2192 Off\nchannel 1: TxInhibit Off \u2192 On\n");

  // The bad row is the third line of the file, after the header and channel 1, hence the :3: in
  // the message. Channel 1 is still good, but without --skip-bad one bad row stops the whole
  // import.
  tree.File("bad.csv", kPlan + "2,190,,None,None,25,Off,Off,On,Off,Off\r\n");
  EXPECT_EQ(Run({"import", At("bad.csv"), "-o", At("set.rpd")}), 3);
  EXPECT_EQ(err, At("bad.csv") + ":3: RxFreq: 190.0000 MHz is outside the band of the KB300V (148-175 MHz)\n"
                 "kb300prog: " + At("bad.csv") + ": 1 problem; " + At("set.rpd") +
                 " not written (--skip-bad writes the rest)\n");
  EXPECT_EQ(TempTree::Read(tree / "set.rpd"), rpd);
  EXPECT_EQ(Run({"export", At("none.rpd")}), 3);
  EXPECT_EQ(err, "kb300prog: " + At("none.rpd") + ": No such file or directory\n");
  // Nothing but the files asked for: no temporary file is left beside them.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(tree.root())) names.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad.csv", "changed.csv", "plan.csv", "set.json", "set.rpd"}));
}

// report goes through the same files; the printer's time limit is its own.
TEST_F(ExchangeCommandLine, AReportThatDoesNotGetThroughInTimeIsAFileError) {
  tree.File("plan.csv", kPlan);
  ASSERT_EQ(Run({"import", At("plan.csv"), "-o", At("set.rpd")}), 0) << err;
  // This printer command reads the whole job, then waits on a background sleep whose process
  // number it writes to started. The job is thus taken in but does not end within the limit.
  test::FakeLp lp("cat > /dev/null; sleep 600 & echo $! > \"$OUT/started\"; wait");
  // The limit is shared by the whole process and counted in milliseconds; 1000 gives the 1 s in
  // the message. It is put back right after the run, before the checks.
  platform::PrintWaitLimitMs() = 1000;
  int status = Run({"report", At("set.rpd")});
  platform::PrintWaitLimitMs() = platform::kPrintWaitLimitMs;
  EXPECT_EQ(status, 3);
  EXPECT_EQ(err, "kb300prog: printer lp: the job did not get through in 1 s\n");
  // The number belongs to the sleep and not to the shell that started it, so this checks that the
  // printer command's children are ended too.
  EXPECT_TRUE(test::ProcessGone(std::stoi(test::ReadBytes(lp.Dir() / "started"))));
}

}  // namespace
}  // namespace kb::cli
