// The real device layer on a pseudo-terminal (real time, kept short).
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/serial.h"

namespace kb::platform {
namespace {

std::vector<std::uint8_t>& Received() {
  static std::vector<std::uint8_t> bytes;
  return bytes;
}
void Collect(std::uint8_t b) { Received().push_back(b); }

std::int64_t CpuUs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

class DeviceSerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Received().clear();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    path_ = ptsname(master_);
    // Our own hold on the terminal, to look at its settings.
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    port_ = MakeDeviceSerial();
  }
  void TearDown() override {
    port_.reset();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  std::vector<std::uint8_t> ReadMaster(std::size_t n) {
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 64> buf{};
    while (out.size() < n) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 500) <= 0) break;
      ssize_t got = read(master_, buf.data(), buf.size());
      if (got <= 0) break;
      out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    return out;
  }
  void WaitForBytes(std::size_t n) {
    std::int64_t until = port_->now_us() + 500000;
    while (Received().size() < n && port_->now_us() < until) port_->wait(until, true);
  }

  int master_ = -1, slave_ = -1;
  std::string path_;
  termios before_{};
  std::unique_ptr<SerialPort> port_;
};

TEST_F(DeviceSerialTest, OpensRaw9600EightNoneOne) {
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  termios t{};
  ASSERT_EQ(tcgetattr(slave_, &t), 0);
  EXPECT_EQ(cfgetispeed(&t), B9600);
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, CS8);
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST_F(DeviceSerialTest, BytesPassUntouchedBothWays) {
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  // XON, XOFF, CR, LF, NUL and the top bit: nothing is taken or changed.
  const std::vector<std::uint8_t> bytes{0x11, 0x13, 0x0D, 0x0A, 0x00, 0xFF, 0x03, 0x1A};
  for (std::uint8_t b : bytes) port_->send(b);
  EXPECT_EQ(ReadMaster(bytes.size()), bytes);
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  WaitForBytes(bytes.size());
  EXPECT_EQ(Received(), bytes);
}

TEST_F(DeviceSerialTest, OpeningDropsWhatWasWaiting) {
  ASSERT_EQ(write(master_, "old", 3), 3);
  usleep(20000);
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  ASSERT_EQ(write(master_, "N", 1), 1);
  WaitForBytes(1);
  EXPECT_EQ(Received(), std::vector<std::uint8_t>{'N'});
}

TEST_F(DeviceSerialTest, CloseRestoresThePreviousSettings) {
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  port_->close();
  port_->close();
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(after.c_oflag, before_.c_oflag);
  EXPECT_EQ(after.c_cflag, before_.c_cflag);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before_));
}

TEST_F(DeviceSerialTest, WaitsEndOnTimeAndWakeOnInput) {
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  std::int64_t start = port_->now_us();
  port_->wait(start + 30000, false);
  std::int64_t took = port_->now_us() - start;
  EXPECT_GE(took, 30000);
  EXPECT_LT(took, 45000);  // not a second step late, even on a loaded machine

  ASSERT_EQ(write(master_, "x", 1), 1);
  start = port_->now_us();
  port_->wait(start + 1000000, true);
  EXPECT_LT(port_->now_us() - start, 100000);
  EXPECT_EQ(Received(), std::vector<std::uint8_t>{'x'});
}

TEST_F(DeviceSerialTest, AHungUpLineIsADisconnectedAdaptorAndNoWaitLasts) {
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  EXPECT_FALSE(port_->disconnected());
  close(master_);
  master_ = -1;
  std::int64_t cpu = CpuUs();
  std::int64_t start = port_->now_us();
  port_->wait(start + 1000000, false);
  EXPECT_LT(port_->now_us() - start, 100000);
  EXPECT_TRUE(port_->disconnected());
  port_->send(0x56);
  port_->wait(port_->now_us() + 1000000, true);
  EXPECT_LT(port_->now_us() - start, 200000);
  EXPECT_LT(CpuUs() - cpu, 20000);
  port_->close();
  EXPECT_FALSE(port_->disconnected());
}

// Runs work in a child process and returns what it reports; the child
// ends with status 2 when work cannot be done there.
std::string InAChild(const std::function<std::string()>& work) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  pid_t child = fork();
  if (child < 0) return "no child";
  if (child == 0) {
    close(report[0]);
    std::string result = work();
    [[maybe_unused]] ssize_t n = write(report[1], result.data(), result.size());
    _exit(0);
  }
  close(report[1]);
  std::string result;
  std::array<char, 256> buf{};
  for (ssize_t n; (n = read(report[0], buf.data(), buf.size())) > 0;) result.append(buf.data(), n);
  close(report[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child failed";
  return result;
}

// The lock as another program would try it.
bool LockedElsewhere(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return locked;
}

TEST_F(DeviceSerialTest, TheDeviceIsForThisPortAloneUntilItCloses) {
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  EXPECT_TRUE(LockedElsewhere(path_));
  termios settings{};
  ASSERT_EQ(tcgetattr(slave_, &settings), 0);
  // A second port on the same device is refused before it touches anything.
  auto second = MakeDeviceSerial();
  OpenError refused = second->open(path_, LineFormat{1200}, Collect);
  EXPECT_EQ(refused.code, EBUSY);
  EXPECT_EQ(refused.reason, "in use by another program");
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&settings));
  port_->close();
  EXPECT_FALSE(LockedElsewhere(path_));
  EXPECT_EQ(second->open(path_, LineFormat{}, Collect).reason, "");
}

TEST_F(DeviceSerialTest, AHeldDeviceIsRefusedToOthersAndTakenOverByItsOpen) {
  ASSERT_FALSE(HoldDevice(path_).failed());
  EXPECT_TRUE(LockedElsewhere(path_));
  EXPECT_EQ(HoldDevice(path_).code, EBUSY);  // the same port named twice
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  ReleaseHeldDevices();
  EXPECT_TRUE(LockedElsewhere(path_)) << "the open keeps it";
  ASSERT_EQ(write(master_, "r", 1), 1);
  WaitForBytes(1);
  EXPECT_EQ(Received(), std::vector<std::uint8_t>{'r'});
  port_->close();
  EXPECT_FALSE(LockedElsewhere(path_));
}

// As another user: the refusal names the group that may open the device.
TEST_F(DeviceSerialTest, APermissionRefusalNamesTheDevicesGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to open the device as another user";
  const group* dialout = getgrnam("dialout");
  if (dialout == nullptr) GTEST_SKIP() << "no dialout group";
  ASSERT_EQ(chown(path_.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0660), 0);
  std::string result = InAChild([&] {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    OpenError e = MakeDeviceSerial()->open(path_, LineFormat{}, Collect);
    return std::to_string(e.code) + "|" + e.reason + "|" + e.group;
  });
  EXPECT_EQ(result, std::to_string(EACCES) + "|Permission denied|dialout");
}

TEST_F(DeviceSerialTest, DevicesThatCannotBeOpenedGiveTheSystemsReason) {
  EXPECT_EQ(port_->open("/nonexistent/ttyS9", LineFormat{}, Collect).reason, "No such file or directory");
  EXPECT_EQ(port_->open("/tmp", LineFormat{}, Collect).reason, "Is a directory");
  // Nothing is open: waiting just lets the time pass.
  std::int64_t start = port_->now_us();
  port_->wait(start + 5000, true);
  EXPECT_GE(port_->now_us() - start, 5000);
}

TEST_F(DeviceSerialTest, WhatIsNoSerialDeviceIsRefused) {
  std::string dir = "/tmp/kb300-notatty-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string file = dir + "/ttyS9", fifo = dir + "/fifo";
  int fd = open(file.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "data", 4), 4);
  close(fd);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {file, fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    EXPECT_EQ(port_->open(path, LineFormat{}, Collect).reason, "not a serial device") << path;
  }
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 4) << "the file is left as it was";
  unlink(file.c_str());
  unlink(fifo.c_str());
  rmdir(dir.c_str());
}

// A new pseudo-terminal's device name; its master stays open (leaked to the
// child process that uses it).
std::string NewTerminal() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  return ptsname(master);
}

// The program's own terminal is no line to a radio, by whatever name it is
// given. In a child process of its own session: a controlling terminal, and
// an output that is another terminal.
TEST(OwnTerminal, IsRefusedAsTheLine) {
  std::string result = InAChild([] {
    std::string result;
    setsid();
    std::string controlling = NewTerminal(), output = NewTerminal(), other = NewTerminal();
    int ctty = open(controlling.c_str(), O_RDWR);  // the first one a session opens becomes its own
    int out = open(output.c_str(), O_RDWR | O_NOCTTY);
    if (ctty < 0 || out < 0 || other.empty() || dup2(out, STDOUT_FILENO) < 0) _exit(2);
    auto port = MakeDeviceSerial();
    for (const std::string& path : {std::string("/dev/tty"), controlling, output, other}) {
      result += port->open(path, LineFormat{}, Collect).reason + "|";
      port->close();
    }
    return result;
  });
  const std::string own = "the terminal this program runs in";
  EXPECT_EQ(result, own + "|" + own + "|" + own + "||");
}

}  // namespace
}  // namespace kb::platform
