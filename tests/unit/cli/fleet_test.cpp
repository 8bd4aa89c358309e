// What the command line says about its radios: the progress off a terminal,
// the log rows, the report lines a port's process sends, the serial numbers
// of a series, and the status of several ports at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/fleet.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "cli/radio_log.h"
#include "cli/serial_numbers.h"
#include "cli/set_file.h"
#include "cli/side_by_side.h"
#include "model/image_codec.h"
#include "model/image_layout.h"
#include "model/new_set.h"
#include "platform/host_fs.h"
#include "platform/identity.h"
#include "platform/options.h"
#include "platform/serial.h"
#include "sim/sim_line.h"
#include "support/drive_tree.h"
#include "support/fixture.h"
#include "version.h"

namespace kb::cli {
namespace {

// Adds a directory for logs and radio memory files to the program's fixture, whose simulated clock
// the tests with radios also use.
class FleetTest : public test::ProgramTest {
 protected:
  test::TempTree tree;
};

TEST_F(FleetTest, OffATerminalEachPhaseIsOneLineAndQuietSaysNothing) {
  for (bool quiet : {false, true}) {
    ::testing::internal::CaptureStderr();
    {
      // The inner block destroys the board before the captured text is read, so anything it prints
      // while closing down is part of the comparison.
      ProgressBoard board({"/dev/a", "/dev/b"}, quiet);
      // The number is set before the first phase and then appears in both phase lines of this
      // port. The other port has none, and its line ends after the phase.
      board.Serial(0, "000123");
      board.Phase(0, JobPhase::Writing);
      // Block counts are for a live display. Off a terminal, 203 of them must not add a single
      // line.
      for (int n = 1; n <= 203; ++n) board.Block(0, n);
      board.Phase(1, JobPhase::Reading);
      board.Phase(0, JobPhase::Verifying);
      RadioOutcome done;
      done.result = "verified";
      board.Finish(0, done);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              quiet ? ""
                    : "kb300prog: /dev/a: writing serial 000123\n"
                      "kb300prog: /dev/b: reading\n"
                      "kb300prog: /dev/a: verifying serial 000123\n");
  }
}

// Fourteen columns. Tests further down address them by position: 1 is the port, 3 the result, 6
// the serial number and 7 the backup.
constexpr const char* kLogHeader =
    "time,port,file,result,stopped_at,seconds,serial,backup,read_again,by_path,sha256,version,user,host\n";

TEST_F(FleetTest, TheLogGetsAHeaderOnceThenOneRowPerRadio) {
  std::string path = (tree / "fleet.csv").string();
  // These facts close each row of the run. The comma in the host name forces quotes around that
  // field, so the quoting is tested there as well as in the file name.
  const RunFacts facts{std::string(64, 'a'), "1.31", "ann", "bench,1"};
  RadioLog log(path, facts);
  ASSERT_EQ(log.Open(), kDone);
  RadioOutcome ok;
  ok.result = "verified";
  // The log keeps one decimal: 8.61 becomes 8.6 and 2.04 becomes 2.0.
  ok.seconds = 8.61;
  ok.serial = "000123";
  ok.backup = "backups/654321-20261223T214812Z.RPD";
  ok.read_again = 3;
  RadioOutcome stopped;
  stopped.result = "stopped";
  // The address is written as four hexadecimal digits, 01A4. The outcome that ran through leaves
  // this column empty.
  stopped.at = 0x1A4;
  stopped.seconds = 2.04;
  const std::string usb = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";
  ASSERT_EQ(log.Append("2026-12-23T22:48:12+01:00", {"/dev/ttyUSB0", usb, 1, "fleet.rpd"}, ok), kDone);
  // A field with commas or quotes is put in quotes and its inner quotes are doubled. The 1 or 2
  // before the file name shows up in no column.
  ASSERT_EQ(log.Append("2026-12-23T22:48:30+01:00", {"/dev/ttyUSB0", usb, 2, "a,\"b\".rpd"}, stopped), kDone);
  // A second log on the same path stands for a later run. It finds the header already there and
  // adds its row below the earlier ones.
  RadioLog again(path, facts);
  ASSERT_EQ(again.Open(), kDone);
  ASSERT_EQ(again.Append("2026-12-23T22:49:00+01:00", {"sim", "", 1, "fleet.rpd"}, ok), kDone);
  const std::string run = "," + std::string(64, 'a') + ",1.31,ann,\"bench,1\"\n";
  EXPECT_EQ(test::TempTree::Read(path),
            kLogHeader +
                ("2026-12-23T22:48:12+01:00,/dev/ttyUSB0,fleet.rpd,verified,,8.6,000123,"
                 "backups/654321-20261223T214812Z.RPD,3," + usb + run) +
                ("2026-12-23T22:48:30+01:00,/dev/ttyUSB0,\"a,\"\"b\"\".rpd\",stopped,01A4,2.0,,,0," + usb + run) +
                ("2026-12-23T22:49:00+01:00,sim,fleet.rpd,verified,,8.6,000123,"
                 "backups/654321-20261223T214812Z.RPD,3," + run));
  // This run's facts: the program's version, the user and the machine.
  const RunFacts here = ThisRun("digest");
  EXPECT_EQ(here.sha256, "digest");
  EXPECT_EQ(here.version, KB_VERSION);
  EXPECT_EQ(here.user, platform::ThisUser());
  EXPECT_EQ(here.host, platform::HostName());
}

// A log with other columns (an older program's) would get rows that its own
// header does not describe: the rows go to the first file beside it that is
// new or has this header, and that is said once.
TEST_F(FleetTest, ALogWithOtherColumnsIsLeftAloneAndTheRowsGoBesideIt) {
  const std::string header = kLogHeader;
  const std::string old = "time,port,file,result,stopped_at,seconds,serial,backup,read_again\r\n"
                          "2026-01-01T00:00:00+00:00,sim,a.rpd,verified,,4.1,000007,,0\r\n";
  tree.File("old.csv", old);
  tree.File("old-2.csv", "something else entirely\n");
  tree.File("old-3.csv", header);  // ours, as a run before left it
  tree.File("plain", "radio,when\n");
  // Swaps the final newline of the header for CRLF. The columns are the same, so this file has to
  // be used and not passed over.
  tree.File("same.csv", header.substr(0, header.size() - 1) + "\r\n");
  RadioOutcome ok;
  ok.result = "verified";
  ok.seconds = 4.0;
  ok.serial = "000007";
  // The log is opened without facts and the port has no path name, so the last five columns are
  // empty.
  const std::string row = "2026-12-23T22:48:12+01:00,sim,a.rpd,verified,,4.0,000007,,0,,,,,\n";
  struct Case {
    std::string asked, written;
  };
  // For old.csv the number goes before the extension: old-2.csv holds something else and is
  // skipped, and old-3.csv has the right header and is used. The name plain has no extension, so
  // the number goes at its end.
  const std::vector<Case> cases{
      {"old.csv", "old-3.csv"},
      {"plain", "plain-2"},
      {"same.csv", "same.csv"},  // the same columns, line ends aside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const std::string asked = (tree / c.asked).string(), written = (tree / c.written).string();
    // Read before the log is opened, to know what the rows are added to. For plain-2, which does
    // not exist yet, it is empty, and a header is expected first.
    std::string before = test::TempTree::Read(written);
    ::testing::internal::CaptureStderr();
    RadioLog log(asked);
    ASSERT_EQ(log.Open(), kDone);
    ASSERT_EQ(log.Append("2026-12-23T22:48:12+01:00", {"sim", "", 1, "a.rpd"}, ok), kDone);
    // The second row checks that the notice about other columns is given once per log and not once
    // per row.
    ASSERT_EQ(log.Append("2026-12-23T22:48:12+01:00", {"sim", "", 1, "a.rpd"}, ok), kDone);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              asked == written ? ""
                               : "kb300prog: " + asked + " has other columns than " +
                                     header.substr(0, header.size() - 1) + "; the rows go to " +
                                     written + "\n");
    EXPECT_EQ(test::TempTree::Read(written), (before.empty() ? header : before) + row + row);
  }
  EXPECT_EQ(test::TempTree::Read(tree / "old.csv"), old);
  EXPECT_EQ(test::TempTree::Read(tree / "old-2.csv"), "something else entirely\n");
  EXPECT_EQ(test::TempTree::Read(tree / "plain"), "radio,when\n");
}

TEST_F(FleetTest, ALogThatCannotBeWrittenIsAFileError) {
  // The directory in this path does not exist, so the log cannot be created.
  std::string path = (tree / "no/such.csv").string();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RadioLog(path).Open(), kFileError);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kb300prog: " + path + ": No such file or directory\n");
  EXPECT_EQ(RadioLog("").Open(), kDone);  // no log asked for
}

TEST_F(FleetTest, AnOutcomeTravelsFromAPortsProcessWhole) {
  // Each field gets a value of its own, so one that is lost or mixed up on the way shows in the
  // comparison below. The texts contain spaces, and one difference has its flag set while the
  // other does not.
  RadioOutcome sent;
  sent.status = kFailed;
  sent.result = "differs";
  sent.at = 0x328;
  sent.seconds = 8.25;
  sent.errors = {"/dev/b: the radio differs from the file at 2 addresses"};
  sent.differences = {{0x0005, false, "07", "05"}, {kEepSerial, true, "100001", "000000"}};
  sent.differing = 25;
  sent.model = 0x20;
  sent.serial = "000124";
  sent.backup = "b/000124-20261223T214812Z.RPD";
  sent.read_again = 2;
  // Three progress lines go ahead of the outcome, as they do when a port is at work. They must be
  // accepted without disturbing the outcome that is being put together.
  std::string lines = "N 000124\nP 1\nB 17\n" + OutcomeLines(sent);

  ::testing::internal::CaptureStderr();
  ProgressBoard board({"/dev/a", "/dev/b"}, true);
  RadioOutcome got;
  bool ended = false;
  // Passes one line at a time without its newline and goes on after it. The next newline is found
  // in the loop condition, so the loop ends when none is left.
  for (std::size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
    EXPECT_TRUE(TakeReportLine(std::string_view(lines).substr(at, end - at), 1, board, got, ended));
  }
  ::testing::internal::GetCapturedStderr();
  // Set while the lines are taken in, so the reader can tell a complete outcome from one that was
  // cut off.
  EXPECT_TRUE(ended);
  EXPECT_EQ(got.status, sent.status);
  EXPECT_EQ(got.result, sent.result);
  EXPECT_EQ(got.at, sent.at);
  EXPECT_DOUBLE_EQ(got.seconds, sent.seconds);
  EXPECT_EQ(got.errors, sent.errors);
  EXPECT_EQ(got.differences, sent.differences);
  EXPECT_EQ(got.differing, sent.differing);
  EXPECT_EQ(got.model, sent.model);
  EXPECT_EQ(got.serial, sent.serial);
  EXPECT_EQ(got.backup, sent.backup);
  EXPECT_EQ(got.read_again, sent.read_again);
  // An unknown line is reported by the return value, not silently skipped.
  EXPECT_FALSE(TakeReportLine("?", 0, board, got, ended));
}

TEST(SerialNumbers, TheOptionAndTheEndOfTheSeries) {
  RadioJob job;
  job.serial = SerialFrom::Numbered;
  // A serial number has six digits, so 999999 can still be given out and 1000000 cannot.
  EXPECT_FALSE(SerialsUsedUp(job, 999999));
  EXPECT_TRUE(SerialsUsedUp(job, 1000000));
  job.serial = SerialFrom::Radio;
  // When the radio keeps its own number no series is counted, so the same value does not end
  // anything.
  EXPECT_FALSE(SerialsUsedUp(job, 1000000));

  struct Case {
    std::string text;
    std::optional<long> first;  // Numbered; nullopt: keep, or refused when bad
    bool ok;
  };
  // Leading zeros are allowed and do not make the number octal: 000041 is 41. Seven digits, a
  // sign, trailing letters and an empty text are refused, and keep must be in lower case.
  for (const Case& c : std::vector<Case>{{"keep", std::nullopt, true},
                                         {"000041", 41, true},
                                         {"7", 7, true},
                                         {"999999", 999999, true},
                                         {"1000000", std::nullopt, false},
                                         {"12a", std::nullopt, false},
                                         {"", std::nullopt, false},
                                         {"-1", std::nullopt, false},
                                         {"Keep", std::nullopt, false}}) {
    auto parsed = ParseSerialOption(c.text);
    EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
    if (!parsed) continue;
    // The presence of first tells the two accepted forms apart: a number starts a series, and keep
    // leaves the radio its own number.
    EXPECT_EQ(parsed->from, c.first ? SerialFrom::Numbered : SerialFrom::Radio) << c.text;
    if (c.first) {
      EXPECT_EQ(parsed->first, *c.first) << c.text;
    }
  }
  EXPECT_EQ(SerialText(41), "000041");
}

// Several ports at once, each a simulated radio in a process of its own.
class SideBySideTest : public FleetTest {
 protected:
  // The base comes first because the simulator runs on its clock. From here on a device name
  // starting with sim: opens a simulated radio with its memory in the file named after it.
  void SetUp() override {
    FleetTest::SetUp();
    platform::InstallSerial(sim::MakeLineWithSimulator(*hl.clock));
    saved_ = platform::Settings();
  }
  // Puts back the settings saved in SetUp, so changes made during a test do not reach the tests
  // after it.
  void TearDown() override { platform::Settings() = saved_; }

  // A radio's memory file holding a set of the band, or nothing written yet.
  std::string RadioFile(const std::string& name, std::optional<char> band) {
    std::string path = (tree / name).string();
    // No file is made, so the simulated radio starts with nothing written. The tests expect such a
    // radio to be written, not refused for its band.
    if (!band) return "sim:" + path;
    ProgramData set;
    // The order matters: the band is chosen before the defaults are made, and the serial number is
    // set before ConParaEep carries the set into eepdata, from which the memory is built. A change
    // made after that would not reach the file.
    set.MODEL = *band;
    MakeDefaultSet("C:\\", set);
    // Differs from the numbers the tests give out, so a radio that merely kept its old number
    // cannot pass for one that was numbered.
    set.SerNo = "500000";
    ConParaEep(set);
    RadioMemory memory = MemoryOfImage(set.eepdata);
    tree.File(name, std::string(memory.begin(), memory.end()));
    return "sim:" + path;
  }
  // The model is left at its default, which is the VHF one, as the refusal message in the test
  // below shows. The content travels in image; the file name serves the messages, and no such file
  // is created.
  RadioJob VhfWrite() {
    ProgramData set;
    MakeDefaultSet("C:\\", set);
    ConParaEep(set);
    RadioJob job;
    job.kind = JobKind::Write;
    job.file = "IN.RPD";
    job.image = set.eepdata;
    return job;
  }
  platform::HostSettings saved_;
};

// Log rows of plain fields (no field here needs quotes), the header first.
std::vector<std::vector<std::string>> LogRows(const std::string& log) {
  std::vector<std::vector<std::string>> rows;
  // A row starts with one empty field, a comma opens the next, and a newline stores the row and
  // starts over. Empty fields are kept, so a,,b gives three fields and the positions stay in step
  // with the header. Text after the last newline is not returned.
  std::vector<std::string> fields(1);
  for (char c : log) {
    if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      rows.push_back(fields);
      fields.assign(1, "");
    } else {
      fields.back() += c;
    }
  }
  return rows;
}

// A radio of the other band among several, wherever it stands: refused
// after its first block, before any backup of it, and without a serial
// number; the radios written get the numbers one after another in port
// order, and the run fails.
TEST_F(SideBySideTest, ARefusedRadioTakesNoSerialNumberAndNoBackup) {
  struct Case {
    const char* what;
    std::vector<std::optional<char>> bands;  // each port's radio
    std::vector<std::string> serials;        // in the log; "" for the refused one
  };
  // The serials show that a refused radio leaves no gap: with the middle one refused, the third
  // gets 000042 and not 000043. The radio with nothing written is numbered like the others.
  const Case cases[] = {
      {"the middle one", {kVhf, kUhf, std::nullopt}, {"000041", "", "000042"}},
      {"the first one", {kUhf, kVhf, kVhf}, {"", "000041", "000042"}},
      {"the last one", {kVhf, kVhf, kUhf}, {"000041", "000042", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // c refers to the array element itself, so the subtraction gives its index. It keeps the
    // memory files, backups and log of one case apart from those of the others.
    const std::string run = std::to_string(&c - cases);
    std::vector<std::string> devices;
    for (std::size_t i = 0; i < c.bands.size(); ++i)
      devices.push_back(RadioFile(run + "-" + std::to_string(i) + ".mem", c.bands[i]));
    RadioJob job = VhfWrite();
    job.serial = SerialFrom::Numbered;
    job.number = 41;
    // A fresh directory for each case, so that the files counted at the end come from this case
    // alone.
    job.backup_dir = tree.Dir("backups" + run).string();
    FleetOptions options;
    options.devices = devices;
    options.file = "IN.RPD";
    options.log = (tree / ("log" + run + ".csv")).string();
    options.quiet = true;
    ::testing::internal::CaptureStderr();
    int status = RunFleet(job, options);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kFailed) << said;
    std::vector<std::vector<std::string>> rows = LogRows(test::TempTree::Read(options.log));
    // One row per port and the header. The test stops here on another count because the loop reads
    // row i + 1 for port i.
    ASSERT_EQ(rows.size(), devices.size() + 1) << said;
    std::size_t backups = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      const std::vector<std::string>& row = rows[i + 1];
      ASSERT_EQ(row.size(), 14u);
      EXPECT_EQ(row[1], devices[i]);
      const bool refused = c.serials[i].empty();
      EXPECT_EQ(row[3], refused ? "wrong band" : "verified");
      EXPECT_EQ(row[6], c.serials[i]);
      // The backup column is empty exactly for the refused radio. The radio with nothing written
      // gets a backup as well.
      EXPECT_EQ(row[7].empty(), refused) << row[7];
      if (!refused) ++backups;
      if (refused) {
        EXPECT_NE(said.find(devices[i] +
                            ": the radio holds a KB300U (UHF) set; IN.RPD is a KB300V (VHF) set "
                            "(--any-band writes it anyway)\n"),
                  std::string::npos)
            << said;
      }
    }
    // Counts the files on disk too, since a backup of the refused radio could exist without being
    // named in the log.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(job.backup_dir)) ++files;
    EXPECT_EQ(files, backups);
  }
}

// One port runs in this process: the number moves on only for a radio
// written, and past the last one a radio is not written.
TEST_F(SideBySideTest, OnePortTakesANumberOnlyForARadioWritten) {
  RadioJob job = VhfWrite();
  job.serial = SerialFrom::Numbered;
  struct Case {
    std::optional<char> band;
    long next_before, next_after;
    std::string result, serial;
  };
  // Wrong band leaves the counter at 41, and a written radio moves it to 42. The last number,
  // 999999, is still used and brings the counter to 1000000. From there the radio gets no number,
  // and the counter goes on to 1000001.
  const Case cases[] = {
      {kUhf, 41, 41, "wrong band", ""},
      {kVhf, 41, 42, "verified", "000041"},
      {std::nullopt, 999999, 1000000, "verified", "999999"},
      {kVhf, 1000000, 1000001, "no serial number", ""},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(&c - cases) + ".mem";
    std::vector<std::string> devices = {RadioFile(name, c.band)};
    ProgressBoard board(devices, true);
    long next = c.next_before;
    // RunRound changes next, the number for the next radio, and the caller carries it from round
    // to round. The outcomes come back one per device.
    std::vector<RadioOutcome> outcomes = RunRound(job, devices, board, next);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, c.result) << name;
    EXPECT_EQ(outcomes[0].serial, c.serial) << name;
    EXPECT_EQ(next, c.next_after) << name;
  }
}

TEST_F(SideBySideTest, AllRadiosWrittenIsStatusZero) {
  RadioJob job = VhfWrite();
  // Lets the VHF set be written to the UHF radio as well. The same mix of radios without this flag
  // fails the run in the test above.
  job.any_band = true;
  job.serial = SerialFrom::Numbered;
  job.number = 7;
  FleetOptions options;
  options.devices = {RadioFile("a.mem", kVhf), RadioFile("b.mem", kUhf)};
  options.log = (tree / "log.csv").string();
  options.quiet = true;
  ::testing::internal::CaptureStderr();
  int status = RunFleet(job, options);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, kDone) << said;
  std::vector<std::vector<std::string>> rows = LogRows(test::TempTree::Read(options.log));
  ASSERT_EQ(rows.size(), 3u);
  // Numbers follow the order of the ports, starting from the job's 7, even though the ports run at
  // the same time.
  EXPECT_EQ(rows[1][6], "000007");
  EXPECT_EQ(rows[2][6], "000008");
}

// The exit status of a round over several ports is the worst of its radios,
// wherever the failed one stands among them.
TEST_F(FleetTest, OneFailedRadioAmongSeveralFailsTheRound) {
  // This test uses the plain FleetTest fixture, which does not install the simulator in its own
  // setup.
  platform::InstallSerial(sim::MakeLineWithSimulator(*hl.clock));
  // Neither memory file exists, so both are radios with nothing written, and reading them still
  // counts as done.
  const std::string good = "sim:" + (tree / "a.mem").string();
  const std::string good2 = "sim:" + (tree / "b.mem").string();
  // Has no sim: in front, so it is taken as a real device path, and opening it fails.
  const std::string missing = (tree / "no-such-tty").string();
  struct Case {
    std::vector<std::string> devices;
    int status;
  };
  // The failed port stands alone, first, last and in the middle, so a status taken from just the
  // first or the last port would be caught.
  const Case cases[] = {
      {{good}, kDone},
      {{missing}, kFailed},
      {{good, good2}, kDone},
      {{missing, good}, kFailed},
      {{good, missing}, kFailed},
      {{good, missing, good2}, kFailed},
  };
  RadioJob job;
  job.kind = JobKind::Read;
  for (const Case& c : cases) {
    FleetOptions options;
    options.devices = c.devices;
    options.quiet = true;
    ::testing::internal::CaptureStderr();
    const int status = RunFleet(job, options);
    const std::string said = ::testing::internal::GetCapturedStderr();
    std::string all;
    for (const auto& d : c.devices) all += d + " ";
    EXPECT_EQ(status, c.status) << all << said;
    // The missing device has to be named in the messages exactly when the run fails, so a failure
    // with no word about its port does not pass.
    EXPECT_EQ(said.find(missing) != std::string::npos, c.status == kFailed) << all << said;
  }
}

}  // namespace
}  // namespace kb::cli
