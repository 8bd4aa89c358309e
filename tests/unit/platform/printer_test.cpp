// The printer destinations: a file, a device, the lp command; what counts as
// not ready, and what a failure while printing leaves behind.
#include "platform/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/signals.h"
#include "support/fake_lp.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;
using test::FakeLp;
using test::ReadBytes;
using test::ScratchDir;

// A whole job; the result of ClosePrinter, or of OpenPrinter when it failed.
int PrintJobTo(const std::string& destination, std::string_view bytes) {
  PrintJob job;
  // A failed open ends the job here, with neither a write nor a ClosePrinter, so it must leave
  // nothing behind to release; NotReady checks this through job.fd.
  if (int err = OpenPrinter(destination, job)) return err;
  // The write runs first, as the argument. ClosePrinter gets its error and returns the final
  // result, so a failed write and a failure found only at closing both come out here.
  return ClosePrinter(job, WritePrinter(job, bytes));
}

std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

TEST(PrinterFile, IsCreatedOrReplacedWhole) {
  ScratchDir dir;
  const std::string path = (dir / "report.prn").string();
  EXPECT_EQ(PrintJobTo(path, "first job\r\n\f"), 0);
  EXPECT_EQ(ReadBytes(path), "first job\r\n\f");
  EXPECT_EQ(PrintJobTo(path, "2nd\f"), 0);
  EXPECT_EQ(ReadBytes(path), "2nd\f");  // nothing of the longer job before is left
}

TEST(PrinterFile, AFailedWriteRemovesTheHalfWrittenFile) {
  ScratchDir dir;
  const fs::path fresh = dir / "fresh.prn";
  const fs::path replaced = dir / "old.prn";
  std::ofstream(replaced) << "an old report";

  // The file system takes 100 bytes and refuses the rest, as a full disk would.
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 100;
  // By default SIGXFSZ ends the process at a write past the limit; ignored, it lets the write fail
  // with EFBIG instead.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Both results are kept and checked after the limit is lifted, since it holds for the whole
  // process, any output file of the test run included.
  int fresh_err = PrintJobTo(fresh.string(), Pattern(1000));
  int replaced_err = PrintJobTo(replaced.string(), Pattern(1000));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(fresh_err, EFBIG);
  EXPECT_EQ(replaced_err, EFBIG);
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(replaced));
}

TEST(PrinterDevice, IsWrittenAsItStands) {
  // A FIFO stands for a device: opened for writing, not created or truncated.
  ScratchDir dir;
  const std::string fifo = (dir / "lp0").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string job = Pattern(3000) + "\f";
  std::string received;
  PrintJob j;
  ASSERT_EQ(OpenPrinter(fifo, j), 0);
  // Drained once the printer has it open: before that a read finds no
  // writer and ends at once.
  std::thread drain([&] {
    fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    char buf[512];
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) != 0;) {
      if (n > 0) received.append(buf, static_cast<size_t>(n));
    }
  });
  EXPECT_TRUE(j.own_file.empty());
  EXPECT_EQ(ClosePrinter(j, WritePrinter(j, job)), 0);
  drain.join();
  close(reader);
  EXPECT_EQ(received, job);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

TEST(PrinterDevice, AFailingDeviceIsReportedAndLeftInPlace) {
  EXPECT_EQ(PrintJobTo("/dev/full", "a report\f"), ENOSPC);
  EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character);
}

TEST(PrinterDestination, NotReady) {
  ScratchDir dir;
  const std::string fifo = (dir / "nobody-reads").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string destination;
    int err;
  };
  const Case cases[] = {
      {dir.Path().string(), EISDIR},
      {(dir / "missing" / "report.prn").string(), ENOENT},
      {fifo, ENXIO},  // refused at once, not waited for
  };
  for (const Case& c : cases) {
    PrintJob job;
    EXPECT_EQ(OpenPrinter(c.destination, job), c.err) << c.destination;
    EXPECT_EQ(job.fd, -1) << c.destination;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
      << "nothing was created";
}

TEST(PrinterSpooler, LpGetsTheRawJobOnItsInput) {
  // A descriptor of ours that must not reach lp, and lp's output, which must
  // not reach our terminal.
  int null_fd = open("/dev/null", O_RDONLY);
  // F_DUPFD takes the first free number from 50 up and leaves close-on-exec off, so an exec alone
  // would hand this descriptor to lp.
  int ours = fcntl(null_fd, F_DUPFD, 50);
  close(null_fd);
  ASSERT_GE(ours, 50);
  FakeLp lp("cat > \"$OUT/input\"; ls /proc/$$/fd > \"$OUT/fds\"; "
            "out=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$out\" > \"$OUT/out\"; "
            "echo request id is lp-1; echo lp: a warning >&2");
  using namespace std::string_literals;
  // 200000 letters are more than a pipe holds by default on Linux, so writing has to go on while
  // lp reads. The s suffix keeps the NUL and what follows it.
  const std::string job = "\r\n" + Pattern(200000) + "\x1b\0\xff\f"s;
  EXPECT_EQ(PrintJobTo("lp", job), 0);
  EXPECT_EQ(lp.Args(), (std::vector<std::string>{"-o", "raw"}));
  EXPECT_EQ(lp.Input(), job);
  EXPECT_EQ(ReadBytes(lp.Dir() / "out"), "/dev/null\n/dev/null\n");
  EXPECT_EQ(ReadBytes(lp.Dir() / "fds").find(std::to_string(ours) + "\n"), std::string::npos);
  close(ours);
}

TEST(PrinterSpooler, LpMissingIsNotReady) {
  FakeLp none(FakeLp::kTakeInput, false);
  PrintJob job;
  EXPECT_EQ(OpenPrinter("lp", job), ENOENT);
  EXPECT_EQ(job.fd, -1);
  EXPECT_EQ(job.spooler, -1);
}

TEST(PrinterSpooler, ARefusedJobIsAFailure) {
  FakeLp lp("cat > /dev/null; exit 1");
  // The script takes all its input, so only its exit status tells of the refusal, and status 1 has
  // to come back as EIO.
  EXPECT_EQ(PrintJobTo("lp", "a report\f"), EIO);
  EXPECT_TRUE(lp.Ran());
}

TEST(PrinterSpooler, LpEndingEarlyFailsTheWriteAndNotTheProgram) {
  FakeLp lp("exit 0");  // takes nothing
  // 1 MiB does not fit in a pipe of default size, so the write meets the closed reading end. The
  // script's exit status of 0 must not hide that.
  EXPECT_EQ(PrintJobTo("lp", Pattern(1 << 20)), EPIPE);
  sigset_t pending, mask;
  sigpending(&pending);
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  // Neither a pending nor a blocked SIGPIPE may be left: the first could end the program once
  // unblocked, the second would change how later code meets a broken pipe.
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  EXPECT_FALSE(sigismember(&mask, SIGPIPE));
}

TEST(PrinterSpooler, AnIncompleteJobStopsLpBeforeItSpools) {
  FakeLp lp("cat > \"$OUT/input\"; echo spooled > \"$OUT/spooled\"");
  PrintJob job;
  ASSERT_EQ(OpenPrinter("lp", job), 0);
  ASSERT_EQ(WritePrinter(job, "the first half"), 0);
  // The EIO passed in marks the job as incomplete. Lp has to be stopped before it sees its input
  // end, or cat would finish and the script would go on to write the spooled file.
  EXPECT_EQ(ClosePrinter(job, EIO), EIO);
  EXPECT_FALSE(fs::exists(lp.Dir() / "spooled"));
  EXPECT_EQ(job.spooler, -1);
}

// A destination that takes the job and never lets it through: the job's
// time runs out, and lp ends with whatever it started.
TEST(PrinterWait, AJobThatDoesNotGetThroughInItsTimeIsAFailure) {
  ScratchDir dir;
  const std::string fifo = (dir / "stuck").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // reads nothing
  ASSERT_GE(reader, 0);
  struct Case {
    const char* what;
    std::string destination;
    std::string lp_body;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"lp that never ends", "lp", "cat > /dev/null; sleep 600 & echo $! > \"$OUT/started\"; wait", 100},
      {"lp that takes nothing", "lp", "sleep 600 & echo $! > \"$OUT/started\"; wait", 1 << 20},
      {"a device that takes nothing", fifo, "", 1 << 20},
  };
  PrintWaitLimitMs() = 300;
  for (const Case& c : cases) {
    FakeLp lp(c.lp_body.empty() ? FakeLp::kTakeInput : c.lp_body);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PrintJobTo(c.destination, Pattern(c.bytes)), ETIMEDOUT) << c.what;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 300) << c.what;
    EXPECT_LT(ms, 1500) << c.what;
    if (c.destination == "lp") {
      EXPECT_TRUE(test::ProcessGone(std::stoi(ReadBytes(lp.Dir() / "started")))) << c.what;
    }
  }
  PrintWaitLimitMs() = kPrintWaitLimitMs;
  close(reader);
}

// An ending signal while a job waits on a hung lp, in a process of its own
// (the signal's news stays for the rest of a process): lp and what it
// started end, and so does the program where the screens end it at once.
struct SignalledJob {
  int status = 0;      // of the process that printed
  long long ms = 0;    // from the signal to its end
  bool lp_gone = false;
};

SignalledJob SignalDuringAJob(bool end_on_signal) {
  FakeLp lp("cat > /dev/null; sleep 600 & echo $! > \"$OUT/started\"; wait");
  const fs::path started = lp.Dir() / "started";
  pid_t pid = fork();
  if (pid == 0) {
    InstallSignalHandlers();
    Services services;
    services.end_on_signal = end_on_signal;
    Install(std::move(services));
    int err = PrintJobTo("lp", "a report\f");
    _exit(err == EINTR ? 42 : 1);
  }
  SignalledJob out;
  for (int i = 0; i < 500 && !fs::exists(started); ++i) usleep(10000);
  usleep(50000);  // the job is in its wait
  auto sent = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  waitpid(pid, &out.status, 0);
  out.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
  out.lp_gone = fs::exists(started) && test::ProcessGone(std::stoi(ReadBytes(started)));
  return out;
}

TEST(PrinterWait, AnEndingSignalEndsTheWaitAndLp) {
  SignalledJob screens = SignalDuringAJob(true);
  EXPECT_TRUE(WIFSIGNALED(screens.status) && WTERMSIG(screens.status) == SIGTERM) << screens.status;
  EXPECT_LT(screens.ms, 100);
  EXPECT_TRUE(screens.lp_gone);

  SignalledJob command_line = SignalDuringAJob(false);
  EXPECT_TRUE(WIFEXITED(command_line.status) && WEXITSTATUS(command_line.status) == 42) << command_line.status;
  EXPECT_LT(command_line.ms, 100);
  EXPECT_TRUE(command_line.lp_gone);
}

}  // namespace
}  // namespace kb::platform
