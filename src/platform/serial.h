// The serial line to the radio's programming adaptor.
//
// Received bytes reach the program only inside wait(): the line hands each
// one to the receive handler given to open(), the way the UART's interrupt
// fed the receive ring. One thread; nothing runs behind the program's back.
// Time on the line is kept in microseconds, so that the link can schedule
// its steps against absolute deadlines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace kb::platform {

struct LineFormat {
  int baud = 9600;
  int data_bits = 8;   // 5 to 8
  char parity = 'N';   // 'N' none, 'O' odd, 'E' even
  int stop_bits = 1;   // 1 or 2
};

// One character on the line (start bit, data bits, parity, stop bits), in
// microseconds, rounded up.
std::int64_t CharTimeUs(const LineFormat& format);

using ReceiveHandler = void (*)(std::uint8_t byte);

// Why a device could not be opened; no reason when it is open.
struct OpenError {
  OpenError() = default;
  // A refusal of the program's own, with no system error behind it.
  OpenError(std::string why) : reason(std::move(why)) {}
  OpenError(int err, std::string why, std::string device_group = {})
      : code(err), reason(std::move(why)), group(std::move(device_group)) {}
  bool failed() const { return !reason.empty(); }

  int code = 0;        // the system's error number: EACCES, ENOENT, EBUSY (another program has it), ...
  std::string reason;  // the system's text, or the program's own words
  std::string group;   // after EACCES: the group whose members may read and write the device
  bool root_only = false;  // after EACCES: a device root owns and no other group may open
  std::string holder;      // after EBUSY: the program in the way, "minicom (pid 4242)", where known
};

// Whether an open device hands on what it receives at once.
enum class LowLatency {
  kNoMode,  // the device has no low-latency mode: a pseudo-terminal, a simulated line
  kOn,      // it is in low-latency mode, put there by the open or already in it
  kOff,     // it has the mode, but its driver would not be put into it: received bytes
            // wait for the adaptor's latency timer (16 ms on an FTDI chip)
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the device raw in the given format, RTS on and DTR off, for this
  // program alone: locked (flock) and in exclusive mode, so that a second
  // program, or a second open here, is refused with EBUSY before anything is
  // sent. The port's lock file is taken too, the way terminal programs take
  // it, and another program's live one refuses the port, naming it. Anything
  // but a terminal device is refused as "not a serial device", a console or
  // virtual terminal (before it is opened) as "a console, not a serial port",
  // the program's own terminal as "the terminal this program runs in".
  // Whatever the device held before is dropped; a USB adaptor that has a low
  // latency mode is put into it.
  virtual OpenError open(const std::string& path, const LineFormat& format,
                         ReceiveHandler on_byte) = 0;
  // Puts the device's previous settings back, closes it and removes its lock
  // file; nothing when closed.
  virtual void close() = 0;
  // What went wrong as the line last closed, "" when nothing did: the
  // memory file of a simulated radio that could not be written back.
  virtual std::string close_failure() { return {}; }
  // The device went away while it was open: unplugged, or its line hung up.
  // The waits then return at once.
  virtual bool disconnected() = 0;
  // Drops what has arrived and not yet been handed over.
  virtual void discard_input() = 0;
  // Returns when the byte is with the transmitter.
  virtual void send(std::uint8_t byte) = 0;
  // Waits until now_us() reaches until_us, handing every byte that arrives
  // meanwhile to the receive handler. With wake_on_input it returns as soon
  // as some bytes have been handed over; on a line that is gone, at once.
  virtual void wait(std::int64_t until_us, bool wake_on_input) = 0;
  virtual std::int64_t now_us() = 0;  // monotonic
  // The open device's low-latency mode; kNoMode when closed.
  virtual LowLatency low_latency() { return LowLatency::kNoMode; }
};

// The line in use: the real device layer unless another was installed.
SerialPort& Serial();
void InstallSerial(std::unique_ptr<SerialPort> port);
std::unique_ptr<SerialPort> MakeDeviceSerial();

// The driver calls behind a device's low-latency mode (TIOCGSERIAL and
// TIOCSSERIAL), replaceable so that a test sees the mode set at open and put
// back at close.
struct LatencyCalls {
  int (*get)(int fd);            // 1 on, 0 off, -1 where the driver has no such mode
  bool (*set)(int fd, bool on);  // false when the driver refused
};
LatencyCalls DriverLatencyCalls();
std::unique_ptr<SerialPort> MakeDeviceSerial(LatencyCalls calls);

// Several ports at once: each device is opened and locked before the first
// transfer starts and kept until open() of the same path, in this process or
// in a child process started after, takes it over. Returns what open() would
// have refused it for.
OpenError HoldDevice(const std::string& path);
// Closes the held devices that no open() took over.
void ReleaseHeldDevices();

// Puts an open terminal device into raw mode in the given format: no flow
// control, no echo, no character processing, bytes with line errors dropped.
// Returns "" or the system's reason.
std::string SetRawLine(int fd, const LineFormat& format);

}  // namespace kb::platform
