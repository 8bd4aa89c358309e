// Import checks: every refused value at its line and column, nothing
// written when any is found, --skip-bad, and the usual forms of CSV.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/commands.h"
#include "exchange_fixture.h"
#include "support/drive_tree.h"

namespace kb::exchange {
namespace {

using test::ExchangeTest;

const std::string kHeader = "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n";
// An acceptable row for channel 1. Given twice, it becomes the case of a channel listed already.
const std::string kGood = "1,150.0000,150.0000,None,None,25,Off,Off,On,Off,Off\r\n";

// The frequency goes into both RxFreq and TxFreq, so a bad one gives two problems. The tone goes
// to the receive side alone, and the transmit tone stays None.
std::string Row(const std::string& channel, const std::string& rx, const std::string& rx_tone = "None") {
  return channel + "," + rx + "," + rx + "," + rx_tone + ",None,12.5,Off,Off,On,Off,Off\r\n";
}

std::string HundredRows() {
  std::string text = kHeader;
  for (int n = 1; n <= 99; ++n) text += Row(std::to_string(n), "150.0000");
  return text + Row("99", "150.0000");
}

struct Refusal {
  std::string name;
  std::string text;
  int line;
  // Either a channel column or a word for a wider place: row for the width or count of rows,
  // header, CSV for broken quoting, and file for bytes that are not text.
  std::string column;
  std::string problem;  // part of the words
};

// The order matters for the first entry, which a later test takes by index as its example of a
// refused plan.
std::vector<Refusal> Refusals() {
  // The length is given because the bytes include NULs, where a string made from a plain literal
  // would end. The literal is split after the first byte since the letter E would otherwise be
  // read as another hex digit.
  std::string garbage("\x7F" "ELF\x02\x01\x01\x00\x00\x00\xff\xfe\x10\x80", 15);
  return {
      {"out of band", kHeader + kGood + Row("2", "180.0000"), 3, "RxFreq",
       "180.0000 MHz is outside the band of the KB300V (148-175 MHz)"},
      {"off raster", kHeader + Row("5", "148.0010"), 2, "RxFreq", "off the channel raster"},
      {"unknown tone", kHeader + Row("5", "150.0000", "69.4"), 2, "RxTone", "69.4 Hz is not a CTCSS tone of the radio"},
      {"DCS code not in the list", kHeader + Row("5", "150.0000", "D036N"), 2, "RxTone",
       "DCS code 036 is not in the radio's list"},
      {"100 rows", HundredRows(), 101, "row", "more than 99 channels; the radio holds 99"},
      {"a channel twice", kHeader + kGood + kGood, 3, "Channel", "channel 1 is listed already, on line 2"},
      {"channel 100", kHeader + Row("100", "150.0000"), 2, "Channel", "\"100\" is not a channel number (1 to 99)"},
      {"a missing column", "Channel,RxFreq,TxFreq,RxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n" + kGood, 1,
       "header", "no column TxTone"},
      {"a column twice", "Channel,RxFreq,rxfreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit\r\n", 1,
       "header", "column rxfreq appears twice"},
      {"an empty file", "", 1, "header", "the file is empty"},
      {"only blank lines", "\xEF\xBB\xBF\r\n,,,\r\n \r\n", 1, "header", "the file is empty"},
      {"binary garbage", garbage, 1, "file", "not UTF-8 text"},
      {"control characters after good lines", kHeader + kGood + "\x01\x02\x03\r\n", 3, "file",
       "control character U+0001 in a value"},
      {"a quote never closed", kHeader + "1,\"150.0000,150.0000\r\n", 2, "CSV", "a quoted field is not closed"},
      {"a tone without its frequency", kHeader + "3,150.0000,,None,67.0,25,Off,Off,On,Off,Off\r\n", 2, "TxTone",
       "a transmit tone needs a transmit frequency"},
      {"a flag neither On nor Off", kHeader + "3,150.0000,,None,None,25,Yes,Off,On,Off,Off\r\n", 2, "BCL",
       "\"Yes\" is neither On nor Off"},
      {"a spacing the radio lacks", kHeader + "3,150.0000,,None,None,20,Off,Off,On,Off,Off\r\n", 2, "Spacing",
       "\"20\" is not a channel spacing"},
      {"a comma too many", kHeader + "3,150.0000,,None,None,25,Off,Off,On,Off,Off,x\r\n", 2, "row",
       "12 fields, the header has 11"},
      {"a field too few", kHeader + "3,150.0000,,None,None,25,Off,Off,On,Off\r\n", 2, "row",
       "10 fields, the header has 11"},
  };
}

TEST_F(ExchangeTest, EachRefusalNamesItsLineAndColumnAndNothingIsTaken) {
  for (const Refusal& r : Refusals()) {
    SCOPED_TRACE(r.name);
    ImportResult result = ImportCsv(r.text, {});
    EXPECT_FALSE(result.writable);
    bool found = false;
    for (const Problem& p : result.problems) {
      // Any of the problems may match, as one text can raise several: 180.0000 from Row is refused
      // in RxFreq and again in TxFreq.
      found |= p.line == r.line && p.column == r.column && p.text.find(r.problem) != std::string::npos;
    }
    EXPECT_TRUE(found) << (result.problems.empty() ? "no problem" : ProblemLine("f", result.problems[0]));
  }
}

TEST_F(ExchangeTest, TheImportCommandWritesNothingWhenTheTextIsRefused) {
  kb::test::TempTree tree;
  for (const Refusal& r : Refusals()) {
    SCOPED_TRACE(r.name);
    std::string in = tree.File("plan.csv", r.text).string();
    std::string out = (tree / "OUT.RPD").string();
    Outcome o = RunImport({in, out, std::nullopt, std::nullopt, false});
    EXPECT_EQ(o.status, kStatusFileError);
    EXPECT_FALSE(std::filesystem::exists(out));
    // The reported line must begin with path, line and column. The words after them are checked by
    // the test above.
    std::string expected = in + ":" + std::to_string(r.line) + ": " + r.column + ": ";
    bool found = false;
    for (const TextProblem& p : o.problems) found |= ProblemLine(p.file, p.problem).rfind(expected, 0) == 0;
    EXPECT_TRUE(found) << expected;
    // The details are in the problems; messages has one summary that names the input and says the
    // output was not written.
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_NE(o.messages[0].find(in + ": "), std::string::npos) << o.messages[0];
    EXPECT_NE(o.messages[0].find("; " + out + " not written"), std::string::npos) << o.messages[0];
  }
  // Nor over an existing file: it stays as it was.
  std::string old = tree.File("KEEP.RPD", "old bytes").string();
  std::string in = tree.File("plan.csv", Refusals()[0].text).string();
  EXPECT_EQ(RunImport({in, old, std::nullopt, std::nullopt, false}).status, kStatusFileError);
  EXPECT_EQ(kb::test::TempTree::Read(old), "old bytes");
}

TEST_F(ExchangeTest, EveryProblemIsReportedAtOnce) {
  std::string text = kHeader + Row("1", "180.0000") + kGood + Row("4", "150.0000", "69.4") +
                     "5,abc,150.0000,None,Ext,25,Off,Off,Maybe,Off,Off\r\n";
  ImportResult result = ImportCsv(text, {});
  std::vector<std::string> lines;
  for (const Problem& p : result.problems) lines.push_back(ProblemLine("plan.csv", p));
  // The whole list is compared, so the order counts too: by line, and within a line by column.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "plan.csv:2: RxFreq: 180.0000 MHz is outside the band of the KB300V (148-175 MHz)",
                       "plan.csv:2: TxFreq: 180.0000 MHz is outside the band of the KB300V (148-175 MHz)",
                       "plan.csv:4: RxTone: 69.4 Hz is not a CTCSS tone of the radio",
                       "plan.csv:5: RxFreq: \"abc\" is not a frequency in MHz",
                       "plan.csv:5: Scan: \"Maybe\" is neither On nor Off",
                   }));
}

TEST_F(ExchangeTest, SkipBadWritesTheRestAndSaysWhatWasLeftOut) {
  kb::test::TempTree tree;
  // Channel 1 fails in both frequencies and channel 3 in its tone, which makes three problems but
  // two channels left out. Channel 2 is the one taken.
  std::string text = kHeader + Row("1", "180.0000") + Row("2", "151.0000") + Row("3", "152.0000", "D036I");
  std::string in = tree.File("plan.csv", text).string();
  std::string out = (tree / "OUT.RPD").string();
  Outcome o = RunImport({in, out, std::nullopt, std::nullopt, true});
  // With skipping on, the job counts as done although problems are listed.
  EXPECT_EQ(o.status, kStatusDone);
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(o.problems.size(), 3u);
  EXPECT_EQ(ProblemLine(o.problems[0].file, o.problems[0].problem).rfind(in + ":2: RxFreq: ", 0), 0u);
  EXPECT_EQ(ProblemLine(o.problems[2].file, o.problems[2].problem).rfind(in + ":4: RxTone: ", 0), 0u);
  EXPECT_EQ(o.messages, std::vector<std::string>{in + ": 2 channels left out, as listed above"});
  ASSERT_TRUE(o.imported);
  EXPECT_EQ(o.imported->out, out);
  EXPECT_EQ(o.imported->channels, 1);
  EXPECT_EQ(o.imported->band, kVhf);
  EXPECT_EQ(o.imported->left_out, 2);
  ProgramData set = SetFromFileBytes(kb::test::TempTree::Read(out)).set;
  // A skipped channel is left empty in its own place, and channel 2 stays at index 1 instead of
  // moving up.
  EXPECT_EQ(EnteredFreq(set.ChBuf[0].RxFStr), "");
  EXPECT_EQ(set.ChBuf[1].RxFStr, "151.0000");
  EXPECT_EQ(EnteredFreq(set.ChBuf[2].RxFStr), "");
  // A text that cannot be read at all is refused even so.
  tree.File("plan.csv", "Channel,RxFreq\r\n1,150\r\n");
  // Skipping applies to rows. Without the needed columns no row can be judged, so the option does
  // not help here.
  EXPECT_EQ(RunImport({in, (tree / "NONE.RPD").string(), std::nullopt, std::nullopt, true}).status, kStatusFileError);
  EXPECT_FALSE(std::filesystem::exists(tree / "NONE.RPD"));
}

TEST_F(ExchangeTest, ARowOfTheWrongWidthGetsOneMessageAndAnUnknownColumnANotice) {
  std::string text = "Channel,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit,Notes\r\n"
                     "1,150.0000,,None,None,25\r\n"
                     "2,150.0000,150.0000,None,None,25,Off,Off,On,Off,Off,yard,x,y\r\n"
                     "3,150.0000,150.0000,None,None,25,Off,Off,On,Off,Off,,,\r\n"
                     "4,150.0000,150.0000,None,None,25,Off,Off,On,Off,Off,\r\n";
  ImportResult result = ImportCsv(text, {});
  std::vector<std::string> lines;
  for (const Problem& p : result.problems) lines.push_back(ProblemLine("f", p));
  for (const Problem& p : result.notes) lines.push_back(ProblemLine("f", p));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "f:2: row: 6 fields, the header has 12",
                       "f:3: row: 14 fields, the header has 12",
                       "f:1: header: column Notes is not one of the channel columns; its values are ignored",
                   }));
  EXPECT_EQ(result.taken, 2);  // blank fields past the named columns are no matter
  EXPECT_EQ(result.left_out, 2);
}

// A refusal says that --skip-bad writes the rest only where there is a
// rest it would write.
TEST_F(ExchangeTest, ARefusalSaysWhenSkipBadWouldWriteTheRest) {
  kb::test::TempTree tree;
  struct Case {
    const char* what;
    std::string text;
    std::string summary;  // after "IN: "
  };
  // The counts follow from the texts. 180.0000 fails on both sides, giving 2, and abc does the
  // same, giving 4 with it. The last header has 2 of the 11 columns, so 9 are missing, and the row
  // below it adds nothing to the count.
  const Case cases[] = {
      {"a good row beside a bad one", kHeader + Row("1", "180.0000") + Row("2", "151.0000"),
       "2 problems; OUT not written (--skip-bad writes the rest)"},
      {"every row bad", kHeader + Row("1", "180.0000") + Row("2", "abc"),
       "4 problems; OUT not written"},
      {"a text that cannot be read", "Channel,RxFreq\r\n1,150\r\n", "9 problems; OUT not written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string in = tree.File("plan.csv", c.text).string();
    std::string out = (tree / "OUT.RPD").string();
    Outcome o = RunImport({in, out, std::nullopt, std::nullopt, false});
    EXPECT_EQ(o.status, kStatusFileError);
    std::string summary = c.summary;
    // The real path is known only at run time, so the table has OUT in its place.
    summary.replace(summary.find("OUT"), 3, out);
    EXPECT_EQ(o.messages, std::vector<std::string>{in + ": " + summary});
  }
}

TEST_F(ExchangeTest, SkipBadWithEveryRowRefusedWritesNothing) {
  kb::test::TempTree tree;
  std::string in = tree.File("plan.csv", kHeader + Row("1", "180.0000") + Row("2", "abc")).string();
  std::string out = (tree / "OUT.RPD").string();
  Outcome o = RunImport({in, out, std::nullopt, std::nullopt, true});
  EXPECT_EQ(o.status, kStatusFileError);
  EXPECT_FALSE(std::filesystem::exists(out));
  // The same rows as in the case of every row bad above, but with skipping on the summary says
  // that no row is left instead of counting problems.
  EXPECT_EQ(o.messages, std::vector<std::string>{in + ": no row left to import; " + out + " not written"});
  // A header alone is an empty plan, and taken.
  tree.File("plan.csv", kHeader);
  EXPECT_EQ(RunImport({in, out, std::nullopt, std::nullopt, true}).status, kStatusDone);
}

TEST_F(ExchangeTest, WithoutAnOutputTheFileGoesToStandardOutput) {
  kb::test::TempTree tree;
  std::string in = tree.File("plan.csv", kHeader + kGood).string();
  Outcome o = RunImport({in, std::nullopt, std::nullopt, std::nullopt, false});
  EXPECT_EQ(o.status, kStatusDone);
  // Without an output path the bytes of the programming file are returned in out, which can then
  // be read back like a file.
  EXPECT_TRUE(LooksLikeProgramFile(o.out));
  EXPECT_EQ(SetFromFileBytes(o.out).set.ChBuf[0].RxFStr, "150.0000");
}

TEST_F(ExchangeTest, OutsideValuesInProblemsAreMadeVisibleAndCut) {
  const std::string long_value(200, '9');
  struct Case {
    std::string name;
    ImportResult result;
    std::string line;
  };
  const Case cases[] = {
      {"a quoted CSV value with a line break", ImportCsv(kHeader + "1,\"150\n.0\",,None,None,25,Off,Off,On,Off,Off\r\n", {}),
       "f:2: RxFreq: \"150\\n.0\" is not a frequency in MHz"},
      {"a long CSV value", ImportCsv(kHeader + "1,1." + long_value + "1,,None,None,25,Off,Off,On,Off,Off\r\n", {}),
       "f:2: RxFreq: \"1." + std::string(58, '9') + "\u2026\" is not a frequency in MHz"},
      {"an escape in a JSON value", ImportJson(R"({"Channels": [{"Channel": 1, "RxFreq": "\u001b[2J"}]})", {}),
       "f:1: RxFreq: \"\\x1b[2J\" is not a frequency in MHz"},
      {"a C1 control in a JSON value", ImportJson(R"({"Channels": [{"Channel": 1, "RxFreq": "\u009b2J"}]})", {}),
       "f:1: RxFreq: \"\\u009b2J\" is not a frequency in MHz"},
      {"a JSON key given twice", ImportJson("{\"\\u001b]0;x\\u0007\": 1,\n\"\\u001b]0;x\\u0007\": 2}", {}),
       "f:2: \\x1b]0;x\\x07: given twice"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    for (const Problem& p : c.result.problems) lines.push_back(ProblemLine("f", p));
    // The expected line is searched for among the others, since a text may raise further problems.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
        << c.name << ":\n" << (lines.empty() ? "no problem" : lines[0]);
  }
}

TEST_F(ExchangeTest, UsualCsvIsAccepted) {
  // A byte order mark, CR LF lines, the columns in another order and in
  // another case, a column of notes holding commas, quotes and line breaks.
  std::string text =
      "\xEF\xBB\xBF" "channel,Notes,RxFreq,TxFreq,RxTone,TxTone,Spacing,BCL,BCLO,Scan,Penalty,TxInhibit,Extra\r\n"
      "7,\"Depot, yard \"\"north\"\"\r\nsecond line\",150.0125,155.5375,D023N,88.5,12.5,On,Off,Off,On,On,\r\n"
      "\"8\",plain,\"160.0000\",,Ext,None,25,Off,On,On,Off,Off,ignored\r\n";
  ImportResult result = ImportCsv(text, {});
  // Lists each problem as its own failure first, so a refusal explains itself before the assertion
  // below ends the test.
  for (const Problem& p : result.problems) ADD_FAILURE() << ProblemLine("f", p);
  ASSERT_TRUE(result.writable);
  // Channel n is at index n - 1, so channel 7 is record 6. Its notes contain a line break, yet the
  // fields after them still land in the right columns.
  const data_buffer& a = result.set.ChBuf[6];
  EXPECT_EQ(a.RxFStr, "150.0125");
  EXPECT_EQ(a.TxFStr, "155.5375");
  EXPECT_EQ(a.RxTStr, "DCS    +023");
  EXPECT_EQ(a.TxTStr, "CTCSS  88.5");
  // Spacing 12.5 is stored as 1, the same code ParseSpacingField gives.
  EXPECT_EQ(a.RefFreq, 1);
  EXPECT_EQ(a.BCL, 1);
  EXPECT_EQ(a.ScanFDs, 0);
  EXPECT_EQ(a.PenaltyTimer, 1);
  EXPECT_EQ(a.TxInhibit, 0);  // On: transmission inhibited
  const data_buffer& b = result.set.ChBuf[7];
  EXPECT_EQ(b.RxFStr, "160.0000");
  // An empty TxFreq is stored as the empty mask and not as an empty string.
  EXPECT_EQ(b.TxFStr, kEmptyFreqText);
  EXPECT_EQ(b.RxTStr, " EXTERNAL  ");
  EXPECT_EQ(b.TxInhibit, 1);
}

TEST_F(ExchangeTest, TheBandComesFromTheOptionTheBaseOrTheFirstFrequency) {
  std::string uhf = kHeader + Row("1", "", "None") + Row("2", "460.0000");
  EXPECT_EQ(ImportCsv(uhf, {}).set.MODEL, kUhf);
  ImportOptions vhf;
  vhf.band = kVhf;
  // The option wins over the frequencies: 460.0000 no longer decides the band but is refused for
  // lying outside it.
  ImportResult r = ImportCsv(uhf, vhf);
  EXPECT_FALSE(r.writable);
  ASSERT_FALSE(r.problems.empty());
  EXPECT_EQ(ProblemLine("f", r.problems[0]), "f:3: RxFreq: 460.0000 MHz is outside the band of the KB300V (148-175 MHz)");
  ImportOptions base;
  base.base = NewSet(kUhf);
  // The CSV has no column for this value, so finding 9 after the import shows that the options of
  // the base were carried over.
  base.base->TOTTime = 9;
  ImportResult over = ImportCsv(kHeader + Row("1", "460.0000"), base);
  ASSERT_TRUE(over.writable);
  EXPECT_EQ(over.set.MODEL, kUhf);
  EXPECT_EQ(over.set.TOTTime, 9);
}

}  // namespace
}  // namespace kb::exchange
