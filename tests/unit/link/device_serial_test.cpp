// The real device layer on a pseudo-terminal (real time, kept short).
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/serial.h"
#include "support/child_process.h"
#include "support/drive_tree.h"

namespace kb::platform {
namespace {

using test::InAChild;

// Shared by Collect and the tests, since Collect is a plain function with no object to keep bytes
// in. SetUp empties it, or bytes of an earlier test would count.
std::vector<std::uint8_t>& Received() {
  static std::vector<std::uint8_t> bytes;
  return bytes;
}
void Collect(std::uint8_t b) { Received().push_back(b); }

// Processor time of the whole process, user and system together, in microseconds: 1 s and 250000
// us give 1250000. Only the difference of two calls is of use.
std::int64_t CpuUs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

// Plays the far end of the line on the master side of a pseudo-terminal, while port_ opens the
// slave side by its path. SetUp makes the port but leaves it closed; each test opens it itself.
class DeviceSerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Received().clear();
    // Non-blocking, so a read with nothing there returns; O_NOCTTY keeps the terminal from
    // becoming the test's own. The slave can be opened only after grantpt and unlockpt.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    path_ = ptsname(master_);
    // Our own hold on the terminal, to look at its settings.
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    // Taken before the port touches the terminal, as the settings that close() has to bring back.
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    port_ = MakeDeviceSerial();
  }
  // The port goes first, while its terminal still exists. A descriptor of -1 was not opened, or
  // was closed by the test itself.
  void TearDown() override {
    port_.reset();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  // Gives up after 500 ms without input, counted anew for each read. Whole reads are appended, so
  // more than n bytes can come back, and a surplus byte then spoils the comparison.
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
  // Half a second in all. A wait may end after the first byte, hence the loop; the bytes arrive
  // through Collect while the port waits.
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

// As another user: the refusal names the group that may open the device,
// or says that only root may.
TEST_F(DeviceSerialTest, APermissionRefusalNamesTheDevicesGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to open the device as another user";
  const group* dialout = getgrnam("dialout");
  if (dialout == nullptr) GTEST_SKIP() << "no dialout group";
  ASSERT_EQ(chown(path_.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0660), 0);
  struct Case {
    const char* name;
    gid_t gid;
    mode_t mode;
    std::string group;
    bool root_only;
  };
  for (const Case& c : std::vector<Case>{
           {"the dialout group's", dialout->gr_gid, 0660, "dialout", false},
           {"root's alone", 0, 0600, "", true},
           {"its group may only read", dialout->gr_gid, 0640, "", true},
       }) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chown(path_.c_str(), 0, c.gid), 0);
    ASSERT_EQ(chmod(path_.c_str(), c.mode), 0);
    std::string result = InAChild([&] {
      if (!test::BecomeNobody()) _exit(2);
      OpenError e = MakeDeviceSerial()->open(path_, LineFormat{}, Collect);
      return std::to_string(e.code) + "|" + e.reason + "|" + e.group + "|" + std::to_string(e.root_only);
    });
    EXPECT_EQ(result, std::to_string(EACCES) + "|Permission denied|" + c.group + "|" +
                          std::to_string(c.root_only));
  }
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
  // ptsname returns a static buffer that the next call overwrites; the returned string is a copy,
  // so three names can be held at once.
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

// Exclusive mode, on its own: it stops an opener that takes no lock and is
// not root (root passes it, the lock stops root).
TEST_F(DeviceSerialTest, ExclusiveModeStopsASecondOpenerThatTakesNoLock) {
  int excl = -1;
  ASSERT_EQ(ioctl(slave_, TIOCGEXCL, &excl), 0);
  EXPECT_EQ(excl, 0);
  ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  ASSERT_EQ(ioctl(slave_, TIOCGEXCL, &excl), 0);
  EXPECT_EQ(excl, 1);
  auto open_as_user = [&] {
    return InAChild([&] {
      if (geteuid() == 0 && !test::BecomeNobody()) _exit(2);
      int fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      std::string result = fd >= 0 ? "opened" : std::to_string(errno);
      if (fd >= 0) close(fd);
      return result;
    });
  };
  EXPECT_EQ(open_as_user(), std::to_string(EBUSY));
  port_->close();
  ASSERT_EQ(ioctl(slave_, TIOCGEXCL, &excl), 0);
  EXPECT_EQ(excl, 0);
  EXPECT_EQ(open_as_user(), "opened");
}

// What the driver was asked, in order, through the seam for its low-latency calls.
struct Driver {
  int mode = 0;           // -1: no such mode
  bool refuses = false;   // set() fails
  bool ignores = false;   // set() succeeds and changes nothing
  std::vector<std::string> calls;
};
Driver& TheDriver() {
  static Driver driver;
  return driver;
}
LatencyCalls FakeLatencyCalls() {
  return {[](int) {
            TheDriver().calls.push_back("get");
            return TheDriver().mode;
          },
          [](int, bool on) {
            Driver& d = TheDriver();
            d.calls.push_back(on ? "set on" : "set off");
            if (d.refuses) return false;
            if (!d.ignores) d.mode = on ? 1 : 0;
            return true;
          }};
}

TEST_F(DeviceSerialTest, LowLatencyModeIsSetAtOpenAndPutBackAtClose) {
  struct Case {
    const char* name;
    int mode;
    bool refuses, ignores;
    LowLatency while_open;
    std::vector<std::string> calls;  // open, then close
    int mode_after;
  };
  using V = std::vector<std::string>;
  for (const Case& c : std::vector<Case>{
           {"an adaptor with the mode", 0, false, false, LowLatency::kOn,
            V{"get", "set on", "get", "set off"}, 0},
           {"already in it: left so", 1, false, false, LowLatency::kOn, V{"get"}, 1},
           {"no such mode", -1, false, false, LowLatency::kNoMode, V{"get"}, -1},
           {"the driver refuses", 0, true, false, LowLatency::kOff, V{"get", "set on"}, 0},
           {"the driver takes it and keeps its timer", 0, false, true, LowLatency::kOff,
            V{"get", "set on", "get", "set off"}, 0},
       }) {
    SCOPED_TRACE(c.name);
    TheDriver() = Driver{c.mode, c.refuses, c.ignores, {}};
    auto port = MakeDeviceSerial(FakeLatencyCalls());
    EXPECT_EQ(port->low_latency(), LowLatency::kNoMode);
    ASSERT_EQ(port->open(path_, LineFormat{}, Collect).reason, "");
    EXPECT_EQ(port->low_latency(), c.while_open);
    port->close();
    EXPECT_EQ(port->low_latency(), LowLatency::kNoMode);
    EXPECT_EQ(TheDriver().calls, c.calls);
    EXPECT_EQ(TheDriver().mode, c.mode_after);
  }
  // The driver's own calls: a pseudo-terminal has no such mode.
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  EXPECT_EQ(port_->low_latency(), LowLatency::kNoMode);
}

// A virtual terminal or the console is a screen: refused before it is
// opened, so nothing reaches it. The nodes are made here (as root).
TEST(Consoles, AreRefusedBeforeTheyAreOpened) {
  test::TempTree tree;
  int made = 0;
  for (auto [name, maj, min] : {std::tuple("tty1", 4u, 1u), std::tuple("tty63", 4u, 63u),
                                std::tuple("console", 5u, 1u)}) {
    const std::string path = (tree / name).string();
    if (mknod(path.c_str(), S_IFCHR | 0600, makedev(maj, min)) != 0) continue;
    ++made;
    OpenError e = MakeDeviceSerial()->open(path, LineFormat{}, Collect);
    EXPECT_EQ(e.reason, "a console, not a serial port") << name;
    EXPECT_EQ(e.code, 0) << name;
  }
  if (made == 0) GTEST_SKIP() << "no right to make device nodes";
}

class LockedDeviceTest : public DeviceSerialTest {
 protected:
  void SetUp() override {
    DeviceSerialTest::SetUp();
    saved_ = Settings();
    Settings().ports_root = tree_.root().string();
    lock_file_ = tree_.Dir("run/lock").string() + "/LCK.." + path_.substr(path_.rfind('/') + 1);
  }
  void TearDown() override {
    Settings() = saved_;
    DeviceSerialTest::TearDown();
  }
  static std::string PidText(int pid) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%10d\n", pid);
    return text.data();
  }

  test::TempTree tree_;
  std::string lock_file_;
  HostSettings saved_;
};

TEST_F(LockedDeviceTest, ThePortsLockFileIsTakenWhileItIsOpen) {
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  EXPECT_EQ(test::TempTree::Read(lock_file_), PidText(getpid()));
  // The same device once more: refused, and the first one's lock kept.
  EXPECT_EQ(MakeDeviceSerial()->open(path_, LineFormat{}, Collect).code, EBUSY);
  EXPECT_TRUE(std::filesystem::exists(lock_file_));
  port_->close();
  EXPECT_FALSE(std::filesystem::exists(lock_file_));
  // A held device keeps it until released, through the open that takes it over.
  ASSERT_FALSE(HoldDevice(path_).failed());
  EXPECT_TRUE(std::filesystem::exists(lock_file_));
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  ReleaseHeldDevices();
  EXPECT_TRUE(std::filesystem::exists(lock_file_));
  port_->close();
  EXPECT_FALSE(std::filesystem::exists(lock_file_));
}

// Another program's live lock file, or its lock on the device: refused
// before anything on the line changes, with the program named.
TEST_F(LockedDeviceTest, AnotherProgramsHoldIsRefusedWithItsName) {
  termios settings{};
  ASSERT_EQ(tcgetattr(slave_, &settings), 0);
  {
    test::WaitingChild minicom("minicom");
    ASSERT_TRUE(minicom.ready());
    std::ofstream(lock_file_) << PidText(minicom.pid());
    OpenError e = port_->open(path_, LineFormat{1200}, Collect);
    EXPECT_EQ(e.code, EBUSY);
    EXPECT_EQ(e.reason, "in use by another program (minicom, pid " + std::to_string(minicom.pid()) + ")");
    EXPECT_EQ(e.holder, "minicom (pid " + std::to_string(minicom.pid()) + ")");
    EXPECT_EQ(test::TempTree::Read(lock_file_), PidText(minicom.pid()));
    minicom.End();
    // Now stale: taken over, and gone at close.
    ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
    EXPECT_EQ(test::TempTree::Read(lock_file_), PidText(getpid()));
    port_->close();
    EXPECT_FALSE(std::filesystem::exists(lock_file_));
  }
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0);
  std::filesystem::remove(tree_ / "run/lock");  // no lock files: the device's lock alone
  test::WaitingChild locker("kb-locker", [&] {
    int fd = open(path_.c_str(), O_RDWR | O_NOCTTY);
    return fd >= 0 && flock(fd, LOCK_EX) == 0;
  });
  ASSERT_TRUE(locker.ready());
  OpenError e = port_->open(path_, LineFormat{1200}, Collect);
  EXPECT_EQ(e.reason, "in use by another program (kb-locker, pid " + std::to_string(locker.pid()) + ")");
  EXPECT_EQ(e.holder, "kb-locker (pid " + std::to_string(locker.pid()) + ")");
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&settings));
}

// Without lock files, a second open here meets the first one's lock, and
// leaves its exclusive mode as it was.
TEST_F(LockedDeviceTest, ARefusedOpenLeavesTheFirstOnesExclusiveMode) {
  std::filesystem::remove(tree_ / "run/lock");
  ASSERT_EQ(port_->open(path_, LineFormat{}, Collect).reason, "");
  EXPECT_EQ(MakeDeviceSerial()->open(path_, LineFormat{}, Collect).reason, "in use by another program");
  int excl = 0;
  ASSERT_EQ(ioctl(slave_, TIOCGEXCL, &excl), 0);
  EXPECT_EQ(excl, 1);
}

}  // namespace
}  // namespace kb::platform
