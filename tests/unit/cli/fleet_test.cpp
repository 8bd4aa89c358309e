// What the command line says about its radios: the progress off a terminal,
// the log rows, and the report lines a port's process sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/fleet.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "cli/radio_log.h"
#include "cli/side_by_side.h"
#include "platform/host_fs.h"
#include "platform/serial.h"
#include "sim/sim_line.h"
#include "support/drive_tree.h"
#include "support/fixture.h"

namespace kb::cli {
namespace {

class FleetTest : public test::ProgramTest {
 protected:
  test::TempTree tree;
};

TEST_F(FleetTest, OffATerminalEachPhaseIsOneLineAndQuietSaysNothing) {
  for (bool quiet : {false, true}) {
    ::testing::internal::CaptureStderr();
    {
      ProgressBoard board({"/dev/a", "/dev/b"}, quiet);
      board.Phase(0, JobPhase::Writing);
      for (int n = 1; n <= 203; ++n) board.Block(0, n);
      board.Phase(1, JobPhase::Reading);
      board.Phase(0, JobPhase::Verifying);
      RadioOutcome done;
      done.result = "verified";
      board.Finish(0, done);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              quiet ? ""
                    : "kb300prog: /dev/a: writing\n"
                      "kb300prog: /dev/b: reading\n"
                      "kb300prog: /dev/a: verifying\n");
  }
}

TEST_F(FleetTest, TheLogGetsAHeaderOnceThenOneRowPerRadio) {
  std::string path = (tree / "fleet.csv").string();
  RadioLog log(path);
  ASSERT_EQ(log.Open(), kDone);
  RadioOutcome ok;
  ok.result = "verified";
  ok.seconds = 8.61;
  RadioOutcome stopped;
  stopped.result = "stopped";
  stopped.at = 0x1A4;
  stopped.seconds = 2.04;
  ASSERT_EQ(log.Append("2026-12-23T22:48:12+01:00", "/dev/ttyUSB0", "fleet.rpd", ok), kDone);
  ASSERT_EQ(log.Append("2026-12-23T22:48:30+01:00", "/dev/ttyUSB0", "a,\"b\".rpd", stopped), kDone);
  RadioLog again(path);
  ASSERT_EQ(again.Open(), kDone);
  ASSERT_EQ(again.Append("2026-12-23T22:49:00+01:00", "sim", "fleet.rpd", ok), kDone);
  EXPECT_EQ(test::TempTree::Read(path),
            "time,port,file,result,stopped_at,seconds\n"
            "2026-12-23T22:48:12+01:00,/dev/ttyUSB0,fleet.rpd,verified,,8.6\n"
            "2026-12-23T22:48:30+01:00,/dev/ttyUSB0,\"a,\"\"b\"\".rpd\",stopped,01A4,2.0\n"
            "2026-12-23T22:49:00+01:00,sim,fleet.rpd,verified,,8.6\n");
}

TEST_F(FleetTest, ALogThatCannotBeWrittenIsAFileError) {
  std::string path = (tree / "no/such.csv").string();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RadioLog(path).Open(), kFileError);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kb300prog: " + path + ": No such file or directory\n");
  EXPECT_EQ(RadioLog("").Open(), kDone);  // no log asked for
}

TEST_F(FleetTest, AnOutcomeTravelsFromAPortsProcessWhole) {
  RadioOutcome sent;
  sent.status = kFailed;
  sent.result = "differs";
  sent.at = 0x328;
  sent.seconds = 8.25;
  sent.errors = {"/dev/b: the radio differs from the file at 2 addresses"};
  sent.differences = {"/dev/b: 0005 H (header, priority channel): radio 07, file 05",
                      "/dev/b: 0121 H (channel 35, receive tone): radio 0A, file 00"};
  std::string lines = "P 1\nB 17\n" + OutcomeLines(sent);

  ::testing::internal::CaptureStderr();
  ProgressBoard board({"/dev/a", "/dev/b"}, true);
  RadioOutcome got;
  bool ended = false;
  for (std::size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
    EXPECT_TRUE(TakeReportLine(std::string_view(lines).substr(at, end - at), 1, board, got, ended));
  }
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ended);
  EXPECT_EQ(got.status, sent.status);
  EXPECT_EQ(got.result, sent.result);
  EXPECT_EQ(got.at, sent.at);
  EXPECT_DOUBLE_EQ(got.seconds, sent.seconds);
  EXPECT_EQ(got.errors, sent.errors);
  EXPECT_EQ(got.differences, sent.differences);
  EXPECT_FALSE(TakeReportLine("?", 0, board, got, ended));
}

// The exit status of a round over several ports is the worst of its radios,
// wherever the failed one stands among them.
TEST_F(FleetTest, OneFailedRadioAmongSeveralFailsTheRound) {
  platform::InstallSerial(sim::MakeLineWithSimulator(*hl.clock));
  const std::string good = "sim:" + (tree / "a.mem").string();
  const std::string good2 = "sim:" + (tree / "b.mem").string();
  const std::string missing = (tree / "no-such-tty").string();
  struct Case {
    std::vector<std::string> devices;
    int status;
  };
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
    EXPECT_EQ(said.find(missing) != std::string::npos, c.status == kFailed) << all << said;
  }
}

}  // namespace
}  // namespace kb::cli
