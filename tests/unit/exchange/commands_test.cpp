// The export, import and diff jobs over real files.
#include <filesystem>
#include <string>

#include "exchange/commands.h"
#include "exchange_fixture.h"
#include "support/drive_tree.h"

namespace kb::exchange {
namespace {

using kb::test::TempTree;
using test::ExchangeTest;

// Runs the export, import and diff jobs on real files in a temporary tree and checks the status,
// output, messages and differences they return. SetUp builds one VHF set with a frequency on both
// sides of channel 1, keeps its file bytes and writes them to A.RPD. The tests start from that
// file: one takes it out to JSON and CSV and back, one drives the jobs into file errors, and one
// compares it with other forms of itself and with changed ones. GoogleTest makes a new fixture
// object for each test, so no test sees another's files.
class CommandsTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    ProgramData set = NewSet(kVhf);
    test::Enter(set, 0, true, "150.0000");
    test::Enter(set, 0, false, "150.5000");
    set.SerNo = "123456";
    // Taken after the last change to the set, so bytes and A.RPD agree. The import test compares
    // against bytes, while rpd is the path and not the contents.
    bytes = FileBytesOfSet(set);
    rpd = tree.File("A.RPD", bytes).string();
  }
  TempTree tree;
  std::string bytes, rpd;
};

TEST_F(CommandsTest, ExportWritesCsvOrJsonToStandardOutputOrAFile) {
  Outcome csv = RunExport({rpd, std::nullopt, std::nullopt});
  EXPECT_EQ(csv.status, kStatusDone);
  // Channel 1 is the one record with frequencies, and the export has one row for it: empty
  // channels are left out.
  EXPECT_EQ(csv.out, "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n"
                     "1,150.0000,150.5000,None,None,25,Off,Off,On,Off,Off\r\n");
  std::string out = (tree / "a.json").string();
  Outcome json = RunExport({rpd, out, std::nullopt});
  EXPECT_EQ(json.status, kStatusDone);
  EXPECT_EQ(json.out, "");
  std::string text = TempTree::Read(out);
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // these words.
  EXPECT_EQ(text.rfind("{\n  \"Model\": \"KB300V\",\n  \"SerialNumber\": \"123456\",", 0), 0u) << text;
  // The format named wins over the extension.
  std::string plan = (tree / "plan.txt").string();
  EXPECT_EQ(RunExport({rpd, plan, Format::Csv}).status, kStatusDone);
  EXPECT_EQ(TempTree::Read(plan).rfind("Channel,", 0), 0u);
  // And the import of what was exported gives the file back.
  for (const std::string& in : {out, plan}) {
    std::string back = (tree / "B.RPD").string();
    // The original file is given as the base because the CSV has channel columns alone: the serial
    // number 123456 has no place there and must come from the base for the bytes to match. The
    // second pass also writes over the B.RPD of the first.
    EXPECT_EQ(RunImport({in, back, rpd, std::nullopt, false}).status, kStatusDone);
    EXPECT_EQ(TempTree::Read(back), bytes);
  }
}

TEST_F(CommandsTest, FilesThatCannotBeReadOrWrittenEndWithStatus3) {
  struct Case {
    std::string name;
    Outcome outcome;
    std::string error;
  };
  std::string missing = (tree / "none.RPD").string();
  std::string text = tree.File("notes.txt", "hello\n").string();
  // The first 600 bytes still pass as the start of a programming file, so this case reaches the
  // message about an early end and not the one notes.txt gets.
  std::string short_file = tree.File("short.RPD", bytes.substr(0, 600)).string();
  // A header without rows is an accepted plan, so the imports that use it fail on their base or
  // their output and not on this text.
  std::string csv = tree.File("plan.csv", "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n").string();
  std::string no_dir = (tree / "no" / "such" / "dir" / "OUT.RPD").string();
  // The jobs run while this vector is built; the loop body only looks at their outcomes.
  for (const Case& c : std::vector<Case>{
           {"export of a missing file", RunExport({missing, std::nullopt, std::nullopt}),
            missing + ": No such file or directory"},
           {"export of a directory", RunExport({tree.root().string(), std::nullopt, std::nullopt}),
            tree.root().string() + ": Is a directory"},
           {"export of another file", RunExport({text, std::nullopt, std::nullopt}),
            text + ": not a programming file"},
           {"export of a short file", RunExport({short_file, std::nullopt, std::nullopt}),
            short_file + ": the programming file ends early"},
           {"export into a missing directory", RunExport({rpd, no_dir, std::nullopt}),
            no_dir + ": No such file or directory"},
           {"import of a programming file", RunImport({rpd, (tree / "X.RPD").string(), std::nullopt, std::nullopt, false}),
            rpd + ": a programming file; import reads CSV or JSON"},
           {"import over a base that is none", RunImport({csv, (tree / "X.RPD").string(), text, std::nullopt, false}),
            text + ": not a programming file"},
           {"import into a missing directory", RunImport({csv, no_dir, std::nullopt, std::nullopt, false}),
            no_dir + ": No such file or directory"},
           {"diff with a missing file", RunDiff({rpd, missing}), missing + ": No such file or directory"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.outcome.status, kStatusFileError);
    // A file error is a single message. The problems list is for faults inside a text, which have
    // a line and a column.
    EXPECT_TRUE(c.outcome.problems.empty());
    ASSERT_EQ(c.outcome.messages.size(), 1u);
    EXPECT_EQ(c.outcome.messages[0], c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(tree / "X.RPD"));
  EXPECT_FALSE(std::filesystem::exists(no_dir));
}

TEST_F(CommandsTest, DiffComparesAnyTwoFormsOfASet) {
  std::string same_csv = (tree / "same.csv").string();
  RunExport({rpd, same_csv, std::nullopt});
  std::string json = (tree / "same.json").string();
  RunExport({rpd, json, std::nullopt});
  EXPECT_EQ(RunDiff({rpd, rpd}).status, kStatusDone);
  EXPECT_EQ(RunDiff({rpd, same_csv}).status, kStatusDone);
  EXPECT_EQ(RunDiff({same_csv, rpd}).status, kStatusDone);
  EXPECT_TRUE(RunDiff({json, rpd}).differences.empty());

  std::string changed = tree.File("changed.csv",
                                  "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n"
                                  "1,150.0000,150.5000,None,67.0,25,Off,Off,On,Off,On\r\n"
                                  "12,151.0000,,None,None,12.5,Off,Off,On,Off,On\r\n")
                            .string();
  Outcome d = RunDiff({rpd, changed});
  EXPECT_EQ(d.status, kStatusDiffer);
  EXPECT_EQ(d.out, "");
  // Values stand in the order of the arguments, A.RPD first. Channel 12 is absent there and
  // compares as an empty channel: spacing 25 against 12.5 is listed, but TxInhibit is not, since
  // an empty channel has it On as well.
  EXPECT_EQ(d.differences, (std::vector<Difference>{
                               {1, "TxTone", "None", "67.0"},
                               {1, "TxInhibit", "Off", "On"},
                               {12, "RxFreq", "", "151.0000"},
                               {12, "Spacing", "25", "12.5"},
                           }));
  // Options are compared where both sides carry them.
  ImportResult j = ImportJson(TempTree::Read(json), {});
  j.set.PriChStr = "07";
  std::string other = tree.File("B.RPD", FileBytesOfSet(j.set)).string();
  // Channel 0 marks a difference of the whole set. The 01 is what the set had before PriChStr was
  // changed to 07.
  const std::vector<Difference> options{{0, "priority channel", "01", "07"}};
  EXPECT_EQ(RunDiff({json, other}).differences, options);
  // A side that is refused is reported as an import is.
  std::string bad = tree.File("bad.csv", "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n"
                                         "1,190,,None,None,25,Off,Off,On,Off,On\r\n")
                        .string();
  Outcome refused = RunDiff({rpd, bad});
  // A refused side gives the file error status and not kStatusDiffer, so a caller can tell a bad
  // file from a real difference.
  EXPECT_EQ(refused.status, kStatusFileError);
  ASSERT_FALSE(refused.problems.empty());
  EXPECT_EQ(refused.problems[0].file, bad);
  EXPECT_EQ(refused.problems[0].problem.line, 2);
  EXPECT_EQ(refused.problems[0].problem.column, "RxFreq");
}

}  // namespace
}  // namespace kb::exchange
