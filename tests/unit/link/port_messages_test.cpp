// What the user is told about a port that cannot be used, on the command
// line and in the message window, and which port "auto" finds.
#include "link/port_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "link/port.h"
#include "platform/options.h"
#include "support/link_fixture.h"
#include "support/port_tree.h"

namespace kb {
namespace {

using platform::OpenError;

class PortMessagesTest : public test::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    platform::Settings().ports_root = tree.root();
  }
  std::string Dev(const std::string& name) const { return tree.root() + "/dev/" + name; }

  test::PortTree tree;
};

TEST_F(PortMessagesTest, EachRefusalWithWhatToDo) {
  tree.BuiltInPort("ttyS0");
  tree.UsbPort("ttyUSB1", "cp210x", "10c4:ea60", "CP2102 USB to UART Bridge Controller");
  struct Case {
    const char* name;
    OpenError error;
    std::string line, window;
  };
  const std::string dev = "/dev/ttyUSB0";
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

TEST_F(PortMessagesTest, TheWindowsTextFitsItsFrame) {
  for (int i = 0; i < 9; ++i) tree.UsbPort("ttyUSB" + std::to_string(i), "ftdi_sio", "0403:6001", "FT232R");
  const std::string by_id = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  PortMessage denied = OpenFailureMessage(by_id, OpenError(EACCES, "Permission denied", "dialout"));
  EXPECT_EQ(denied.window, " ...if00-port0: permission denied; join the dialout group ");
  EXPECT_EQ(denied.window.size(), 58u);
  // The ports that do not fit are left out.
  PortMessage missing = OpenFailureMessage("/dev/ttyS9", OpenError(ENOENT, "No such file or directory"));
  EXPECT_EQ(missing.window, " /dev/ttyS9: not found; serial ports: ttyUSB0, ... ");
  EXPECT_LE(missing.window.size(), 58u);
  PortMessage several;
  EXPECT_FALSE(AutoDevice(several));
  EXPECT_EQ(several.window, " auto: 9 USB serial ports: ttyUSB0, ttyUSB1, ttyUSB2, ... ");
}

TEST_F(PortMessagesTest, AutoTakesTheOneUsbPortThereIs) {
  PortMessage why;
  EXPECT_FALSE(AutoDevice(why));
  EXPECT_EQ(why.line, "auto: no USB serial port found; no serial ports found");
  EXPECT_EQ(why.window, " auto: no USB serial port; no serial ports found ");
  tree.BuiltInPort("ttyS0");
  EXPECT_FALSE(AutoDevice(why));
  EXPECT_EQ(why.line, "auto: no USB serial port found; serial ports here: " + Dev("ttyS0"));
  EXPECT_EQ(why.window, " auto: no USB serial port; serial ports: ttyS0 ");
  tree.UsbPort("ttyACM0", "cdc_acm", "2341:0043", "Arduino Uno");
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
  EXPECT_EQ(line->opens, 0);
  tree.UsbPort("ttyUSB3", "ftdi_sio", "0403:6001", "FT232R USB UART");
  Port_init(1, 9600, 0, 0, 3);
  ASSERT_TRUE(Init_modem());
  EXPECT_EQ(line->path, Dev("ttyUSB3"));
  EXPECT_EQ(modem.device, Dev("ttyUSB3"));
  Close_modem();
}

}  // namespace
}  // namespace kb
