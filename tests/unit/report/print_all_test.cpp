// Print all: the customer window and its keys, the report on its way to each
// kind of printer, and the grid given back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/drives.h"
#include "shell/menu_bar.h"
#include "shell/menu_commands.h"
#include "platform/keycodes.h"
#include "platform/printer.h"
#include "report/report.h"
#include "report_fixture.h"
#include "ui/window.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using test::Attr;
using test::FakeLp;
using test::ReadBytes;
using test::ReportLines;
using test::Sp;

// Each test queues its keys first with Type and Keys, then runs the command on them. The helpers
// afterwards read the printed file, the screen and the shared editor state, so a key too many or
// too few shows up as a failure.
class PrintAllTest : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // One receive frequency gives the report a channel row, which the dated-today test looks for.
    data.ChBuf[0].RxFStr = "150.0250";
  }
  // The two names, as the printed heading has them; {"?", "?"} when
  // nothing was printed.
  std::pair<std::string, std::string> PrintedNames() const {
    // This pair has to differ from {"", ""}, which is a report printed with both names left empty.
    if (!fs::exists(Printed())) return {"?", "?"};
    std::vector<std::string> lines = ReportLines(ReadBytes(Printed()));
    // Guards the two indexes below, the higher of which is 7.
    if (lines.size() < 8) return {"(short report)", ""};
    // A name starts at column 59: 46 blanks and a label of 13 characters such as "Customer   : ".
    // An empty name leaves a line of exactly 59 characters, for which substr gives "".
    return {lines[5].substr(59), lines[7].substr(59)};
  }
  // The grid has the keyboard again, as after every command.
  void ExpectGridBack(const char* what) {
    EXPECT_EQ(windows.WCnT, 0) << what;
    EXPECT_EQ(data.JFlag, 1u) << what;
    EXPECT_EQ(test::ScreenText(14, 23, 25), "F7 Up Load") << what;
    EXPECT_EQ(platform::Video().cur_x, data.JobX) << what;
    EXPECT_EQ(platform::Video().cur_y, data.JobY) << what;
    EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR) << what;
    // A key left over means that the command ended sooner than the test expected, for example
    // without showing a message that waits for Esc.
    EXPECT_TRUE(hl.console->keys.empty()) << what << ": keys left";
  }
  // The text is 16 characters long and centred in the 60 columns from column 10, so it starts at
  // 10 + (60 - 16) / 2 = 32. Tests ask after the grid is back, so this is about what was shown
  // during the command, not what is on the screen at its end.
  bool MessageShown() const { return ShownText(32, 12, 16) == " Printer Error !"; }
  bool PrintingShown() const { return ShownText(13, 25, 12) == " Printing..."; }
};

TEST_F(PrintAllTest, TheCustomerWindow) {
  Type("ACME");
  // The queue holds no Enter or Esc, so the command runs out of keys while the window is open. The
  // exception ends it there and leaves the window on the screen for the checks below.
  EXPECT_THROW(RunCommand(PrintAll), platform::KeysExhausted);
  EXPECT_EQ(windows.WCnT, 1);
  // The frame's top left and bottom right corners: the window covers columns 20 to 63 and rows 6
  // to 12.
  EXPECT_EQ(CellChar(20, 6), 0xC9);
  EXPECT_EQ(CellChar(63, 12), 0xBC);
  EXPECT_EQ(CellAttr(20, 6), Attr(ui.black, ui.gray));
  EXPECT_EQ(test::ScreenText(34, 47, 6), " Customer Info");
  EXPECT_EQ(CellAttr(34, 6), Attr(ui.yellow, ui.gray));
  EXPECT_EQ(test::ScreenText(25, 54, 8), "Customer  : ACME              ");
  EXPECT_EQ(test::ScreenText(25, 54, 10), "Printed By:                   ");
  EXPECT_EQ(CellAttr(25, 10), Attr(ui.black, ui.gray));
  // The field being edited stands out over 19 cells, 37 to 55. Column 56 and the other field keep
  // the window's own colours.
  for (int x = 37; x <= 55; ++x) EXPECT_EQ(CellAttr(x, 8), Attr(ui.white, ui.black)) << x;
  EXPECT_EQ(CellAttr(56, 8), Attr(ui.black, ui.gray));
  EXPECT_EQ(CellAttr(37, 10), Attr(ui.black, ui.gray));
  // The field starts at column 37 and four letters are typed: 37 + 4 = 41.
  EXPECT_EQ(platform::Video().cur_x, 41);
  EXPECT_EQ(platform::Video().cur_y, 8);
  EXPECT_EQ(platform::Video().cur_shape, ui.HCURSOR);
}

TEST_F(PrintAllTest, ThePlainStyleFillsTheFieldOnGray) {
  ui.VIDEOMODE = '2';
  SetColor();
  Type("AB");
  EXPECT_THROW(RunCommand(PrintAll), platform::KeysExhausted);
  EXPECT_EQ(CellAttr(37, 8), Attr(ui.white, ui.black));  // the edited text
  // "AB" takes columns 37 and 38; the empty rest of the field, from 39 on, is on gray here and on
  // black in the default style.
  EXPECT_EQ(CellAttr(39, 8), Attr(ui.white, ui.gray));
  EXPECT_EQ(CellAttr(55, 8), Attr(ui.white, ui.gray));
}

TEST_F(PrintAllTest, TheFieldLeftIsRewrittenInTheWindowColours) {
  Type("Ann");
  Keys({key::Enter});
  Type("Bo");
  EXPECT_THROW(RunCommand(PrintAll), platform::KeysExhausted);
  // Three letters and 16 blanks make up the 19 cells, so the highlight has to be gone from the
  // blanks too.
  EXPECT_EQ(test::ScreenText(37, 55, 8), "Ann" + Sp(16));
  for (int x = 37; x <= 55; ++x) EXPECT_EQ(CellAttr(x, 8), Attr(ui.black, ui.gray)) << x;
  EXPECT_EQ(test::ScreenText(37, 38, 10), "Bo");
  EXPECT_EQ(CellAttr(37, 10), Attr(ui.white, ui.black));
  EXPECT_EQ(platform::Video().cur_y, 10);
}

// Walks through the window with one key sequence per case and judges it by the names that reach
// the printed heading.
TEST_F(PrintAllTest, TheFieldKeys) {
  struct Case {
    const char* what;
    // A function, not a list of keys, because Type and Keys add to the one console queue: run
    // while the table is built, the cases would all be mixed together.
    std::function<void()> keys;
    std::pair<std::string, std::string> printed;  // {"?", "?"}: nothing printed
  };
  const Case cases[] = {
      {"Enter, Enter", [&] { Type("A"); Keys({key::Enter}); Type("B"); Keys({key::Enter}); },
       {"A", "B"}},
      {"Down in the printed-by field prints",
       [&] { Type("A"); Keys({key::Down}); Type("B"); Keys({key::Down}); }, {"A", "B"}},
      {"Up stays in the customer field, editing again from its start",
       [&] { Type("AB"); Keys({key::Up}); Type("X"); Keys({key::Enter}); Type("C"); Keys({key::Enter}); },
       {"XB", "C"}},
      {"Up in the printed-by field goes back",
       [&] {
         Type("A");
         Keys({key::Enter});
         Type("B");
         // Up returns to the customer field, which still holds "A". End puts the cursor behind it,
         // so C gives "AC"; without End, typing would start at the first character, as the case
         // above shows with "AB" becoming "XB". The two Enters then pass both fields and "B" is
         // kept.
         Keys({key::Up, key::End});
         Type("C");
         Keys({key::Enter, key::Enter});
       },
       {"AC", "B"}},
      {"both fields empty", [&] { Keys({key::Enter, key::Enter}); }, {"", ""}},
      {"at most 20 characters",
       [&] { Type("ABCDEFGHIJKLMNOPQRSTUVWXY"); Keys({key::Enter}); Type("x"); Keys({key::Enter}); },
       {"ABCDEFGHIJKLMNOPQRST", "x"}},
      {"Esc in the customer field", [&] { Type("A"); Keys({key::Esc}); }, {"?", "?"}},
      {"Esc in the printed-by field",
       [&] { Type("A"); Keys({key::Enter}); Type("B"); Keys({key::Esc}); }, {"?", "?"}},
  };
  for (const Case& c : cases) {
    // A report left by the case before would otherwise be read as this one's, and the Esc cases
    // could not show {"?", "?"}.
    fs::remove(Printed());
    hl.console->keys.clear();
    c.keys();
    RunCommand(PrintAll);
    EXPECT_EQ(PrintedNames(), c.printed) << c.what;
    ExpectGridBack(c.what);
  }
  // Cancelling never reached the printer: an existing file stays as it was.
  std::ofstream(Printed()) << "an earlier job";
  Keys({key::Esc});
  RunCommand(PrintAll);
  EXPECT_EQ(ReadBytes(Printed()), "an earlier job");
}

TEST_F(PrintAllTest, PrintsTheReportDatedTodayAndGivesTheGridBack) {
  // Year, month, day; the report prints it as 07/04/2003. With the clock set, the expected bytes
  // do not depend on the day the test runs.
  hl.clock->date = {2003, 7, 4};
  data.InFlag = 2;  // a tone field: the cursor is hidden afterwards
  Type("ACME");
  Keys({key::Enter});
  Type("Jo");
  Keys({key::Enter});
  RunCommand(PrintAll);
  const std::string bytes = ReadBytes(Printed());
  EXPECT_EQ(bytes, ReportBytes("ACME", "Jo", {2003, 7, 4}));
  ASSERT_GT(ReportLines(bytes).size(), 13u);
  EXPECT_EQ(ReportLines(bytes)[4], Sp(46) + "Date       : 07/04/2003");
  EXPECT_EQ(ReportLines(bytes)[13].substr(0, 12), "01  150.0250");
  EXPECT_TRUE(PrintingShown());
  EXPECT_EQ(windows.WCnT, 0);
  EXPECT_EQ(data.JFlag, 1u);
  EXPECT_EQ(test::ScreenText(14, 23, 25), "F7 Up Load");
  // The hidden cursor is why ExpectGridBack is not used here: it expects HCURSOR.
  EXPECT_EQ(platform::Video().cur_shape, ui.OFF);
}

TEST_F(PrintAllTest, ThroughLp) {
  FakeLp lp;
  platform::Settings().printer = "lp";
  Keys({key::Enter, key::Enter});
  RunCommand(PrintAll);  // no message: it would wait for a key
  // The raw option has the print system pass the bytes on unfiltered, so the report's own line
  // ends and form feed reach the printer.
  EXPECT_EQ(lp.Args(), (std::vector<std::string>{"-o", "raw"}));
  EXPECT_EQ(lp.Input(), ReportBytes("", "", hl.clock->date));
  ExpectGridBack("lp");
}

TEST_F(PrintAllTest, APrinterThatIsNotReadyGetsNothing) {
  // With false there is no lp to be found, which the last case needs.
  FakeLp no_lp(FakeLp::kTakeInput, false);
  struct Case {
    std::string destination;
    std::string message;  // at row 12, centred
  };
  const Case cases[] = {
      {scratch.Path().string(), " Printer Error !"},                    // a directory
      {(scratch / "missing" / "report").string(), " Printer Error !"},  // a directory that is not there
      {"lp", " lp not found: install cups-client or use --printer FILE "},  // lp not installed
  };
  for (const Case& c : cases) {
    platform::Settings().printer = c.destination;
    hl.console->keys.clear();
    // The two Enters pass the fields and Esc answers the message. Were no message shown, Esc would
    // stay in the queue and ExpectGridBack would report it.
    Keys({key::Enter, key::Enter, key::Esc});
    RunCommand(PrintAll);
    // Integer division rounds down: the lp message has 57 characters and starts at 10 + 3 / 2 =
    // 11.
    int from = 10 + (60 - static_cast<int>(c.message.size())) / 2;
    EXPECT_EQ(ShownText(from, 12, static_cast<int>(c.message.size())), c.message) << c.destination;
    // The printer is refused before printing starts, unlike in the test of failures while
    // printing.
    EXPECT_FALSE(PrintingShown()) << c.destination;
    ExpectGridBack(c.destination.c_str());
  }
  EXPECT_FALSE(fs::exists(scratch / "missing"));
}

// File, Print all with a printer path that names the file being edited
// (itself, through a link, or a hard link to it): the file is kept, and the
// message says why nothing was printed.
TEST_F(PrintAllTest, APrinterThatIsTheFileBeingEditedGetsNothing) {
  // Makes C:\SET.RPD and the path under the scratch directory the same file, one named the DOS way
  // and the other by the host's path.
  MapDrive('C', scratch.Path().string());
  const std::string set = "PC Programmer Data For Radio\r\nthe set being edited";
  std::ofstream(scratch / "SET.RPD", std::ios::binary) << set;
  fs::create_symlink(scratch / "SET.RPD", scratch / "link.rpd");
  fs::create_hard_link(scratch / "SET.RPD", scratch / "hard.rpd");
  data.CurFName = "C:\\SET.RPD";
  menu.MMcnt = kFileMenu;
  menu.FCur = 8;
  const std::string message = " The printer is the file being edited ! ";
  for (const char* printer : {"SET.RPD", "link.rpd", "hard.rpd"}) {
    platform::Settings().printer = (scratch / printer).string();
    // One Esc is enough, since the message comes before the names are asked for.
    Keys({key::Esc});
    RunMenuItem();
    EXPECT_EQ(ShownText(10 + (60 - static_cast<int>(message.size())) / 2, 12,
                        static_cast<int>(message.size())),
              message)
        << printer;
    // A write through either link would change these bytes, so comparing them covers all three
    // paths.
    EXPECT_EQ(ReadBytes(scratch / "SET.RPD"), set) << printer;
    ExpectGridBack(printer);
  }
  // Any other file is a printer as before.
  platform::Settings().printer = Printed().string();
  // The menu choice made above still stands; only the printer has changed.
  Keys({key::Enter, key::Enter});
  RunMenuItem();
  EXPECT_EQ(ReadBytes(Printed()), ReportBytes("", "", hl.clock->date));
  EXPECT_EQ(ReadBytes(scratch / "SET.RPD"), set);
}

TEST_F(PrintAllTest, AFailureWhilePrintingIsReported) {
  struct Case {
    const char* what;
    std::string destination;
    std::string lp_body;
  };
  // Both destinations can be opened and fail later: /dev/full refuses each write for lack of
  // space, and this lp reads the whole job before it ends with status 1.
  const Case cases[] = {
      {"a device that fails every write", "/dev/full", ""},
      {"lp refusing the job", "lp", "cat > \"$OUT/input\"; exit 1"},
  };
  for (const Case& c : cases) {
    FakeLp lp(c.lp_body.empty() ? FakeLp::kTakeInput : c.lp_body);
    platform::Settings().printer = c.destination;
    hl.console->keys.clear();
    Keys({key::Enter, key::Enter, key::Esc});
    RunCommand(PrintAll);
    // Both texts have to appear: printing had begun when the error came.
    EXPECT_TRUE(PrintingShown()) << c.what;
    EXPECT_TRUE(MessageShown()) << c.what;
    ExpectGridBack(c.what);
  }
}

TEST_F(PrintAllTest, AHungLpIsAPrinterErrorOnceTheJobsTimeRunsOut) {
  // lp that takes the job and never ends, as with a print server that does
  // not answer; what it started ends with it.
  FakeLp lp("cat > \"$OUT/input\"; sleep 600 & echo $! > \"$OUT/started\"; wait");
  platform::Settings().printer = "lp";
  // Shortens the wait to 300 ms. The setting is shared by the whole process, so it is put back
  // right after the command.
  platform::PrintWaitLimitMs() = 300;
  Keys({key::Enter, key::Enter, key::Esc});
  RunCommand(PrintAll);
  platform::PrintWaitLimitMs() = platform::kPrintWaitLimitMs;
  EXPECT_TRUE(PrintingShown());
  EXPECT_TRUE(MessageShown());
  ExpectGridBack("a hung lp");
  EXPECT_EQ(lp.Input(), ReportBytes("", "", hl.clock->date));
  // The sleep would last 600 seconds, so it can be gone by now only if it was ended along with lp.
  EXPECT_TRUE(test::ProcessGone(std::stoi(ReadBytes(lp.Dir() / "started"))));
}

}  // namespace
}  // namespace kb
