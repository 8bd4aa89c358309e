// The bench check's steps against the in-process radio: where each kind of
// bench fault stops it, and what the steps say.
#include "cli/bench_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/options.h"
#include "support/link_fixture.h"
#include "support/port_tree.h"

namespace kb::cli {
namespace {

using sim::RadioFaults;
using sim::RadioSetup;

class BenchCheckTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    // The port's node is a pseudo-terminal, a character device as a real
    // port's is; the bytes go to the in-process radio.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    node = ptsname(master_);
    ports.UsbPort("ttyUSB7", "ftdi_sio", "0403:6001", "FT232R USB UART", node,
                  "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "pci-0000:00:14.0-usb-0:2:1.0-port0");
    platform::Settings().ports_root = ports.root();
    device = ports.root() + "/dev/ttyUSB7";
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    LinkTest::TearDown();
  }
  BenchCheck Check(const RadioFaults& faults, bool connected = true) {
    RadioSetup setup;
    setup.wire_timing = true;
    setup.faults = faults;
    if (connected) Connect(setup);
    return CheckBench(device);
  }
  static std::vector<std::string> Names(const BenchCheck& check) {
    std::vector<std::string> names;
    for (const auto& step : check.steps) names.push_back((step.passed ? "+" : "-") + step.name);
    return names;
  }

  test::PortTree ports;
  std::string node;    // the pseudo-terminal the port's node names
  std::string device;  // the port's node

 private:
  int master_ = -1;
};

TEST_F(BenchCheckTest, ACleanBenchPassesEveryStep) {
  RadioSetup setup;
  setup.wire_timing = true;
  auto& memory = Connect(setup).memory;
  memory[0] = 0x10;  // a VHF set, serial number 123456
  memory[1] = 0x12;
  memory[2] = 0x34;
  memory[3] = 0x56;
  BenchCheck check = CheckBench(device);
  EXPECT_TRUE(check.clean());
  EXPECT_EQ(Names(check), (std::vector<std::string>{"+device", "+access", "+open", "+echo", "+radio",
                                                    "+first block", "+line"}));
  const std::string root = ports.root();
  EXPECT_EQ(check.steps[0].text, "a serial port: " + node + ", ftdi_sio, USB 0403:6001 \"FT232R USB UART\", " + root +
                                     "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0, " +
                                     root + "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0");
  EXPECT_EQ(check.steps[5].text, "KB300V (VHF), serial number 123456");
  EXPECT_EQ(check.steps[6].text.rfind("clean, 200 exchanges, round trip ", 0), 0u) << check.steps[6].text;
  // What a script reads of it.
  EXPECT_EQ(check.device, device);
  EXPECT_EQ(check.by_path, root + "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0");
  EXPECT_EQ(check.model, 0x10);
  EXPECT_EQ(check.serial, "123456");
  ASSERT_TRUE(check.quality);
  EXPECT_EQ(check.quality->exchanges, 200);
  EXPECT_EQ(check.quality->failed(), 0);
  EXPECT_GT(check.quality->median_us, 0);
  EXPECT_EQ(line->radio.writes, 0);
  EXPECT_FALSE(line->is_open);
}

TEST_F(BenchCheckTest, TheFirstFailedStepEndsTheCheck) {
  RadioFaults off;
  off.answer_limit = 0;  // the adaptor echoes, the radio is off
  RadioFaults wrong_echo;
  wrong_echo.wrong_echo = true;
  RadioFaults stops;
  stops.answer_limit = 40;  // the first block is read, then the radio falls silent
  RadioFaults noisy;
  noisy.noise = 0.02;
  struct Case {
    const char* name;
    RadioFaults faults;
    bool connected;
    std::string last;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {"nothing on the cable", {}, false, "-echo", "nothing echoes on " + device +
                ": this is not the programming cable's port, or the adaptor is not working"},
           {"a damaged echo", wrong_echo, true, "-echo",
            "the echo differs from what was sent: the line is damaged or not at 9600 baud"},
           {"the radio off", off, true, "-radio", "the cable answers but the radio does not: "
                "switch the radio on and push the plug fully into its jack"},
           {"stops answering", stops, true, "-line", "exchanges failed"},
           {"noise", noisy, true, "-line", "exchanges failed"},
       }) {
    SCOPED_TRACE(c.name);
    BenchCheck check = Check(c.faults, c.connected);
    EXPECT_FALSE(check.clean());
    ASSERT_FALSE(check.steps.empty());
    EXPECT_EQ(Names(check).back(), c.last);
    EXPECT_NE(check.steps.back().text.find(c.text), std::string::npos) << check.steps.back().text;
    EXPECT_FALSE(line->is_open);
  }
}

TEST_F(BenchCheckTest, ADeviceThatIsNoPortOrIsTakenStopsBeforeTheOpen) {
  Connect();
  const std::string file = ports.File("dev/notes.txt", "text");
  const std::string dir = ports.root() + "/dev";
  // Another live program's lock file: this test's parent process.
  char pid[16];
  std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getppid()));
  ports.File("run/lock/LCK.." + node.substr(node.rfind('/') + 1), pid);
  struct Case {
    std::string path;
    std::vector<std::string> steps;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {ports.root() + "/dev/ttyUSB9", {"-device"}, "No such file or directory; serial ports here: "},
           {file, {"-device"}, "a regular file, not a serial port: name the cable's port (kb300prog ports lists them)"},
           {dir, {"-device"}, "a directory, not a serial port: name the cable's port"},
           {device, {"+device", "-access"}, "in use by "},
       }) {
    SCOPED_TRACE(c.path);
    BenchCheck check = CheckBench(c.path);
    EXPECT_EQ(Names(check), c.steps);
    EXPECT_EQ(check.steps.back().text.rfind(c.text, 0), 0u) << check.steps.back().text;
    EXPECT_EQ(line->opens, 0);
  }
}

TEST_F(BenchCheckTest, ItsLinesComeBackFromAChildsPipe) {
  BenchCheck check;
  check.port = "/dev/ttyUSB7";
  check.steps = {{"device", true, "a serial port, ftdi_sio"}, {"echo", false, "nothing echoes on /dev/tty\nUSB7"}};
  check.device = "/dev/ttyUSB7";
  check.by_path = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";
  check.model = 0x20;
  check.serial = "000123";
  check.quality = LineQuality{200, 3, 1, 2, 21000, 22500, 40000, true};
  BenchCheck back;
  back.port = check.port;
  std::string lines = BenchCheckLines(check);
  std::size_t from = 0;
  for (std::size_t end; (end = lines.find('\n', from)) != std::string::npos; from = end + 1)
    EXPECT_TRUE(TakeBenchCheckLine(std::string_view(lines).substr(from, end - from), back));
  ASSERT_EQ(back.steps.size(), 2u);
  EXPECT_EQ(back.steps[1].text, "nothing echoes on /dev/tty\\nUSB7");
  EXPECT_FALSE(back.steps[1].passed);
  EXPECT_EQ(back.device, check.device);
  EXPECT_EQ(back.by_path, check.by_path);
  EXPECT_EQ(back.model, check.model);
  EXPECT_EQ(back.serial, check.serial);
  ASSERT_TRUE(back.quality);
  EXPECT_EQ(back.quality->exchanges, 200);
  EXPECT_EQ(back.quality->missing, 3);
  EXPECT_EQ(back.quality->short_answers, 1);
  EXPECT_EQ(back.quality->differing, 2);
  EXPECT_EQ(back.quality->fastest_us, 21000);
  EXPECT_EQ(back.quality->median_us, 22500);
  EXPECT_EQ(back.quality->slowest_us, 40000);
  EXPECT_TRUE(back.quality->cut_short);
  EXPECT_FALSE(TakeBenchCheckLine("X nonsense", back));
  EXPECT_FALSE(TakeBenchCheckLine("I nonsense\tx", back));
  EXPECT_FALSE(TakeBenchCheckLine("I quality\t1 2", back));
}

}  // namespace
}  // namespace kb::cli
