// JSON import: every problem at the line of its value, and what a hand-
// written set may leave out.
#include <string>
#include <vector>

#include "exchange_fixture.h"

namespace kb::exchange {
namespace {

using test::ExchangeTest;

// Each problem becomes its full printed line, with the file name set.json in front, so one
// comparison checks line number, key and wording together, and also the order in which the import
// lists the problems.
std::vector<std::string> Lines(const ImportResult& r) {
  std::vector<std::string> out;
  for (const Problem& p : r.problems) out.push_back(ProblemLine("set.json", p));
  return out;
}

const std::string kOptions =
    "{\n"
    "  \"Model\": \"KB300U\",\n"
    "  \"SerialNumber\": \"409172\",\n"
    "  \"HomeChannel\": 0,\n"
    "  \"PriorityChannel\": 17,\n"
    "  \"PriorityScan\": \"On\",\n"
    "  \"PrioritySample\": 2.5,\n"
    "  \"PowerSaving\": 900,\n"
    "  \"TimeOutStep\": 15,\n"
    "  \"Beep\": \"Off\",\n"
    "  \"Scan\": \"On\",\n"
    "  \"ScanAttack\": 4,\n"
    "  \"ScanResume\": 1,\n"
    "  \"LastChannel\": 12,\n"
    "  \"ComPort\": \"COM2\",\n";

// One full set is read and compared field by field with the form the editor keeps. Several fields
// are positions in a list or flags whose sense is reversed, so the expected numbers often differ
// from those in the text.
TEST_F(ExchangeTest, AHandWrittenSetListsOnlyTheChannelsItUses) {
  // Frequencies and spacing are accepted as strings and as numbers: RxFreq is quoted here, while
  // TxFreq and Spacing are not. RxInhibit is left out on purpose.
  std::string text = kOptions +
                     "  \"Channels\": [\n"
                     "    {\"Channel\": 5, \"RxFreq\": \"460.0125\", \"TxFreq\": 465.0125, \"RxTone\": \"D023I\",\n"
                     "     \"TxTone\": \"Ext\", \"Spacing\": 12.5, \"BCL\": \"On\", \"BCLO\": \"Off\", \"Scan\": \"On\",\n"
                     "     \"Penalty\": \"Off\", \"TxInhibit\": \"Off\"}\n"
                     "  ]\n}\n";
  ImportResult r = ImportJson(text, {});
  EXPECT_EQ(Lines(r), std::vector<std::string>{});
  ASSERT_TRUE(r.writable);
  const ProgramData& s = r.set;
  EXPECT_EQ(s.MODEL, kUhf);
  EXPECT_EQ(s.SerNo, "409172");
  // Channel numbers are kept as two digits of text, so 0 becomes "00". Here the flag beside it is
  // 0 as well.
  EXPECT_EQ(s.HomeChStr, "00");
  EXPECT_EQ(s.HomeChEd, 0);
  EXPECT_EQ(s.PriChStr, "17");
  EXPECT_EQ(s.PScanEd, 1);
  // The sample period is held as a step number counted from 0.5 s in steps of 0.5 s: (2.5 - 0.5) /
  // 0.5 = 4.
  EXPECT_EQ(s.PriSTime, 4);
  // PowerSaving 900 is held as the position 3, not as the time itself. The flag on the next line
  // is 0 when power saving is on.
  EXPECT_EQ(s.PSavTim, 3);
  EXPECT_EQ(s.PSavEd, 0);
  EXPECT_EQ(s.TOTTime, 15);
  // The sense is reversed here: Beep "Off" gives 1, whereas Scan "On" gives 1 on the next line.
  EXPECT_EQ(s.BeepEd, 1);
  EXPECT_EQ(s.ScanEd, 1);
  EXPECT_EQ(s.ScanWTime, 4);
  EXPECT_EQ(s.ScanDTime, 1);
  EXPECT_EQ(s.LastChStr, "12");
  EXPECT_EQ(s.ComPort, 2);
  // ChBuf counts from 0, so channel 5 of the text is element 4.
  const data_buffer& ch = s.ChBuf[4];
  EXPECT_EQ(ch.RxFStr, "460.0125");
  EXPECT_EQ(ch.TxFStr, "465.0125");
  EXPECT_EQ(ch.RxTStr, "DCS    -023");
  EXPECT_EQ(ch.TxTStr, " EXTERNAL  ");
  // 1 stands for the narrow spacing of 12.5.
  EXPECT_EQ(ch.RefFreq, 1);
  EXPECT_EQ(ch.RxInhibit, 1);  // without the key: entered, as the grid marks it
  // The elements looked at are the first and the last of the 99 channels and both neighbours of
  // element 4, where a slip of one in the index would show.
  for (int k : {0, 3, 5, 98}) EXPECT_FALSE(ChannelInUse(s.ChBuf[static_cast<std::size_t>(k)])) << k;
  // Saved by an editor that marks its UTF-8.
  ImportResult bom = ImportJson("\xEF\xBB\xBF" + text, {});
  EXPECT_TRUE(bom.writable);
  // Comparing the file bytes covers everything the file stores, not just the fields picked out
  // above.
  EXPECT_EQ(FileBytesOfSet(bom.set), FileBytesOfSet(r.set));
}

// Radio-wide values are looked for in the text first, then in the base, then in a new set. The
// band follows the same idea: Model in the text decides before the base or the band option, and
// with none of these the frequencies decide.
TEST_F(ExchangeTest, RadioWideKeysLeftOutComeFromTheBaseElseANewSetOfTheBand) {
  // The %s is only a marker that the lambda below finds and replaces; no printf is involved.
  // TxFreq is empty and TxInhibit is On, so the channel can only receive.
  const std::string channel =
      "{\"Channel\": 2, \"RxFreq\": \"%s\", \"TxFreq\": \"\", \"RxTone\": \"None\", \"TxTone\": \"None\", "
      "\"Spacing\": \"25\", \"BCL\": \"Off\", \"BCLO\": \"Off\", \"Scan\": \"On\", \"Penalty\": \"Off\", "
      "\"TxInhibit\": \"On\"}";
  // The keys go in front of Channels, so a caller's text has to end with its own comma and line
  // break, or be empty.
  auto text = [&](const std::string& keys, const std::string& rx) {
    std::string ch = channel;
    ch.replace(ch.find("%s"), 2, rx);
    return "{\n" + keys + "  \"Channels\": [\n    " + ch + "\n  ]\n}\n";
  };
  // Serial number, home channel and time-out all differ from those of a new set, so values taken
  // from the base can be told from defaults.
  ProgramData base = NewSet(kUhf);
  base.SerNo = "778899";
  base.HomeChStr = "07";
  base.HomeChEd = 1;
  base.TOTTime = 9;
  test::Enter(base, 0, true, "451.0000");  // an unused channel of the import, emptied
  struct Case {
    const char* name;
    std::string keys, rx;
    std::optional<ProgramData> base;
    std::optional<char> band;
    char model;
    std::string serial;
    int tot;
  };
  // In the last case Model turns a UHF base into a VHF set although the band option says UHF too.
  // Serial number 778899 and time-out 9 still come from the base, so only the band is overridden.
  // The --band case has no frequency, which leaves the option as the only hint.
  const std::vector<Case> cases = {
      {"no options, VHF frequency", "", "150.0000", std::nullopt, std::nullopt, kVhf, "000000", 0},
      {"no options, UHF frequency", "", "460.0000", std::nullopt, std::nullopt, kUhf, "000000", 0},
      {"no options, --band", "", "", std::nullopt, kUhf, kUhf, "000000", 0},
      {"the base's options", "", "460.0000", base, std::nullopt, kUhf, "778899", 9},
      {"a key given wins", "  \"TimeOutStep\": 3,\n", "460.0000", base, std::nullopt, kUhf, "778899", 3},
      {"Model given wins", "  \"Model\": \"KB300V\",\n", "150.0000", base, kUhf, kVhf, "778899", 9},
  };
  for (const Case& c : cases) {
    ImportOptions options;
    options.base = c.base;
    options.band = c.band;
    ImportResult r = ImportJson(text(c.keys, c.rx), options);
    EXPECT_EQ(Lines(r), std::vector<std::string>{}) << c.name;
    ASSERT_TRUE(r.writable) << c.name;
    EXPECT_EQ(r.set.MODEL, c.model) << c.name;
    EXPECT_EQ(r.set.SerNo, c.serial) << c.name;
    EXPECT_EQ(r.set.TOTTime, c.tot) << c.name;
    // EnteredFreq gives the frequency back as it was typed, and an empty string for a channel
    // without one, as in the --band case.
    EXPECT_EQ(EnteredFreq(r.set.ChBuf[1].RxFStr), c.rx) << c.name;
    // Channel 1 is in use in the base but not listed in the text. The listed channels replace
    // those of the base as a whole, so it must come out empty.
    EXPECT_FALSE(ChannelInUse(r.set.ChBuf[0])) << c.name;
  }
  // The channels may not be left out.
  ImportResult none = ImportJson("{\"Model\": \"KB300V\"}", {});
  EXPECT_EQ(Lines(none), std::vector<std::string>{"set.json:1: Channels: missing"});
}

TEST_F(ExchangeTest, JsonProblemsNameTheLineOfTheirValue) {
  std::string text =
      "{\n"
      "  \"Model\": \"KB300V\",\n"
      "  \"SerialNumber\": \"1234567\",\n"
      "  \"HomeChannel\": 100,\n"
      "  \"PriorityChannel\": 1,\n"
      "  \"PriorityScan\": \"maybe\",\n"
      "  \"PrioritySample\": 0.7,\n"
      "  \"PowerSaving\": 0,\n"
      "  \"TimeOutStep\": \"3\",\n"
      "  \"Beep\": \"On\",\n"
      "  \"Scan\": \"Off\",\n"
      "  \"ScanAttack\": 0,\n"
      "  \"ScanResume\": 0,\n"
      "  \"ComPort\": \"COM3\",\n"
      "  \"Channels\": [\n"
      "    {\"Channel\": 1, \"RxFreq\": \"150\", \"TxFreq\": \"\", \"RxTone\": \"None\", \"TxTone\": \"None\",\n"
      "     \"Spacing\": \"25\", \"BCL\": \"Off\", \"BCLO\": \"Off\", \"Scan\": \"On\", \"Penalty\": \"Off\",\n"
      "     \"TxInhibit\": \"On\"},\n"
      "    {\"Channel\": 1, \"RxFreq\": \"180\", \"TxFreq\": \"\", \"RxTone\": \"None\", \"TxTone\": \"None\",\n"
      "     \"Spacing\": \"25\", \"BCL\": \"Off\", \"BCLO\": \"Off\", \"Scan\": \"On\", \"Penalty\": \"Off\",\n"
      "     \"TxInhibit\": \"On\", \"TxInhibit\": \"Off\"},\n"
      "    {\"Channel\": 3, \"RxFreq\": \"150\"}\n"
      "  ]\n"
      "}\n";
  ImportResult r = ImportJson(text, {});
  EXPECT_FALSE(r.writable);
  EXPECT_EQ(Lines(r), (std::vector<std::string>{
                          "set.json:21: TxInhibit: given twice",
                          "set.json:3: SerialNumber: \"1234567\" is not a serial number (at most six of 0 to 9, : to ? and _)",
                          "set.json:4: HomeChannel: 100 is not a whole number from 0 to 99",
                          "set.json:6: PriorityScan: \"maybe\" is neither On nor Off",
                          "set.json:7: PrioritySample: 0.7 is not a sample period (0.5 to 2.5 s in steps of 0.5)",
                          "set.json:9: TimeOutStep: \"3\" is not a whole number from 0 to 15",
                          "set.json:14: ComPort: \"COM3\" is not a port (COM1 or COM2)",
                          "set.json:19: Channel: channel 1 is listed already, on line 16",
                          "set.json:19: RxFreq: 180.0000 MHz is outside the band of the KB300V (148-175 MHz)",
                          "set.json:22: TxFreq: missing",
                          "set.json:22: RxTone: missing",
                          "set.json:22: TxTone: missing",
                          "set.json:22: Spacing: missing",
                          "set.json:22: BCL: missing",
                          "set.json:22: BCLO: missing",
                          "set.json:22: Scan: missing",
                          "set.json:22: Penalty: missing",
                          "set.json:22: TxInhibit: missing",
                      }));
}

// Each whole-number option at both ends of its range and just past them.
TEST_F(ExchangeTest, JsonWholeNumbersAtTheEndsOfTheirRanges) {
  struct Case {
    const char* key;
    int line;  // of the key in the options
    int low, high;
  };
  // The line numbers are those of the keys in kOptions and have to change with it.
  const Case cases[] = {
      {"HomeChannel", 4, 0, 99},  {"PriorityChannel", 5, 0, 99}, {"TimeOutStep", 9, 0, 15},
      {"ScanAttack", 12, 0, 4},   {"ScanResume", 13, 0, 4},      {"LastChannel", 14, 0, 99},
  };
  for (const Case& c : cases) {
    // The quotes and the colon belong to the search text, so "Scan" inside a longer key or a value
    // cannot match by accident.
    const std::string key = std::string("\"") + c.key + "\": ";
    // For TimeOutStep this gives -1, 0, 15 and 16: the two middle values are taken, the outer two
    // refused.
    for (int value : {c.low - 1, c.low, c.high, c.high + 1}) {
      SCOPED_TRACE(key + std::to_string(value));
      // An empty channel list is valid; only leaving out Channels altogether is a problem.
      std::string text = kOptions + "  \"Channels\": []\n}\n";
      std::size_t at = text.find(key) + key.size();
      // The old value runs from behind the key to the next comma, which works because every line
      // of kOptions ends in a comma and none of these numbers contains one.
      text.replace(at, text.find(',', at) - at, std::to_string(value));
      ImportResult r = ImportJson(text, {});
      const bool in_range = value >= c.low && value <= c.high;
      EXPECT_EQ(r.writable, in_range);
      if (in_range) {
        EXPECT_EQ(Lines(r), std::vector<std::string>{});
      } else {
        // The whole list is compared, so a value out of range must lead to exactly one message and
        // no further ones.
        EXPECT_EQ(Lines(r), std::vector<std::string>{"set.json:" + std::to_string(c.line) + ": " + c.key + ": " +
                                                     std::to_string(value) + " is not a whole number from " +
                                                     std::to_string(c.low) + " to " + std::to_string(c.high)});
      }
    }
  }
}

// The switch is written only when it disagrees with the time, as in a radio
// that was never programmed; read, it overrides what the time implies.
TEST_F(ExchangeTest, ThePowerSavingSwitchOutOfStepWithItsTime) {
  // In a new set the switch agrees with the time, so the export leaves the key out.
  ProgramData set = NewSet(kVhf);
  EXPECT_EQ(ExportJson(set).find("PowerSavingSwitch"), std::string::npos);
  set.PSavEd = 0;  // on, for no time
  const std::string text = ExportJson(set);
  // The switch must follow directly after the time it corrects. Reading the text back then has to
  // restore both fields, though a time of 0 alone would mean off.
  EXPECT_NE(text.find("  \"PowerSaving\": 0,\n  \"PowerSavingSwitch\": \"On\",\n"), std::string::npos) << text;
  ImportResult r = ImportJson(text, {});
  ASSERT_TRUE(r.writable) << Lines(r).front();
  EXPECT_EQ(r.set.PSavTim, 0);
  EXPECT_EQ(r.set.PSavEd, 0);

  std::string bad = kOptions + "  \"PowerSavingSwitch\": \"maybe\",\n  \"Channels\": []\n}\n";
  r = ImportJson(bad, {});
  EXPECT_FALSE(r.writable);
  ASSERT_EQ(Lines(r).size(), 1u);
  EXPECT_EQ(Lines(r)[0].rfind("set.json:16: PowerSavingSwitch: ", 0), 0u) << Lines(r)[0];
}

// Each character of the serial number is a nibble of the image: what an
// erased radio reads ("??????") comes in, a letter does not.
TEST_F(ExchangeTest, TheSerialNumberHoldsWhatTheImageKeeps) {
  // The digits give ten nibble values and the six characters from : to ?, which follow 9 in ASCII,
  // give the other six. "12" shows that fewer than six characters are accepted and come back
  // without padding. A space is refused just as letters are.
  for (const auto& [serial, taken] : std::vector<std::pair<std::string, bool>>{
           {"??????", true}, {"12", true}, {"0:;<=_", true}, {"AB1234", false}, {"12 34", false}}) {
    SCOPED_TRACE(serial);
    std::string text = kOptions + "  \"Channels\": []\n}\n";
    // The 6 is the length of the old number; the new one may be shorter.
    text.replace(text.find("409172"), 6, serial);
    ImportResult r = ImportJson(text, {});
    EXPECT_EQ(r.writable, taken);
    if (taken) {
      EXPECT_EQ(r.set.SerNo, serial);
    }
  }
}

// These texts fail before any key is looked at, so the result is marked unreadable rather than
// just not writable.
TEST_F(ExchangeTest, TextThatIsNotAJsonSetIsRefusedWhole) {
  struct Case {
    std::string text, line;
  };
  // Each case holds a text and the start of its first message. The accented letter must be quoted
  // whole, not as half of its two UTF-8 bytes. The byte FF cannot occur in UTF-8 at all. A second
  // object after a complete one counts as unexpected text. The 200000 open brackets must end in a
  // message instead of exhausting the stack, and there only the line and the word JSON are
  // checked.
  for (const auto& c : std::vector<Case>{
           {"", "set.json:1: JSON: the text ends before its JSON is complete"},
           {"{\"Model\": \"KB300V\"", "set.json:1: JSON: the text ends before its JSON is complete"},
           {"{\n  \"Model\": \"KB300V\",\n  \"x\": [1, 2,, 3]\n}\n", "set.json:3: JSON: unexpected \",\""},
           {"{\"a\": tru\u00e9}", "set.json:1: JSON: unexpected \"\u00e9\""},
           {"{\"a\": \"\xFF\"}", "set.json:1: file: not UTF-8 text"},
           {"{\"a\":\n \"\x1b[2J\"}", "set.json:2: file: control character U+001B in a value"},
           {"[1, 2]", "set.json:1: JSON: the text holds no JSON object"},
           {"\"KB300V\"", "set.json:1: JSON: the text holds no JSON object"},
           {"{\"Model\": 1}\n{}", "set.json:2: JSON: unexpected \"{\""},
           {std::string(200000, '['), "set.json:1: JSON: "},
       }) {
    ImportResult r = ImportJson(c.text, {});
    // Only the first 40 characters are printed, or the case with the brackets would flood the log.
    EXPECT_TRUE(r.unreadable) << c.text.substr(0, 40);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_EQ(ProblemLine("set.json", r.problems[0]).rfind(c.line, 0), 0u) << ProblemLine("set.json", r.problems[0]);
  }
}

TEST_F(ExchangeTest, DiffsNameEachChangeInWords) {
  ProgramData a = NewSet(kVhf);
  test::Enter(a, 11, true, "150.0000");
  test::Enter(a, 11, false, "150.0000");
  // Position 0 of the CTCSS list is 67.0, and false selects the transmit side. Element 11 is
  // channel 12.
  test::Pick(a, 11, false, ChooseTone(kToneCtcss, 0, false));
  ProgramData b = a;
  EXPECT_EQ(DiffSets(a, b, true), std::vector<Difference>{});
  test::Pick(b, 11, false, ChooseTone(kToneDcs, 0, false));
  b.HomeChStr = "05";
  b.TOTTime = 3;
  test::Enter(b, 2, true, "160.0000");
  std::vector<std::string> lines;
  for (const Difference& d : DiffSets(a, b, true)) lines.push_back(DifferenceLine(d));
  // Radio-wide changes come first, then the channels in ascending order, whatever order the
  // changes were made in. The 01 is the home channel of a new set.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "home channel: 01 \u2192 05",
                       "time-out: Off \u2192 step 3",
                       "channel 3: RxFreq empty \u2192 160.0000",
                       "channel 12: TxTone 67.0 \u2192 D023N",
                   }));
  EXPECT_EQ(DiffSets(a, b, false).size(), 2u);
  // Compared as the radio holds them: 023 inverted is its partner 047.
  ProgramData c = a, d = a;
  test::Pick(c, 11, true, ChooseTone(kToneDcs, 0, true));
  test::Pick(d, 11, true, ChooseTone(kToneDcs, 6, false));
  EXPECT_EQ(DiffSets(c, d, true), std::vector<Difference>{});
  // Scan times of a disabled scan are not stored.
  d.ScanWTime = 4;
  // The two sets now differ in two of their fields, yet no difference may be named, because the
  // radio would hold the same.
  EXPECT_EQ(DiffSets(c, d, true), std::vector<Difference>{});
}

}  // namespace
}  // namespace kb::exchange
