// What the user is told about a port that cannot be used, on the command
// line and in the message window, and which port "auto" finds.
#include "link/port_messages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "link/port.h"
#include "platform/options.h"
#include "support/link_fixture.h"
#include "support/port_tree.h"

namespace kb {
namespace {

using platform::OpenError;

// The fixture points ports_root at a made-up tree, so the ports that a message lists, and that
// "auto" chooses among, are the ones a test has put there and not those of the machine it runs on.
// The root is set after LinkTest::SetUp, so nothing the base does to the settings can undo it.
class PortMessagesTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    platform::Settings().ports_root = tree.root();
  }
  std::string Dev(const std::string& name) const { return tree.root() + "/dev/" + name; }

  // GoogleTest builds a new fixture for each test, so a test starts with no ports, and the tree
  // already exists when SetUp asks for its root.
  test::PortTree tree;
};

// The holder is kept apart from the reason because the two texts use different ones: the line
// prints the reason as given, the window names the holder.
OpenError InUseBy(const std::string& holder, const std::string& reason) {
  OpenError error(EBUSY, reason);
  error.holder = holder;
  return error;
}

TEST_F(PortMessagesTest, EachRefusalWithWhatToDo) {
  // These two ports are here for the ENOENT case, which lists what could be used instead. The
  // refused /dev/ttyUSB0 is not in the tree: the message is built from the error handed over.
  tree.BuiltInPort("ttyS0");
  tree.UsbPort("ttyUSB1", "cp210x", "10c4:ea60", "CP2102 USB to UART Bridge Controller");
  struct Case {
    const char* name;
    OpenError error;
    std::string line, window;
  };
  const std::string dev = "/dev/ttyUSB0";
  // The group in the first case is what brings the advice; without it, and without root_only, the
  // system's own words pass through unchanged. For ENOENT the line keeps the reason and gives full
  // paths that can be copied, while the window says "not found" and uses bare names to save room.
  for (const Case& c : std::vector<Case>{
           {"no permission, a group may", OpenError(EACCES, "Permission denied", "dialout"),
            dev + ": permission denied; add your user to the dialout group (sudo usermod -aG "
                  "dialout $USER) and log in again",
            " /dev/ttyUSB0: permission denied; join the dialout group "},
           {"no permission, no group may", OpenError(EACCES, "Permission denied"),
            dev + ": Permission denied", " /dev/ttyUSB0: Permission denied "},
           {"another program has it", OpenError(EBUSY, "in use by another program"),
            dev + ": in use by another program", " /dev/ttyUSB0: in use by another program "},
           {"missing", OpenError(ENOENT, "No such file or directory"),
            dev + ": No such file or directory; serial ports here: " + Dev("ttyS0") + ", " +
                Dev("ttyUSB1"),
            " /dev/ttyUSB0: not found; serial ports: ttyS0, ttyUSB1 "},
           {"not a serial device", OpenError("not a serial device"),
            dev + ": not a serial device", " /dev/ttyUSB0: not a serial device "},
           {"a console", OpenError("a console, not a serial port"),
            dev + ": a console, not a serial port", " /dev/ttyUSB0: a console, not a serial port "},
           {"a terminal program has it", InUseBy("minicom (pid 42)", "in use by another program (minicom, pid 42)"),
            dev + ": in use by another program (minicom, pid 42)",
            " /dev/ttyUSB0: in use by minicom (pid 42) "},
       }) {
    SCOPED_TRACE(c.name);
    PortMessage m = OpenFailureMessage(dev, c.error);
    EXPECT_EQ(m.line, c.line);
    EXPECT_EQ(m.window, c.window);
  }
  PortMessage gone = DisconnectedMessage(dev);
  EXPECT_EQ(gone.line, dev + ": the adaptor was disconnected");
  EXPECT_EQ(gone.window, " /dev/ttyUSB0: the adaptor was disconnected ");
}

// A port only root may open: given to the dialout group by the package's
// udev rule where it covers the adaptor, else by hand; a group without
// write permission needs a chmod too.
TEST_F(PortMessagesTest, APortOfRootsAloneSaysHowToGiveItToTheDialoutGroup) {
  tree.BuiltInPort("ttyS0");
  tree.UsbPort("ttyUSB0", "ch341", "1a86:7523", "USB Serial");
  tree.UsbPort("ttyACM0", "cdc_acm", "2341:0043", "Arduino Uno");
  // The advice depends on the account that runs the test: a member of dialout is not told to join
  // it. The expected text asks the same question, so the test holds for both kinds of account.
  const std::string join = platform::InGroup("dialout")
                               ? ""
                               : ", then add your user to it (sudo usermod -aG dialout $USER) and log in again";
  struct Case {
    std::string name;
    mode_t mode;
    std::string what;
  };
  // The mode decides on the chmod: 0660 already lets the group read and write, so a chgrp is
  // enough, while 0600 would still shut the new group out. The udev rule is offered for 1a86:7523
  // but not for 2341:0043 or the built-in port.
  for (const Case& c : std::vector<Case>{
           {"ttyS0", 0600, "sudo chgrp dialout " + Dev("ttyS0") + "; sudo chmod g+rw " + Dev("ttyS0")},
           {"ttyUSB0", 0660, "the package's udev rule (or sudo chgrp dialout " + Dev("ttyUSB0") + ")"},
           {"ttyUSB0", 0600, "the package's udev rule (or sudo chgrp dialout " + Dev("ttyUSB0") +
                                 "; sudo chmod g+rw " + Dev("ttyUSB0") + ")"},
           {"ttyACM0", 0660, "sudo chgrp dialout " + Dev("ttyACM0")},
       }) {
    // The mode is printed in decimal here: 0600 shows as 384 and 0660 as 432.
    SCOPED_TRACE(c.name + " " + std::to_string(c.mode));
    // The error carries no mode, and the two ttyUSB0 cases differ in nothing else, so the message
    // has to read it from the file itself. Without this chmod the expected texts would not apply.
    ASSERT_EQ(chmod(Dev(c.name).c_str(), c.mode), 0);
    OpenError refused(EACCES, "Permission denied");
    refused.root_only = true;
    PortMessage m = OpenFailureMessage(Dev(c.name), refused);
    EXPECT_EQ(m.line, Dev(c.name) + ": permission denied; the port belongs to root: " + c.what +
                          " gives it to the dialout group" + join);
    const std::string window_end = ": permission denied; the port belongs to root ";
    // The start depends on where the tree lies, so just the end is compared. It takes 46 of the 58
    // characters and leaves 12 for the shortened device.
    EXPECT_EQ(m.window.substr(m.window.size() - window_end.size()), window_end);
    EXPECT_EQ(m.window.size(), 58u);  // the tree's long path, shortened from the left
  }
}

// The same advice is wanted without an attempt to open the port. One facts object is changed step
// by step, so each check builds on the fields set before it.
TEST_F(PortMessagesTest, PermissionAndDaemonsFromTheDevicesFacts) {
  platform::DeviceFacts facts;
  facts.path = "/dev/ttyUSB0";
  facts.may_open = true;
  // An empty line means that there is nothing to complain about.
  EXPECT_EQ(PermissionMessage(facts).line, "");
  facts.may_open = false;
  facts.group_that_may_open = "dialout";
  EXPECT_EQ(PermissionMessage(facts).line,
            "/dev/ttyUSB0: permission denied; add your user to the dialout group (sudo usermod -aG "
            "dialout $USER) and log in again");
  facts.group_that_may_open = "";
  facts.root_only = true;
  facts.mode = 0660;
  facts.usb_id = "0403:6001";
  const std::string join = platform::InGroup("dialout")
                               ? ""
                               : ", then add your user to it (sudo usermod -aG dialout $USER) and log in again";
  EXPECT_EQ(PermissionMessage(facts).line,
            "/dev/ttyUSB0: permission denied; the port belongs to root: the package's udev rule (or "
            "sudo chgrp dialout /dev/ttyUSB0) gives it to the dialout group" + join);
  // In full this would be 59 characters, one too many, so the path gives way to "..." and its last
  // 8 characters, which makes exactly 58.
  EXPECT_EQ(PermissionMessage(facts).window, " .../ttyUSB0: permission denied; the port belongs to root ");
  facts.root_only = false;  // another user's
  // With no group to join and a port that is not root's alone there is no advice to give, so the
  // line ends after the refusal.
  EXPECT_EQ(PermissionMessage(facts).line, "/dev/ttyUSB0: permission denied");

  EXPECT_EQ(DaemonAdvice({"ModemManager", 812}),
            "ModemManager (pid 812) probes new serial ports and may take the adaptor or send it "
            "bytes: the package's udev rule tells it to leave USB adaptors alone; or stop it (sudo "
            "systemctl stop ModemManager)");
  EXPECT_EQ(DaemonAdvice({"brltty", 640}),
            "brltty (pid 640) claims USB serial adaptors that it mistakes for braille displays "
            "(CH340, CP210x): unless a braille display is in use, remove it (sudo apt remove brltty)");
  // The vendor number 0403 is enough without a product number; an empty id, as for a port that is
  // not USB, is not covered.
  for (auto [usb_id, covered] : {std::pair("0403:6001", true), std::pair("067b:2303", true),
                                 std::pair("1a86:7523", true), std::pair("10c4:ea60", true),
                                 std::pair("2341:0043", false), std::pair("", false),
                                 std::pair("0403", true)}) {
    EXPECT_EQ(UdevRuleCovers(usb_id), covered) << usb_id;
  }
}

TEST_F(PortMessagesTest, TheWindowsTextFitsItsFrame) {
  for (int i = 0; i < 9; ++i) tree.UsbPort("ttyUSB" + std::to_string(i), "ftdi_sio", "0403:6001", "FT232R");
  const std::string by_id = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  PortMessage denied = OpenFailureMessage(by_id, OpenError(EACCES, "Permission denied", "dialout"));
  // The refusal and its advice take 44 characters and stay whole. The device gets the other 14: a
  // space, "..." and the last 10 characters of its name.
  EXPECT_EQ(denied.window, " ...if00-port0: permission denied; join the dialout group ");
  EXPECT_EQ(denied.window.size(), 58u);
  // The ports that do not fit are left out.
  PortMessage missing = OpenFailureMessage("/dev/ttyS9", OpenError(ENOENT, "No such file or directory"));
  // With one name the text has 51 characters; a second, with its comma and space, would make 60.
  EXPECT_EQ(missing.window, " /dev/ttyS9: not found; serial ports: ttyUSB0, ... ");
  EXPECT_LE(missing.window.size(), 58u);
  PortMessage several;
  EXPECT_FALSE(AutoDevice(several));
  // Three names and the dots come to exactly 58 characters, so a fourth name cannot be added.
  EXPECT_EQ(several.window, " auto: 9 USB serial ports: ttyUSB0, ttyUSB1, ttyUSB2, ... ");
}

TEST_F(PortMessagesTest, AutoTakesTheOneUsbPortThereIs) {
  PortMessage why;
  EXPECT_FALSE(AutoDevice(why));
  EXPECT_EQ(why.line, "auto: no USB serial port found; no serial ports found");
  EXPECT_EQ(why.window, " auto: no USB serial port; no serial ports found ");
  tree.BuiltInPort("ttyS0");
  // A built-in port is not taken even when it is the sole port; it is merely listed for the user
  // to name.
  EXPECT_FALSE(AutoDevice(why));
  EXPECT_EQ(why.line, "auto: no USB serial port found; serial ports here: " + Dev("ttyS0"));
  EXPECT_EQ(why.window, " auto: no USB serial port; serial ports: ttyS0 ");
  tree.UsbPort("ttyACM0", "cdc_acm", "2341:0043", "Arduino Uno");
  // The built-in port beside it does not make the choice ambiguous, since USB ports alone are
  // counted.
  EXPECT_EQ(AutoDevice(why), Dev("ttyACM0"));
  tree.UsbPort("ttyUSB0", "ftdi_sio", "0403:6001", "FT232R USB UART");
  EXPECT_FALSE(AutoDevice(why));
  EXPECT_EQ(why.line, "auto: 2 USB serial ports, name one: " + Dev("ttyACM0") + ", " + Dev("ttyUSB0"));
  EXPECT_EQ(why.window, " auto: 2 USB serial ports: ttyACM0, ttyUSB0 ");
}

// The editor's transfers with COM1 set to auto: the port found is opened,
// and a search that finds none or several is the message window's.
TEST_F(PortMessagesTest, ComOneAutoOpensThePortFoundWhenTheTransferStarts) {
  platform::Settings().com1 = "auto";
  Port_init(1, 9600, 0, 0, 3);
  EXPECT_FALSE(Init_modem());
  EXPECT_EQ(modem.open_error, " auto: no USB serial port; no serial ports found ");
  // The search fails before the line is touched, so no open is attempted.
  EXPECT_EQ(line->opens, 0);
  // The adaptor appears after the first refusal, and the next try has to search again instead of
  // repeating the old result.
  tree.UsbPort("ttyUSB3", "ftdi_sio", "0403:6001", "FT232R USB UART");
  Port_init(1, 9600, 0, 0, 3);
  ASSERT_TRUE(Init_modem());
  EXPECT_EQ(line->path, Dev("ttyUSB3"));
  EXPECT_EQ(modem.device, Dev("ttyUSB3"));
  Close_modem();
}

}  // namespace
}  // namespace kb
