// The report's bytes: a whole report of a full set, written out here line by
// line as the layout has it, and the cases at its edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/new_set.h"
#include "files/drives.h"
#include "report/printer_output.h"
#include "report/report.h"
#include "report_fixture.h"

namespace kb {
namespace {

using test::ReportLines;
using test::ReportOf;
using test::Sp;

// One direction of a channel as the set stores it. An underscore in freq is a digit not filled in.
// The kinds used here are 0 for no tone, 1 for CTCSS, 2 for DCS and 3 for external; the tone text
// is normally 11 characters with the value at its end.
struct Side {
  std::string freq;
  int kind;
  std::string tone_text;
};

void SetChannel(int number, const Side& rx, const Side& tx, int ref_freq, int bcl, int bclo,
                int scan, int penalty, int tx_inhibit) {
  // Channel numbers start at 1 and the array at 0. A number of 0 would wrap round to a huge index,
  // and nothing here checks it.
  data_buffer& ch = data.ChBuf[static_cast<size_t>(number - 1)];
  ch.RxFStr = rx.freq;
  ch.RxTKind = rx.kind;
  ch.RxTStr = rx.tone_text;
  ch.TxFStr = tx.freq;
  ch.TxTKind = tx.kind;
  ch.TxTStr = tx.tone_text;
  ch.RefFreq = ref_freq;
  ch.BCL = bcl;
  ch.BCLO = bclo;
  ch.ScanFDs = scan;
  ch.PenaltyTimer = penalty;
  // Printed the other way round from the flags before it: a stored 1 gives "Off" in the TxIn
  // column and 0 gives "On".
  ch.TxInhibit = tx_inhibit;
}

// An unset transmit frequency is printed as it stands, underscores and all; it does not keep the
// channel out of the report.
const Side kNoTx{"___.____", 0, "     NO    "};

// The heading and the head of the channel table.
std::vector<std::string> Heading(const std::string& serial, const std::string& customer,
                                 const std::string& printed_by, const std::string& date) {
  return {
      "",
      "",
      "                               ## Radio Data ## ",
      "",
      Sp(46) + "Date       : " + date,
      Sp(46) + "Customer   : " + customer,
      Sp(46) + "Serial No. : " + serial,
      Sp(46) + "Printed By : " + printed_by,
      "[1] Channel List",
      "",
      std::string(78, '-'),
      "Ch |  R-Frq  | R-Ton |  T-Frq  | T-Ton | Spc | BCL | BCLO | Scan | PNT | TxIn ",
      std::string(78, '='),
  };
}

// The first list is taken by value, so appending leaves the caller's list alone and new_set can
// serve several cases.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ReportBytesTest : public test::ReportTest {};

TEST_F(ReportBytesTest, AFullSet) {
  data.SerNo = "123456";
  data.LastChStr = "99";
  data.HomeChEd = 1;
  data.HomeChStr = "12";
  // Steps of 300 ms: 4 prints as 1200msec. The time-out below goes in steps of 10 seconds, so 15
  // prints as 150 sec.
  data.PSavTim = 4;
  data.TOTTime = 15;
  // Reversed: 1 prints "Disable" and 0 prints "Enable".
  data.BeepEd = 1;
  data.ScanEd = 1;
  data.ScanWTime = 2;
  data.ScanDTime = 4;
  data.PScanEd = 1;
  // The sample period starts at half a second and grows by half a second a step: 0.5 + 3 * 0.5 =
  // 2.0 sec.
  data.PriSTime = 3;
  data.PriChStr = "07";
  SetChannel(1, {"148.0125", 1, "CTCSS  67.0"}, {"150.1375", 2, "DCS     023"}, 1, 1, 1, 1, 0, 1);
  SetChannel(2, {"150.0000", 0, "     NO    "}, kNoTx, 0, 0, 0, 0, 1, 0);
  SetChannel(3, {"155.5000", 3, " EXTERNAL  "}, {"155.5000", 3, " EXTERNAL  "}, 1, 1, 0, 1, 1, 1);
  // Channels 4, 5 and 6 must not appear in the report: the first lacks digits, the second has no
  // receive frequency and the third lies outside the band. Their valid transmit frequencies do not
  // change that.
  SetChannel(4, {"160.00__", 0, "     NO    "}, {"160.0000", 0, "     NO    "}, 1, 0, 0, 1, 0, 1);
  SetChannel(5, {"___.____", 0, "     NO    "}, {"160.0000", 0, "     NO    "}, 1, 0, 0, 1, 0, 1);
  SetChannel(6, {"180.0000", 0, "     NO    "}, {"150.0000", 0, "     NO    "}, 1, 0, 0, 1, 0, 1);
  // The table goes straight from 03 to 10 and then to 99: unused channels take no line, and the
  // others keep their own numbers.
  SetChannel(10, {"174.9875", 2, "DCS     754"}, {"174.9875", 1, "CTCSS 254.1"}, 0, 0, 0, 0, 0, 1);
  SetChannel(99, {"148.0000", 0, "     NO    "}, {"148.0000", 0, "     NO    "}, 1, 0, 0, 1, 0, 1);

  // The rule under a channel row is 76 dashes, two fewer than those around the table head.
  const std::string rule(76, '-');
  const std::vector<std::string> expected = Join(
      Heading("123456", "ACME Taxi Co.", "J. Smith", "10/01/1998"),
      {
          "01  148.0125     67.0    150.1375      023    12.5   On    On     On     Off   Off    ",
          rule,
          "02  150.0000    NO    ___.____    NO     25    Off   Off    Off    On    On     ",
          rule,
          "03  155.5000   Ext    155.5000    Ext   12.5   On    Off    On     On    Off    ",
          rule,
          "10  174.9875      754    174.9875    254.1     25    Off   Off    Off    Off   Off    ",
          rule,
          "99  148.0000    NO    148.0000    NO    12.5   Off   Off    On     Off   Off    ",
          rule,
          "",
          "[2] System Options List",
          "",
          "    (1) Last Channel No  " + Sp(8) + "=> 99 CH",
          "    (2) Home Channel No  " + Sp(7) + " => 12 CH",
          "    (3) Power Saving time" + Sp(7) + " => 1200msec",
          "    (4) Tx Time Out Timer" + Sp(7) + " => 150 sec",
          "    (5) Beep Tone         " + Sp(6) + " => Disable",
          "    (6) Scan            " + Sp(8) + " => Enable",
          Sp(7) + "(6-1)Attack Time " + Sp(8) + " => 2 sec",
          Sp(7) + "(6-2)Resume Time " + Sp(8) + " => 4 sec",
          "    (7) Priority Scan     " + Sp(19) + " => Enable",
          Sp(7) + "(7-1) Priority Channel Sample Period" + Sp(2) + " => 2.0  sec",
          Sp(7) + "(7-2) Priority Channel No." + Sp(12) + " => 07 Ch",
      });
  const std::string bytes = ReportBytes("ACME Taxi Co.", "J. Smith", {1998, 10, 1});
  // The lines are compared first because a difference is easier to read there; the whole bytes
  // then also cover the line ends and the closing form feed.
  EXPECT_EQ(ReportLines(bytes), expected);
  EXPECT_EQ(bytes, ReportOf(expected));
}

// The set of a new VHF file: no channel in use, every option at its default.
std::vector<std::string> NewSetOptions() {
  // The scan line has to stay last: with_last in the next test takes it off to put its own lines
  // there. With scan off, the report has nothing after it.
  return {
      "",
      "[2] System Options List",
      "",
      "    (1) Last Channel No  " + Sp(8) + "=> 00 CH",
      "    (2) Home Channel No  " + Sp(7) + " => Off",
      "    (3) Power Saving time" + Sp(7) + " =>     Off",
      "    (4) Tx Time Out Timer" + Sp(7) + " => off    ",
      "    (5) Beep Tone         " + Sp(6) + " => Enable",
      "    (6) Scan            " + Sp(8) + " => Disable",
  };
}

TEST_F(ReportBytesTest, EdgeCases) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> after_table_heading;  // every line after the "=" rule
  };
  std::vector<std::string> new_set = NewSetOptions();
  // Exchanges the "Disable" scan line for the given ones, working on a copy so that new_set stays
  // whole for the other cases.
  auto with_last = [&](std::vector<std::string> lines) {
    std::vector<std::string> all = new_set;
    all.pop_back();
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
  };
  const Case cases[] = {
      {"no valid receive frequency: an empty table", [] {}, new_set},
      {"a valid transmit but no receive frequency is left out",
       [] { SetChannel(7, {"___.____", 0, "     NO    "}, {"150.0000", 0, "     NO    "}, 0, 0, 0, 1, 0, 1); },
       new_set},
      {"a UHF set leaves out a VHF frequency",
       [] {
         // Overrides the VHF model that the loop sets before each case. The 150.0000 that prints
         // in the other cases is now left out, and 460.5000 is printed.
         data.MODEL = 2;
         SetChannel(1, {"150.0000", 0, "     NO    "}, kNoTx, 0, 0, 0, 1, 0, 1);
         SetChannel(2, {"460.5000", 0, "     NO    "}, kNoTx, 0, 0, 0, 1, 0, 1);
       },
       Join({"02  460.5000    NO    ___.____    NO     25    Off   Off    On     Off   Off    ",
             std::string(76, '-')},
            new_set)},
      {"67.0 Hz is seven characters, no tone four",
       [] { SetChannel(1, {"150.0000", 1, "CTCSS  67.0"}, {"150.0000", 0, "     NO    "}, 0, 0, 0, 1, 0, 1); },
       Join({"01  150.0000     67.0    150.0000    NO     25    Off   Off    On     Off   Off    ",
             std::string(76, '-')},
            new_set)},
      {"a tone text too short for its digits prints blanks in their place",
       [] { SetChannel(1, {"150.0000", 2, ""}, {"150.0000", 1, "CTCSS"}, 0, 0, 0, 1, 0, 1); },
       Join({"01  150.0000" + Sp(3 + 7 + 3) + "150.0000" + Sp(3 + 7 + 3 + 1) +
                 "25    Off   Off    On     Off   Off    ",
             std::string(76, '-')},
            new_set)},
      {"scan off ends the report on the scan line, priority scan on or not",
       [] {
         data.ScanEd = 0;
         // Priority scan is on here but item (7) is still not printed, because it depends on scan
         // being on.
         data.PScanEd = 1;
       },
       new_set},
      {"scan on, priority scan off: the priority-scan line is the last",
       [] {
         data.ScanEd = 1;
         // A time of 0 is spelled "disable" on the attack line and "Disable" on the resume line;
         // the expected text keeps the difference.
         data.ScanWTime = 0;
         data.ScanDTime = 0;
       },
       with_last({"    (6) Scan            " + Sp(8) + " => Enable",
                  Sp(7) + "(6-1)Attack Time " + Sp(8) + " => disable",
                  Sp(7) + "(6-2)Resume Time " + Sp(8) + " => Disable",
                  "    (7) Priority Scan     " + Sp(19) + " => disable"})},
      {"values without a text print nothing after the arrow",
       [] {
         // Values beyond those that have a text: a TOTTime of 15 prints "150 sec", while 16 prints
         // nothing. The line itself still appears, up to and including the arrow and its blank.
         data.PSavTim = 5;
         data.TOTTime = 16;
         data.ScanEd = 1;
         data.ScanWTime = 5;
         data.ScanDTime = 9;
         data.PScanEd = 1;
         data.PriSTime = 5;
       },
       Join({"",
             "[2] System Options List",
             "",
             "    (1) Last Channel No  " + Sp(8) + "=> 00 CH",
             "    (2) Home Channel No  " + Sp(7) + " => Off",
             "    (3) Power Saving time" + Sp(7) + " => ",
             "    (4) Tx Time Out Timer" + Sp(7) + " => ",
             "    (5) Beep Tone         " + Sp(6) + " => Enable"},
            {"    (6) Scan            " + Sp(8) + " => Enable",
             Sp(7) + "(6-1)Attack Time " + Sp(8) + " => ",
             Sp(7) + "(6-2)Resume Time " + Sp(8) + " => ",
             "    (7) Priority Scan     " + Sp(19) + " => Enable",
             Sp(7) + "(7-1) Priority Channel Sample Period" + Sp(2) + " => ",
             Sp(7) + "(7-2) Priority Channel No." + Sp(12) + " => 01 Ch"})},
  };
  for (const Case& c : cases) {
    // The order matters: the default set wipes what the case before changed, the model is then
    // made VHF, and arrange comes last so that it can override both.
    MakeDefaultSet(GetCurDirText());
    data.MODEL = 1;
    c.arrange();
    std::vector<std::string> lines = ReportLines(ReportBytes("", "", {1998, 10, 1}));
    // With fewer than 13 lines the iterator below would start past the end.
    ASSERT_GE(lines.size(), 13u) << c.what;
    std::vector<std::string> tail(lines.begin() + 13, lines.end());
    EXPECT_EQ(tail, c.after_table_heading) << c.what;
  }
}

TEST_F(ReportBytesTest, EveryValueText) {
  // Each stored value of the option lines and its text, one report per value.
  struct Case {
    // Points into the shared set, so the value can be stored after MakeDefaultSet has reset
    // everything; stored any earlier, it would be lost.
    std::uint8_t* value;
    int stored;
    // No channel is in use, so the options follow the table head directly: a blank line is 13, the
    // title 14, another blank 15, and items (1) to (6) are 16 to 21. The two scan times are 22 and
    // 23, and the sample period is 25.
    size_t line;  // 0-based, with scan and priority scan on
    std::string text;
  };
  const std::string tot = "    (4) Tx Time Out Timer" + Sp(7) + " => ";
  const std::string pwr = "    (3) Power Saving time" + Sp(7) + " => ";
  const std::string sample = Sp(7) + "(7-1) Priority Channel Sample Period" + Sp(2) + " => ";
  const std::string attack = Sp(7) + "(6-1)Attack Time " + Sp(8) + " => ";
  const std::string resume = Sp(7) + "(6-2)Resume Time " + Sp(8) + " => ";
  // The texts are written out, not computed, because their spacing is uneven: "60  sec" has two
  // blanks and "70 sec" one, and "1.0 sec" has one where its neighbours have two.
  const std::vector<Case> cases = {
      {&data.PSavTim, 0, 18, pwr + "    Off"},   {&data.PSavTim, 1, 18, pwr + "300msec"},
      {&data.PSavTim, 2, 18, pwr + "600msec"},   {&data.PSavTim, 3, 18, pwr + "900msec"},
      {&data.TOTTime, 0, 19, tot + "off    "},   {&data.TOTTime, 1, 19, tot + "10  sec"},
      {&data.TOTTime, 6, 19, tot + "60  sec"},   {&data.TOTTime, 7, 19, tot + "70 sec"},
      {&data.TOTTime, 9, 19, tot + "90 sec"},    {&data.TOTTime, 10, 19, tot + "100 sec"},
      {&data.TOTTime, 14, 19, tot + "140 sec"},  {&data.BeepEd, 0, 20, "    (5) Beep Tone         " + Sp(6) + " => Enable"},
      {&data.ScanWTime, 1, 22, attack + "1 sec"}, {&data.ScanWTime, 4, 22, attack + "4 sec"},
      {&data.ScanDTime, 1, 23, resume + "1 sec"}, {&data.ScanDTime, 3, 23, resume + "3 sec"},
      {&data.PriSTime, 0, 25, sample + "0.5  sec"}, {&data.PriSTime, 1, 25, sample + "1.0 sec"},
      {&data.PriSTime, 2, 25, sample + "1.5  sec"}, {&data.PriSTime, 4, 25, sample + "2.5  sec"},
  };
  for (const Case& c : cases) {
    MakeDefaultSet(GetCurDirText());
    // Without these two the lines from 22 on would not be printed, and the cases for the scan
    // times and the sample period would have nothing to look at.
    data.ScanEd = 1;
    data.PScanEd = 1;
    *c.value = static_cast<std::uint8_t>(c.stored);
    std::vector<std::string> lines = ReportLines(ReportBytes("", "", {1998, 10, 1}));
    ASSERT_GT(lines.size(), c.line) << c.text;
    EXPECT_EQ(lines[c.line], c.text);
  }
}

TEST_F(ReportBytesTest, HeadingTexts) {
  // Empty names print as nothing after their labels; the date is month, day, year.
  data.SerNo = "004711";
  EXPECT_EQ(ReportLines(ReportBytes("", "", {2024, 2, 9})),
            Join(Heading("004711", "", "", "02/09/2024"), NewSetOptions()));
  // As long as the customer field lets a name be; it has to print uncut.
  const std::string twenty = "Twenty characters 20";
  EXPECT_EQ(ReportLines(ReportBytes(twenty, "Ann", {1999, 12, 31})),
            Join(Heading("004711", twenty, "Ann", "12/31/1999"), NewSetOptions()));
}

// A file can hold any bytes in the fields the report prints (the editor
// reads it as it stands); none of them reaches the printer as a control:
// each becomes a space, and the lines keep their columns.
TEST_F(ReportBytesTest, ControlsInAFieldArePrintedAsSpaces) {
  data.SerNo = "\x1b]0;X\x07";
  // The length is given because a plain literal would end at the NUL. The DEL prints as a space
  // and the NUL ends the text, so the line checked below has three blanks between the arrow and
  // CH, not four.
  data.LastChStr = std::string("\x7f\0", 2);
  data.HomeChEd = 1;
  data.HomeChStr = "\x1b[";
  data.ScanEd = 1;
  data.PScanEd = 1;
  data.PriChStr = "\r\n";
  // The receive frequency has to stay valid or the row would not be printed, so the controls go
  // into the tone text and the transmit frequency. The literal is split after \x9b because the
  // digits 125 would otherwise be read as part of the escape.
  SetChannel(1, {"148.0125", 1, "CTCSS\x1b[2J\x0c"}, {"\x1b[2J\x9b" "125", 0, "     NO    "}, 1, 0, 0, 1, 0, 1);
  const std::string bytes = ReportBytes("tab\there", "bell\a", {1998, 10, 1});
  std::vector<std::string> lines = ReportLines(bytes);
  // 13 heading lines, the channel row and its rule, and 14 lines of options with scan and priority
  // scan on.
  ASSERT_EQ(lines.size(), 29u) << bytes;
  EXPECT_EQ(lines[5], Sp(46) + "Customer   : tab here");
  EXPECT_EQ(lines[6], Sp(46) + "Serial No. :  ]0;X ");
  EXPECT_EQ(lines[7], Sp(46) + "Printed By : bell ");
  EXPECT_EQ(lines[13], "01  148.0125    [2J       [2J\x9b" "125    NO    12.5   Off   Off    On     Off   Off    ");
  EXPECT_EQ(lines[18], "    (1) Last Channel No  " + Sp(8) + "=>   CH");
  EXPECT_EQ(lines[19], "    (2) Home Channel No  " + Sp(7) + " =>  [ CH");
  EXPECT_EQ(lines.back(), Sp(7) + "(7-2) Priority Channel No." + Sp(12) + " =>    Ch");
  // CR LF ends the lines and the form feed the report; nothing else below 20h.
  std::string rest = bytes;
  // Only whole pairs are taken out, so a lone CR or LF from a field would remain and fail the loop
  // below.
  for (std::size_t at; (at = rest.find("\r\n")) != std::string::npos;) rest.erase(at, 2);
  ASSERT_EQ(rest.back(), '\f');
  rest.pop_back();
  for (char c : rest) {
    // Plain char may be signed; byte 9Bh would then be negative and fail the comparison with 0x20.
    unsigned char u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 && u != 0x7f) << std::hex << static_cast<int>(u);
  }
}

// The routines append to the string they are given. PrintString passes an ESC on unchanged, so the
// spaces that stand for controls in the report are not its doing. Counts of zero or less add
// nothing.
TEST(PrinterOutput, Routines) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> print;
    std::string bytes;
  };
  const Case cases[] = {
      {"PrtCrLf(2)", [](std::string& o) { PrtCrLf(o, 2); }, "\r\n\r\n"},
      {"PrtCrLf(0)", [](std::string& o) { PrtCrLf(o, 0); }, ""},
      {"an empty PrintString", [](std::string& o) { PrintString(o, ""); }, ""},
      {"PrintString stops at a NUL",
       [](std::string& o) { PrintString(o, std::string_view("AB\0CD", 5)); }, "AB"},
      {"PrintString sends 8-bit text as it is",
       [](std::string& o) { PrintString(o, "\xB3 \x1b"); }, "\xB3 \x1b"},
      {"MovPHead(3)", [](std::string& o) { MovPHead(o, 3); }, "   "},
      {"MovPHead(0)", [](std::string& o) { MovPHead(o, 0); }, ""},
      {"MovPHead(-2)", [](std::string& o) { MovPHead(o, -2); }, ""},
  };
  for (const Case& c : cases) {
    // Starting with a character already there shows that a routine adds to the output and does not
    // replace it.
    std::string out = "x";
    c.print(out);
    EXPECT_EQ(out, "x" + c.bytes) << c.what;
  }
}

}  // namespace
}  // namespace kb
