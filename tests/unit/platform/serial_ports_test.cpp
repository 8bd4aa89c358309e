// The serial ports as a fake /sys and /dev list them.
#include "platform/serial_ports.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/options.h"
#include "support/port_tree.h"

namespace kb::platform {
namespace {

class SerialPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Settings();
    Settings().ports_root = tree.root();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    pty_ = ptsname(master_);
  }
  void TearDown() override {
    Settings() = saved_;
    close(master_);
  }
  std::vector<std::string> Devices() {
    std::vector<std::string> out;
    for (const auto& p : ListSerialPorts()) out.push_back(p.device.substr(tree.root().size()));
    return out;
  }

  test::PortTree tree;
  int master_ = -1;
  std::string pty_;
  HostSettings saved_;
};

TEST_F(SerialPortsTest, OnlyTtysWithADeviceAndAUartInNaturalOrder) {
  tree.UsbPort("ttyUSB10", "ftdi_sio", "0403:6001", "FT232R USB UART");
  tree.UsbPort("ttyUSB2", "pl2303", "067b:2303", "USB-Serial Controller");
  tree.BuiltInPort("ttyS0");
  tree.BuiltInPort("ttyS1", true);
  tree.VirtualTerminal("tty0");
  tree.VirtualTerminal("ptmx");
  EXPECT_EQ(Devices(), (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB2", "/dev/ttyUSB10"}));
}

TEST_F(SerialPortsTest, WhatEachPortSays) {
  tree.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", pty_,
               "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  tree.UsbPort("ttyACM0", "cdc_acm", "2341:0043", "Arduino Uno", pty_ + "-missing");
  tree.BuiltInPort("ttyS0");
  auto ports = ListSerialPorts();
  ASSERT_EQ(ports.size(), 3u);
  const SerialPortInfo& acm = ports[0];
  EXPECT_EQ(acm.driver, "cdc_acm");
  EXPECT_EQ(acm.usb_id, "2341:0043");
  EXPECT_FALSE(acm.present);
  const SerialPortInfo& builtin = ports[1];
  EXPECT_EQ(builtin.device, tree.root() + "/dev/ttyS0");
  EXPECT_EQ(builtin.driver, "serial");  // above the serial core's own devices
  EXPECT_EQ(builtin.usb_id, "");
  EXPECT_EQ(builtin.by_id, "");
  EXPECT_TRUE(builtin.present);
  const SerialPortInfo& usb = ports[2];
  EXPECT_EQ(usb.driver, "ftdi_sio");
  EXPECT_EQ(usb.usb_id, "0403:6001");
  EXPECT_EQ(usb.product, "FT232R USB UART");
  EXPECT_EQ(usb.by_id, tree.root() + "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  EXPECT_TRUE(usb.present);
  EXPECT_TRUE(usb.may_open);
  EXPECT_EQ(usb.holder, "");
}

// Another program with the device open, or with a lock on it, whoever it is.
TEST_F(SerialPortsTest, AProgramThatHoldsThePortIsNamed) {
  tree.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART", pty_);
  for (bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "locked" : "open");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int fd = open(pty_.c_str(), O_RDWR | O_NOCTTY);
      if (fd < 0 || (lock && flock(fd, LOCK_EX) != 0)) _exit(2);
      [[maybe_unused]] ssize_t n = write(ready[1], "x", 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    auto ports = ListSerialPorts();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_NE(ports[0].holder.find("(pid " + std::to_string(child) + ")"), std::string::npos)
        << ports[0].holder;
  }
  EXPECT_EQ(ListSerialPorts()[0].holder, "");
}

TEST_F(SerialPortsTest, NoTreeNoPorts) {
  Settings().ports_root = tree.root() + "/nothing";
  EXPECT_TRUE(ListSerialPorts().empty());
}

}  // namespace
}  // namespace kb::platform
