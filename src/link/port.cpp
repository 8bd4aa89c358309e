/*
 * Holds the one serial port in the shared modem state and carries its bytes through a ring.
 * Port_init only records the device and line format; Init_modem then opens that device and hands
 * Irq_isr to the serial layer to receive the bytes. Irq_isr writes at Buf_tail and Modem_receive
 * takes out at Buf_head, so EmptyRing and DropWaiting work on the indices alone.
 */
#include "link/port.h"

#include <initializer_list>
#include <string>

#include "link/port_messages.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace kb {
namespace {

constexpr std::int64_t kSettleUs = 200000;

bool Accepted(int value, std::initializer_list<int> allowed) {
  for (int a : allowed) {
    if (value == a) return true;
  }
  return false;
}

// Returns false so that Init_modem can record both texts and fail in one statement.
bool Refused(const PortMessage& why) {
  modem.open_error = why.window;
  modem.open_line = why.line;
  return false;
}

std::int16_t Next(std::int16_t index) { return static_cast<std::int16_t>((index + 1) % kRingSize); }

}  // namespace

int Port_init(int port_no, int baud_rate, int parity_bit, int stop_bit, int data_bit) {
  if (!Accepted(port_no, {1, 2, 3, 4}) || !Accepted(baud_rate, {1200, 2400, 4800, 9600}) ||
      !Accepted(parity_bit, {0, 8, 24}) || !Accepted(data_bit, {0, 1, 2, 3})) {
    return 0;
  }
  modem.port_no = port_no;
  modem.device = PortDevice(port_no);
  modem.format.baud = baud_rate;
  modem.format.data_bits = 5 + data_bit;
  modem.format.parity = parity_bit == 0 ? 'N' : parity_bit == 8 ? 'O' : 'E';
  // stop_bit is not among the values checked above: 2 gives two stop bits, anything else one.
  modem.format.stop_bits = stop_bit == 2 ? 2 : 1;
  return 1;
}

bool Init_modem() {
  Close_modem();
  std::string device = modem.device;
  if (device == kAutoDevice) {
    PortMessage why;
    auto found = AutoDevice(why);
    if (!found) return Refused(why);
    // The name found replaces "auto", so later messages name the real port.
    device = modem.device = *found;
  }
  platform::OpenError error = platform::Serial().open(device, modem.format, Irq_isr);
  if (error.failed()) return Refused(OpenFailureMessage(device, error));
  modem.is_open = true;
  modem.received = 0;
  if (!modem.exit_hook_added) {
    platform::AddExitHook(Close_modem);
    modem.exit_hook_added = true;
  }
  // Let the adaptor settle, then throw away whatever came meanwhile.
  WaitUntilUs(LinkNowUs() + kSettleUs);
  platform::Serial().discard_input();
  // The wait may already have moved bytes into the ring, which discard_input does not reach. Their
  // count stays in modem.received.
  EmptyRing();
  return true;
}

void Close_modem() {
  if (!modem.is_open) return;
  platform::Serial().close();
  modem.is_open = false;
  // Starts empty, so a close without a failure also clears the texts of an earlier one.
  PortMessage why;
  if (std::string failure = platform::Serial().close_failure(); !failure.empty())
    why = CloseFailureMessage(modem.device, failure);
  modem.close_error = why.window;
  modem.close_line = why.line;
}

void Modem_send(std::uint8_t ch) { platform::Serial().send(ch); }

std::uint8_t Modem_receive() {
  // Equal indices mean empty. A received 0 byte gives the same result, so only WaitingBytes tells
  // the two apart.
  if (modem.Buf_head == modem.Buf_tail) return 0;
  std::uint8_t ch = modem.Receive_buffer[static_cast<std::size_t>(modem.Buf_head)];
  modem.Buf_head = Next(modem.Buf_head);
  return ch;
}

void Irq_isr(std::uint8_t byte) {
  ++modem.received;
  modem.Receive_buffer[static_cast<std::size_t>(modem.Buf_tail)] = byte;
  modem.Buf_tail = Next(modem.Buf_tail);
}

void EmptyRing() { modem.Buf_head = modem.Buf_tail = 0; }

// A plain difference, right only while the tail has not wrapped: head 4090 and tail 2 give -4088,
// not 8.
int WaitingBytes() { return modem.Buf_tail - modem.Buf_head; }

void DropWaiting() { modem.Buf_head = modem.Buf_tail; }

bool LineGone() { return modem.is_open && platform::Serial().disconnected(); }

std::int64_t LinkNowUs() { return platform::Serial().now_us(); }

void WaitUntilUs(std::int64_t until_us) {
  platform::Present();
  platform::Serial().wait(until_us, false);
}

std::string PortDevice(int port_no) {
  switch (port_no) {
    case 1: return platform::Settings().com1;
    case 2: return platform::Settings().com2;
    default: return "/dev/ttyS" + std::to_string(port_no - 1);
  }
}

}  // namespace kb
