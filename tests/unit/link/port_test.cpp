/*
 * Checks the serial port layer from its setting codes to its receive ring. Port_init checks the
 * codes and stores the port number and line format in the global modem; Init_modem then opens the
 * device that the settings name for that port, so Port_init has to come first. Received bytes
 * enter the ring through Irq_isr and leave through Modem_receive, with Buf_head and Buf_tail as
 * the two ends. Because modem is shared, the Ring tests reset it themselves, while the PortTest
 * cases run on the link fixture's simulated line.
 */
#include <gtest/gtest.h>

#include "link/port.h"
#include "support/link_fixture.h"
#include "platform/platform.h"

namespace kb {
namespace {

using test::LinkTest;

TEST(PortInit, AcceptsExactlyTheListedValues) {
  struct Case {
    int port, baud, parity, stop, data;
    int result;
  };
  for (auto c : std::vector<Case>{
           {1, 9600, 0, 0, 3, 1}, {2, 1200, 8, 2, 0, 1}, {3, 2400, 24, 1, 1, 1},
           {4, 4800, 0, 7, 2, 1},  // any stop value but 2 means one stop bit
           {0, 9600, 0, 0, 3, 0}, {5, 9600, 0, 0, 3, 0}, {1, 19200, 0, 0, 3, 0},
           {1, 300, 0, 0, 3, 0},  {1, 9600, 1, 0, 3, 0}, {1, 9600, 16, 0, 3, 0},
           {1, 9600, 0, 0, 4, 0}, {1, 9600, 0, 0, -1, 0},
       }) {
    modem = ModemState{};
    // The refused cases ask for port 0, 1 or 5, so a 2 that is still there afterwards shows that
    // the call stored no port number before it refused.
    modem.port_no = 2;
    EXPECT_EQ(Port_init(c.port, c.baud, c.parity, c.stop, c.data), c.result)
        << c.port << " " << c.baud << " " << c.parity << " " << c.stop << " " << c.data;
    if (c.result == 0) {
      EXPECT_EQ(modem.port_no, 2) << "a refused call changes nothing";
    }
  }
}

TEST(PortInit, LineFormatFromTheCodes) {
  // Parity code 24 means even and 8 means odd, and data code 1 means 6 bits and 3 means 8.
  ASSERT_EQ(Port_init(2, 1200, 24, 2, 1), 1);
  EXPECT_EQ(modem.port_no, 2);
  EXPECT_EQ(modem.format.baud, 1200);
  EXPECT_EQ(modem.format.parity, 'E');
  EXPECT_EQ(modem.format.stop_bits, 2);
  EXPECT_EQ(modem.format.data_bits, 6);
  ASSERT_EQ(Port_init(1, 9600, 8, 0, 3), 1);
  EXPECT_EQ(modem.format.parity, 'O');
  EXPECT_EQ(modem.format.stop_bits, 1);
  EXPECT_EQ(modem.format.data_bits, 8);
  EXPECT_EQ(platform::CharTimeUs(modem.format), 1146);  // 11 bits at 9600 baud
  ASSERT_EQ(Port_init(1, 9600, 0, 0, 3), 1);
  // Without parity a character has 10 bits, 1041.67 us at 9600 baud; a result cut down to 1041
  // would be shorter than the character really takes.
  EXPECT_EQ(platform::CharTimeUs(modem.format), 1042);
}

class PortTest : public LinkTest {};

TEST_F(PortTest, OpensTheDeviceOfEachPort) {
  platform::Settings().com1 = "/dev/ttyUSB0";
  platform::Settings().com2 = "/dev/ttyUSB1";
  for (auto [port, device] : {std::pair{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}}) {
    Port_init(port, 9600, 0, 0, 3);
    ASSERT_TRUE(Init_modem());
    EXPECT_EQ(line->path, device);
    EXPECT_TRUE(line->is_open);
    EXPECT_EQ(line->format.baud, 9600);
    EXPECT_EQ(line->format.data_bits, 8);
    EXPECT_EQ(line->format.parity, 'N');
    EXPECT_EQ(line->format.stop_bits, 1);
    Close_modem();
    EXPECT_FALSE(line->is_open);
  }
}

TEST_F(PortTest, OpeningSettlesAndDropsWhatCameBefore) {
  auto& radio = Connect();
  radio.line.push_back({0, 0x41});          // waiting in the device
  radio.line.push_back({150000, 0x42});     // arriving while the adaptor settles
  radio.line.push_back({250000, 0x43});     // after the port is open
  Port_init(1, 9600, 0, 0, 3);
  std::int64_t start = LinkNowUs();
  ASSERT_TRUE(Init_modem());
  // Opening waits 200 ms and then empties what has come in, so the bytes at 0 and 150 ms are lost
  // on purpose and the one at 250 ms is the first to count.
  EXPECT_EQ(LinkNowUs() - start, 200000);
  EXPECT_EQ(WaitingBytes(), 0);
  EXPECT_EQ(modem.Buf_head, 0);
  EXPECT_EQ(modem.Buf_tail, 0);
  WaitUntilUs(300000);
  ASSERT_EQ(WaitingBytes(), 1);
  EXPECT_EQ(Modem_receive(), 0x43);
}

TEST_F(PortTest, CloseIsIdempotentAndRunsOnEveryWayOut) {
  Port_init(1, 9600, 0, 0, 3);
  ASSERT_TRUE(Init_modem());
  // The exit hooks close the port without a call to Close_modem by the test; the two calls after
  // them must then find nothing left to do.
  platform::RunExitHooks();
  EXPECT_FALSE(line->is_open);
  EXPECT_FALSE(modem.is_open);
  Close_modem();
  Close_modem();
  EXPECT_FALSE(line->is_open);
  EXPECT_EQ(line->opens, 1);
}

TEST_F(PortTest, AFailedOpenNamesTheDeviceAndTheReason) {
  line->open_error = "Permission denied";
  platform::Settings().com2 = "/dev/ttyUSB0";
  Port_init(2, 9600, 0, 0, 3);
  EXPECT_FALSE(Init_modem());
  EXPECT_FALSE(modem.is_open);
  EXPECT_EQ(modem.open_error, " /dev/ttyUSB0: Permission denied ");
  // A name from the command line shows its control characters spelled out.
  platform::Settings().com2 = "/dev/\x1b[2J";
  // Port_init is not repeated: the device name is read from the settings at the time of opening.
  // The name holds the terminal's clear-screen sequence, which cannot act once its escape
  // character is spelled out.
  EXPECT_FALSE(Init_modem());
  EXPECT_EQ(modem.open_error, " /dev/\\x1b[2J: Permission denied ");
}

TEST_F(PortTest, APathThatIsNoSerialDeviceSaysSoInWords) {
  platform::InstallSerial(platform::MakeDeviceSerial());
  // /dev/zero can be opened and read without any error, so a successful open alone does not prove
  // that the path is a serial port.
  platform::Settings().com1 = "/dev/zero";
  Port_init(1, 9600, 0, 0, 3);
  EXPECT_FALSE(Init_modem());
  EXPECT_FALSE(modem.is_open);
  EXPECT_EQ(modem.open_error, " /dev/zero: not a serial device ");
}

TEST_F(PortTest, ALongDeviceNameIsShortenedFromTheLeft) {
  line->open_error = "No such file or directory";
  platform::Settings().com1 = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  Port_init(1, 9600, 0, 0, 3);
  EXPECT_FALSE(Init_modem());
  EXPECT_EQ(modem.open_error.size(), 58u);  // what the message window holds
  EXPECT_EQ(modem.open_error.substr(0, 4), " ...");
  // The reason, with its colon and spaces, is 28 characters long and is kept whole. That leaves 30
  // for a space, "..." and the last 26 characters of the name.
  EXPECT_EQ(modem.open_error.substr(modem.open_error.size() - 28), ": No such file or directory ");
}

TEST(Ring, EmptyRingGivesZeroAndKeepsItsIndices) {
  modem = ModemState{};
  modem.Buf_head = modem.Buf_tail = 17;
  // An empty ring returns the same 0 as a received zero byte, so a caller has to ask WaitingBytes
  // to tell them apart.
  EXPECT_EQ(Modem_receive(), 0);
  EXPECT_EQ(modem.Buf_head, 17);
  EXPECT_EQ(modem.Buf_tail, 17);
}

TEST(Ring, AZeroByteIsAByteLikeAnyOther) {
  modem = ModemState{};
  Irq_isr(0x00);
  Irq_isr(0x11);
  EXPECT_EQ(WaitingBytes(), 2);
  EXPECT_EQ(Modem_receive(), 0x00);
  EXPECT_EQ(WaitingBytes(), 1);
  EXPECT_EQ(Modem_receive(), 0x11);
  EXPECT_EQ(WaitingBytes(), 0);
}

TEST(Ring, IndicesWrapAt4096AndDropAndEmptyWork) {
  modem = ModemState{};
  // Both indices start at 4095: AAh goes into the last place and the tail wraps to 0, then BBh
  // goes into place 0 and the tail moves to 1.
  modem.Buf_head = modem.Buf_tail = kRingSize - 1;
  Irq_isr(0xAA);
  Irq_isr(0xBB);
  EXPECT_EQ(modem.Buf_tail, 1);
  EXPECT_EQ(Modem_receive(), 0xAA);
  EXPECT_EQ(modem.Buf_head, 0);
  EXPECT_EQ(Modem_receive(), 0xBB);
  Irq_isr(1);
  Irq_isr(2);
  DropWaiting();
  EXPECT_EQ(modem.Buf_head, modem.Buf_tail);
  EXPECT_EQ(Modem_receive(), 0);
  Irq_isr(3);
  EmptyRing();
  EXPECT_EQ(modem.Buf_head, 0);
  EXPECT_EQ(modem.Buf_tail, 0);
}

}  // namespace
}  // namespace kb
