// The serial ports as a fake /sys and /dev list them, and what the platform
// says about any device it is given.
#include "platform/serial_ports.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/options.h"
#include "support/child_process.h"
#include "support/port_tree.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;

// Every test gets a fresh fake tree, to which ports_root points the listing, and a real
// pseudo-terminal that can stand behind a fake port's node. The nodes need something that can
// truly be opened, locked and given to another owner, without any hardware.
class SerialPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy is taken before ports_root changes, so TearDown can put back the settings that
    // other tests in the process share.
    saved_ = Settings();
    Settings().ports_root = tree.root();
    // The master stays open for the whole test, since the slave side can only be opened while its
    // master lives. O_NOCTTY keeps the pair from becoming the test's own controlling terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    // ptsname answers in a buffer that its next call overwrites, so the name is copied at once.
    pty_ = ptsname(master_);
  }
  void TearDown() override {
    Settings() = saved_;
    // Runs after a failed SetUp too; master_ may then still be -1, which close merely refuses.
    close(master_);
  }
  std::vector<std::string> Devices() {
    std::vector<std::string> out;
    // Cuts the tree's root off the front, so that expectations read like real paths:
    // <root>/dev/ttyS0 becomes /dev/ttyS0.
    for (const auto& p : ListSerialPorts()) out.push_back(p.device.substr(tree.root().size()));
    return out;
  }
  std::string Dev(const std::string& name) const { return tree.root() + "/dev/" + name; }

  test::PortTree tree;
  int master_ = -1;
  std::string pty_;
  HostSettings saved_;
};

TEST_F(SerialPortsTest, OnlyTtysWithADeviceAndAUartInNaturalOrder) {
  // Added out of order on purpose: as plain text ttyUSB10 would sort before ttyUSB2.
  tree.UsbPort("ttyUSB10", "ftdi_sio", "0403:6001", "FT232R USB UART");
  tree.UsbPort("ttyUSB2", "pl2303", "067b:2303", "USB-Serial Controller");
  tree.BuiltInPort("ttyS0");
  // Made with the extra true, ttyS1 must stay out of the list, as must both virtual terminals
  // below.
  tree.BuiltInPort("ttyS1", true);
  tree.VirtualTerminal("tty0");
  tree.VirtualTerminal("ptmx");
  EXPECT_EQ(Devices(), (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB2", "/dev/ttyUSB10"}));
}

// A number longer than any integer, leading zeros, no number at all.
TEST_F(SerialPortsTest, NumbersOfAnyLengthSortByValue) {
  // The two 20-digit numbers are above the 64-bit limit of about 1.8e19 and differ in the last
  // digit only, so a conversion that overflows, saturates or rounds could not order them.
  for (const char* name : {"ttyUSB99999999999999999999", "ttyUSB9", "ttyUSB", "ttyUSB010",
                           "ttyUSB99999999999999999998", "ttyUSB10", "ttyACM0"}) {
    tree.UsbPort(name, "ftdi_sio", "0403:6001", "FT232R");
  }
  // The bare name comes before the numbered ones of its family. 010 and 10 have the same value,
  // and the one with the leading zero is expected first.
  EXPECT_EQ(Devices(), (std::vector<std::string>{
                           "/dev/ttyACM0", "/dev/ttyUSB", "/dev/ttyUSB9", "/dev/ttyUSB010",
                           "/dev/ttyUSB10", "/dev/ttyUSB99999999999999999998",
                           "/dev/ttyUSB99999999999999999999"}));
}

TEST_F(SerialPortsTest, WhatEachPortSays) {
  // The node leads to the pseudo-terminal, which makes this port present and open to use; the last
  // two names become its stable links.
  tree.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", pty_,
               "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "pci-0000:00:14.0-usb-0:2:1.0-port0");
  // The node's target does not exist: the port must still be listed with its facts, but as not
  // present.
  tree.UsbPort("ttyACM0", "cdc_acm", "2341:0043", "Arduino Uno", pty_ + "-missing");
  tree.BuiltInPort("ttyS0");
  auto ports = ListSerialPorts();
  ASSERT_EQ(ports.size(), 3u);
  // The indexes below rest on the listing's order: ttyACM0, ttyS0, ttyUSB0, whatever order the
  // ports were made in.
  const SerialPortInfo& acm = ports[0];
  EXPECT_EQ(acm.driver, "cdc_acm");
  EXPECT_EQ(acm.usb_id, "2341:0043");
  EXPECT_FALSE(acm.present);
  const SerialPortInfo& builtin = ports[1];
  EXPECT_EQ(builtin.device, Dev("ttyS0"));
  EXPECT_EQ(builtin.driver, "serial");  // above the serial core's own devices
  // Nothing USB lies above a built-in port and no link names it, so these fields stay empty.
  EXPECT_EQ(builtin.usb_id, "");
  EXPECT_EQ(builtin.by_id, "");
  EXPECT_EQ(builtin.by_path, "");
  EXPECT_TRUE(builtin.present);
  const SerialPortInfo& usb = ports[2];
  EXPECT_EQ(usb.driver, "ftdi_sio");
  EXPECT_EQ(usb.usb_id, "0403:6001");
  EXPECT_EQ(usb.product, "FT232R USB UART");
  // The stable name is reported as the link's own path, not as what it resolves to.
  EXPECT_EQ(usb.by_id, Dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"));
  EXPECT_EQ(usb.by_path, Dev("serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"));
  EXPECT_TRUE(usb.present);
  EXPECT_TRUE(usb.may_open);
  // The test itself has the line's far end open through master_, and that must not count.
  EXPECT_TRUE(usb.holders.empty());
}

// Each stable name is its own node's, even where two nodes are one device
// (as in a tree whose nodes are links to one pseudo-terminal).
TEST_F(SerialPortsTest, EachPortKeepsItsOwnStableNames) {
  // Both nodes resolve to the same pty_, so matching links by their final target would give the
  // two ports the same names. Only the node a link points at tells them apart.
  tree.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R", pty_, "usb-FTDI_A-if00-port0",
               "pci-0000:00:14.0-usb-0:1:1.0-port0");
  tree.UsbPort("ttyUSB1", "ftdi_sio", "0403:6001", "FT232R", pty_, "usb-FTDI_B-if00-port0",
               "pci-0000:00:14.0-usb-0:2:1.0-port0");
  auto ports = ListSerialPorts();
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].by_id, Dev("serial/by-id/usb-FTDI_A-if00-port0"));
  EXPECT_EQ(ports[1].by_id, Dev("serial/by-id/usb-FTDI_B-if00-port0"));
  EXPECT_EQ(ports[0].by_path, Dev("serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0"));
  EXPECT_EQ(ports[1].by_path, Dev("serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"));
}

// A FIFO would block a plain read, /dev/zero never end it; a text file past
// 4 KiB is no attribute.
TEST_F(SerialPortsTest, AttributesThatAreNoFilesAreLeftUnread) {
  tree.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", pty_);
  const fs::path usb = fs::path(tree.root()) / "sys/devices/pci0000:00/usb1/1-ttyUSB0";
  // The regular file has to go first, as neither mkfifo nor create_symlink replaces an existing
  // name.
  fs::remove(usb / "product");
  ASSERT_EQ(mkfifo((usb / "product").c_str(), 0600), 0);
  fs::remove(usb / "idProduct");
  fs::create_symlink("/dev/zero", usb / "idProduct");
  auto ports = ListSerialPorts();
  ASSERT_EQ(ports.size(), 1u);
  // The id is put together from two attributes: with the product half unread, the vendor and the
  // colon remain.
  EXPECT_EQ(ports[0].usb_id, "0403:");
  EXPECT_EQ(ports[0].product, "");

  // Removed before the name is used again, because writing to a FIFO would wait for a reader.
  fs::remove(usb / "product");
  tree.File("sys/devices/pci0000:00/usb1/1-ttyUSB0/product", std::string(10000, 'x') + "\n");
  // Of 10000 characters the first 4096 are kept, so the reading has a bound and the final newline
  // is never reached.
  EXPECT_EQ(ListSerialPorts()[0].product, std::string(4096, 'x'));
}

// Another program with the device open, or with a lock on it, whoever it is.
TEST_F(SerialPortsTest, AProgramThatHoldsThePortIsNamed) {
  tree.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", pty_);
  // The second round opens the device and locks it as well, so it also checks that one program
  // gives one entry and that the lock outranks the open descriptor.
  for (bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "locked" : "open");
    // The descriptor is left open on purpose: the child holds the port for as long as it waits.
    test::WaitingChild child("kb-holder", [&] {
      close(master_);  // the line's far end stays with the test
      int fd = open(pty_.c_str(), O_RDWR | O_NOCTTY);
      return fd >= 0 && (!lock || flock(fd, LOCK_EX) == 0);
    });
    ASSERT_TRUE(child.ready());
    auto ports = ListSerialPorts();
    ASSERT_EQ(ports.size(), 1u);
    ASSERT_EQ(ports[0].holders.size(), 1u) << "one entry per program";
    const PortHolder& holder = ports[0].holders[0];
    EXPECT_EQ(holder.pid, child.pid());
    EXPECT_EQ(holder.name, "kb-holder");
    EXPECT_EQ(holder.how, lock ? PortHolder::How::kLocked : PortHolder::How::kOpen);
    EXPECT_EQ(HolderText(holder), "kb-holder (pid " + std::to_string(child.pid()) + ")");
  }
  // Both children went out of scope at the end of their rounds, and their holds ended with them.
  EXPECT_TRUE(ListSerialPorts()[0].holders.empty());
}

TEST_F(SerialPortsTest, ALiveLockFileHoldsThePortAStaleOneDoesNot) {
  tree.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", pty_);
  // The name takes the last part of the device's path: /dev/pts/5 gives LCK..5.
  const std::string lock_file = tree.LockDirectory() + "/LCK.." + fs::path(pty_).filename().string();
  // This child opens nothing, so the lock file is all that ties it to the port.
  test::WaitingChild terminal_program("minicom");
  ASSERT_TRUE(terminal_program.ready());
  char text[16];
  // The pid is padded to ten characters, as lock files customarily have it: 4321 becomes six
  // spaces and 4321. With the newline and the closing zero that takes 12 of the 16 bytes.
  std::snprintf(text, sizeof text, "%10d\n", terminal_program.pid());
  // File takes a path relative to the root, so the root and the slash after it are cut off.
  tree.File(lock_file.substr(tree.root().size() + 1), text);
  auto holders = ListSerialPorts()[0].holders;
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(holders[0].how, PortHolder::How::kLockFile);
  EXPECT_EQ(holders[0].lock_file, lock_file);
  EXPECT_EQ(HolderText(holders[0]), "minicom (pid " + std::to_string(terminal_program.pid()) + ")");
  // From here the file names a process that has ended, which makes it stale.
  terminal_program.End();
  EXPECT_TRUE(ListSerialPorts()[0].holders.empty());
  EXPECT_TRUE(fs::exists(lock_file)) << "listing removes nothing";
}

// The radio simulator keeps its line open at both ends: it is the line's
// far end, not a program in the way.
TEST_F(SerialPortsTest, APseudoTerminalsFarEndIsNoHolder) {
  // Set in the child's own memory only; the test's copy stays empty, which is why the path is
  // looked up in /proc below.
  std::string line;
  test::WaitingChild simulator("kb300-radiosim", [&] {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    line = ptsname(master);
    // Left open along with the master, so the child has both ends, as the simulator does.
    return open(line.c_str(), O_RDWR | O_NOCTTY) >= 0;
  });
  ASSERT_TRUE(simulator.ready());
  // The child's line, by its open files.
  std::string path;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(simulator.pid()) + "/fd")) {
    // With an error code, a link that cannot be read gives an empty path, which fails the prefix
    // test, instead of throwing.
    std::error_code ec;
    std::string target = fs::read_symlink(entry.path(), ec).string();
    if (target.rfind("/dev/pts/", 0) == 0) path = target;
  }
  ASSERT_NE(path, "");
  EXPECT_TRUE(LookAtDevice(path).holders.empty());
  // Opens the near end only, so it counts as a holder while the simulator, still running, does
  // not.
  test::WaitingChild other("kb-other", [&] { return open(path.c_str(), O_RDWR | O_NOCTTY) >= 0; });
  ASSERT_TRUE(other.ready());
  auto holders = LookAtDevice(path).holders;
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(holders[0].pid, other.pid());
}

TEST_F(SerialPortsTest, NoTreeNoPorts) {
  // A root that does not exist gives an empty list, not an error.
  Settings().ports_root = tree.root() + "/nothing";
  EXPECT_TRUE(ListSerialPorts().empty());
}

// A serial port of the list, by any of its names.
TEST_F(SerialPortsTest, TheFactsOfAListedPortByItsStableNames) {
  tree.UsbPort("ttyUSB0", "cp210x", "10c4:ea60", "CP2102 USB to UART Bridge Controller", pty_,
               "usb-Silicon_Labs_CP2102-if00-port0", "pci-0000:00:14.0-usb-0:3:1.0-port0");
  // The node itself and both links must lead to the same facts.
  for (const std::string& name : {Dev("ttyUSB0"), Dev("serial/by-id/usb-Silicon_Labs_CP2102-if00-port0"),
                                  Dev("serial/by-path/pci-0000:00:14.0-usb-0:3:1.0-port0")}) {
    SCOPED_TRACE(name);
    DeviceFacts facts = LookAtDevice(name);
    // path repeats the name that was asked for, while node is where the links finally end.
    EXPECT_EQ(facts.path, name);
    EXPECT_EQ(facts.node, pty_);
    // Being in the list decides the kind: the same pty_ without a listed port is a kPseudoTerminal
    // in WhatADeviceIs.
    EXPECT_EQ(facts.kind, DeviceKind::kSerialPort);
    EXPECT_EQ(facts.error, 0);
    EXPECT_EQ(facts.by_id, Dev("serial/by-id/usb-Silicon_Labs_CP2102-if00-port0"));
    EXPECT_EQ(facts.by_path, Dev("serial/by-path/pci-0000:00:14.0-usb-0:3:1.0-port0"));
    EXPECT_EQ(facts.driver, "cp210x");
    EXPECT_EQ(facts.usb_id, "10c4:ea60");
    EXPECT_EQ(facts.product, "CP2102 USB to UART Bridge Controller");
    EXPECT_TRUE(facts.may_open);
    EXPECT_TRUE(facts.holders.empty());
    // The lock file is named after the device itself, whatever link led to it.
    EXPECT_EQ(facts.lock_file, tree.root() + "/run/lock/LCK.." + fs::path(pty_).filename().string());
    EXPECT_FALSE(facts.lock_directory_writable);  // the tree has none
    // Whichever name is given, the entry found carries the port's plain device name.
    EXPECT_EQ(SerialPortOf(name).device, Dev("ttyUSB0"));
    EXPECT_EQ(SerialPortOf(name).by_path, facts.by_path);
  }
}

// A node made with mknod, where the test may make one.
bool MakeCharDevice(const std::string& path, unsigned maj, unsigned min) {
  // Making a device node takes a privilege that ordinary users lack; false lets the caller leave
  // those cases out instead of failing.
  return mknod(path.c_str(), S_IFCHR | 0600, makedev(maj, min)) == 0;
}

TEST_F(SerialPortsTest, WhetherALockFileCanBeMade) {
  // Creates the directory, the counterpart to the test above, where the tree has none.
  tree.LockDirectory();
  EXPECT_TRUE(LookAtDevice(pty_).lock_directory_writable);
}

TEST_F(SerialPortsTest, WhatADeviceIs) {
  const std::string dir = tree.root() + "/other";
  fs::create_directories(dir);
  tree.File("other/set.rpd", "data");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  // A link whose target is gone must count as missing, just like a name that was never there.
  fs::create_symlink(dir + "/nothing", dir + "/dangling");
  struct Case {
    std::string path;
    DeviceKind kind;
  };
  std::vector<Case> cases{
      {dir + "/ttyUSB9", DeviceKind::kMissing},   {dir + "/dangling", DeviceKind::kMissing},
      {dir + "/set.rpd", DeviceKind::kRegularFile}, {dir, DeviceKind::kDirectory},
      {dir + "/fifo", DeviceKind::kOther},        {"/dev/null", DeviceKind::kOtherDevice},
      {pty_, DeviceKind::kPseudoTerminal},  // not in the list: the simulator's line
  };
  // Linux tells these devices by their numbers: 4,1 is the first virtual console, 5,1 the system
  // console and 4,64 the first serial port. If one node cannot be made, none of the three is
  // tried.
  if (MakeCharDevice(dir + "/tty1", 4, 1) && MakeCharDevice(dir + "/console", 5, 1) &&
      MakeCharDevice(dir + "/ttyS0", 4, 64)) {
    cases.push_back({dir + "/tty1", DeviceKind::kConsole});
    cases.push_back({dir + "/console", DeviceKind::kConsole});
    cases.push_back({dir + "/ttyS0", DeviceKind::kOtherDevice});  // a port's number, not listed here
  } else {
    std::puts("consoles not tried: no right to make device nodes");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DeviceFacts facts = LookAtDevice(c.path);
    EXPECT_EQ(facts.kind, c.kind);
    // Only a missing path carries an error and an empty node; the other kinds are answers, not
    // failures.
    EXPECT_EQ(facts.error, c.kind == DeviceKind::kMissing ? ENOENT : 0);
    EXPECT_EQ(facts.node.empty(), c.kind == DeviceKind::kMissing);
    EXPECT_EQ(facts.driver, "");
  }
}

// In a child process of its own session, with a controlling terminal and
// an output that is another terminal.
TEST_F(SerialPortsTest, TheProgramsOwnTerminalByAnyName) {
  std::string result = test::InAChild([] {
    // A new session starts without a controlling terminal, so the open of names[0] below can
    // supply one.
    setsid();
    std::string names[3];
    // The masters are never closed, as their slaves could not be used without them.
    for (auto& name : names) {
      int master = posix_openpt(O_RDWR | O_NOCTTY);
      if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(2);
      name = ptsname(master);
    }
    int ctty = open(names[0].c_str(), O_RDWR);  // a session's first terminal becomes its own
    // O_NOCTTY keeps this one apart from the controlling terminal; it becomes the program's own
    // only by being its standard output.
    int out = open(names[1].c_str(), O_RDWR | O_NOCTTY);
    // _exit leaves the child at once, without running the exit handlers it shares with the test
    // program.
    if (ctty < 0 || out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(2);
    std::string kinds;
    // The controlling terminal by its alias and by its name, then the output's terminal, then one
    // the program has nothing to do with.
    for (const std::string& path : {std::string("/dev/tty"), names[0], names[1], names[2]})
      kinds += std::to_string(static_cast<int>(LookAtDevice(path).kind)) + " ";
    return kinds;
  });
  const std::string own = std::to_string(static_cast<int>(DeviceKind::kOwnTerminal)) + " ";
  EXPECT_EQ(result, own + own + own + std::to_string(static_cast<int>(DeviceKind::kPseudoTerminal)) + " ");
}

TEST_F(SerialPortsTest, WhoMayOpenIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the device to other owners";
  tree.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", pty_);
  struct Case {
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool group_may;  // group_that_may_open names the device's group
    bool root_only;
    bool nobody_may_open;
  };
  // A group is named only if it may both read and write: 0660 qualifies, 0640 does not and leaves
  // root alone. With 0666 anyone may open the device, so neither answer applies.
  for (const Case& c : std::vector<Case>{
           {"as Debian ships a port", 0, 20, 0660, true, false, false},
           {"root's alone", 0, 0, 0600, false, true, false},
           {"root's group may not write", 0, 20, 0640, false, true, false},
           {"root's, but anyone may", 0, 0, 0666, false, false, true},
           {"another user's", 65534, 0, 0600, false, false, true},
       }) {
    SCOPED_TRACE(c.name);
    // Owner and mode are set on the pseudo-terminal, which the port's node leads to, and the facts
    // must report them from there.
    ASSERT_EQ(chown(pty_.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(pty_.c_str(), c.mode), 0);
    DeviceFacts facts = LookAtDevice(Dev("ttyUSB0"));
    EXPECT_EQ(facts.mode, c.mode);
    EXPECT_EQ(facts.owner, c.uid == 0 ? "root" : "nobody");
    EXPECT_TRUE(facts.may_open);  // root may
    // Compared with the group's name as reported, since what group 20 is called differs between
    // systems.
    EXPECT_EQ(facts.group_that_may_open, c.group_may ? facts.group : "");
    EXPECT_EQ(facts.root_only, c.root_only);
    // Root may open the device in all five cases, so the refusals can only be seen from a child
    // that has given up its rights.
    std::string nobody = test::InAChild([&] {
      if (!test::BecomeNobody()) _exit(2);
      return std::string(LookAtDevice(pty_).may_open ? "yes" : "no");  // the tree is root's
    });
    EXPECT_EQ(nobody, c.nobody_may_open ? "yes" : "no");
  }
}

TEST_F(SerialPortsTest, EveryHolderAndTheDaemonsThatTakePorts) {
  tree.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", pty_);
  test::WaitingChild opener("kb-opener", [&] {
    close(master_);  // the line's far end stays with the test
    return open(pty_.c_str(), O_RDWR | O_NOCTTY) >= 0;
  });
  // These two hold nothing; their process names alone must put them among the daemons.
  test::WaitingChild modem_manager("ModemManager");
  test::WaitingChild brltty("brltty");
  test::WaitingChild locker("kb-locker", [&] {
    // A child that kept its copy of master_ would pass for the line's far end and not be listed as
    // a holder.
    close(master_);
    int fd = open(pty_.c_str(), O_RDWR | O_NOCTTY);
    return fd >= 0 && flock(fd, LOCK_EX) == 0;
  });
  ASSERT_TRUE(opener.ready() && modem_manager.ready() && brltty.ready() && locker.ready());
  DeviceFacts facts = LookAtDevice(Dev("ttyUSB0"));
  std::vector<std::string> holders;
  for (const auto& h : facts.holders) holders.push_back(HolderText(h));
  // The locker is expected first, although it started last.
  EXPECT_EQ(holders, (std::vector<std::string>{
                         "kb-locker (pid " + std::to_string(locker.pid()) + ")",
                         "kb-opener (pid " + std::to_string(opener.pid()) + ")"}));
  // Looks for single entries instead of comparing the whole list, because the machine may run such
  // daemons of its own.
  auto has = [&](const std::string& name, pid_t pid) {
    for (const auto& d : facts.daemons) {
      if (d.name == name && d.pid == pid) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("ModemManager", modem_manager.pid()));
  EXPECT_TRUE(has("brltty", brltty.pid()));
  // Its own descriptor is none of them.
  int own = open(pty_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(own, 0);
  // The test has the device open itself now, yet the count stays at two.
  EXPECT_EQ(LookAtDevice(Dev("ttyUSB0")).holders.size(), 2u);
  close(own);
}

}  // namespace
}  // namespace kb::platform
