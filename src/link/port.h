// The serial port to the radio's programming adaptor: port selection, open
// and close, and the 4096-byte receive ring with its operations.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/serial.h"

namespace kb {

constexpr int kRingSize = 4096;

struct ModemState {
  std::array<std::uint8_t, kRingSize> Receive_buffer{};
  std::int16_t Buf_tail = 0;  // where the next received byte goes
  std::int16_t Buf_head = 0;  // where the next byte is taken out
  std::uint64_t received = 0; // every byte received since the port opened, emptied rings or not
  int port_no = 1;            // the port chosen by Port_init
  // The device Init_modem opens: the chosen port's as the settings name it,
  // or one the command line names directly. "auto": the one USB serial port,
  // which Init_modem puts in its place.
  std::string device;
  platform::LineFormat format;
  bool is_open = false;
  bool exit_hook_added = false;
  std::string open_error;     // why the last Init_modem failed, as the message window shows it
  std::string open_line;      // the same for the command line, a line of its own
  std::string close_error;    // what went wrong as Close_modem closed the port, for the message window
  std::string close_line;     // the same for the command line; "" when nothing did
};
inline ModemState modem;

// Selects the port (its device from the settings) and the line format; 1
// when every value is accepted, else 0 and nothing changes. parity_bit 0
// none, 8 odd, 24 even; stop_bit 2 for two stop bits; data_bit 0 to 3 for 5
// to 8 data bits.
int Port_init(int port_no, int baud_rate, int parity_bit, int stop_bit, int data_bit);
// Opens modem.device and empties the ring. False when the device cannot be
// opened; modem.open_error and modem.open_line then say why.
bool Init_modem();
// Closes the port if it is open; nothing otherwise. modem.close_error and
// modem.close_line say what went wrong as it closed, if anything did.
void Close_modem();
void Modem_send(std::uint8_t ch);
std::uint8_t Modem_receive();  // 0 when the ring is empty
void Irq_isr(std::uint8_t byte);

// Ring operations.
void EmptyRing();     // both indices to 0
int WaitingBytes();   // the bytes waiting, counted right after an EmptyRing
void DropWaiting();   // throws away everything waiting

// The adaptor went away while the port was open.
bool LineGone();

// The link's clock and its waits: a wait presents the screen, then moves
// what arrives into the ring until the deadline.
std::int64_t LinkNowUs();
void WaitUntilUs(std::int64_t until_us);

// The device of a port: COM1 and COM2 as the settings name them.
std::string PortDevice(int port_no);

}  // namespace kb
