#include "platform/serial.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/device_access.h"
#include "platform/device_numbers.h"
#include "platform/lock_file.h"
#include "platform/platform.h"
#include "platform/serial_ports.h"

namespace kb::platform {
namespace {

std::string Reason(int err) { return std::system_category().message(err); }

speed_t SpeedOf(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    default: return B9600;
  }
}

tcflag_t SizeOf(int data_bits) {
  switch (data_bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

// The device is the terminal the program runs in: its controlling terminal
// (/dev/tty, or its own name), or the device of its input or output.
bool IsOwnTerminal(int fd, const struct stat& device) {
  pid_t session = tcgetsid(fd);
  if (session != -1 && session == getsid(0)) return true;
  for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st {};
    if (fstat(own, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device.st_rdev) return true;
  }
  return false;
}

// Only a terminal device can carry the link, and never the program's own
// terminal: the link's bytes would land on the screen and the user's keys
// be read as the radio's answers. "" when fd may be used.
std::string RefusalOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return Reason(errno);
  if (!S_ISCHR(st.st_mode) || !isatty(fd)) return "not a serial device";
  if (IsOwnTerminal(fd, st)) return "the terminal this program runs in";
  return {};
}

timespec Span(std::int64_t us) {
  return timespec{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
}

constexpr const char* kConsole = "a console, not a serial port";
constexpr const char* kInUse = "in use by another program";

// "in use by another program (minicom, pid 4242)", where the program is known.
OpenError InUse(const std::optional<PortHolder>& holder) {
  OpenError error(EBUSY, kInUse);
  if (!holder) return error;
  std::string who = HolderText(*holder);
  if (holder->pid != 0) who = (holder->name.empty() ? "pid " : holder->name + ", pid ") +
                              std::to_string(holder->pid);
  error.reason += " (" + who + ")";
  error.holder = HolderText(*holder);
  return error;
}

// Who stops the open: with a lock refused, a program that holds one (none
// when it is this one); with exclusive mode, one that has it open.
std::optional<PortHolder> AnotherHolder(const std::string& path, bool locked) {
  for (const PortHolder& holder : HoldersOf(path)) {
    if (!locked || holder.how != PortHolder::How::kOpen) return holder;
  }
  return std::nullopt;
}

OpenError SystemError(int err, const std::string& path) {
  if (err == EBUSY || err == EWOULDBLOCK)
    return InUse(AnotherHolder(path, err == EWOULDBLOCK));
  OpenError error(err, Reason(err));
  struct stat st {};
  if (err == EACCES && stat(path.c_str(), &st) == 0) {
    error.group = GroupThatMayOpen(st);
    error.root_only = RootsAlone(st);
  }
  return error;
}

// A device this program has: its descriptor and its lock file.
struct Claim {
  int fd = -1;
  LockFileClaim lock_file;
};

struct Opened {
  Claim claim;
  OpenError error;
};

// Gives up a device before it was made exclusive: its descriptor and its
// lock file. Exclusive mode is left alone: it may be the other program's.
void Abandon(const Claim& claim) {
  ::close(claim.fd);
  ReleaseLockFile(claim.lock_file);
}

// Ends exclusive mode, which a pseudo-terminal held by its other side would
// keep, and closes the device; the lock goes with the last descriptor, the
// lock file with the process that made it.
void Release(const Claim& claim) {
  ioctl(claim.fd, TIOCNXCL);
  Abandon(claim);
}

// The device opened for this program alone. A lock file of another live
// process refuses it before it is opened. An open refused with EBUSY meets
// another program's exclusive mode, which root passes; the lock stops root
// too.
Opened OpenExclusive(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {{}, SystemError(errno, path)};
  if (S_ISCHR(st.st_mode) && IsConsoleNumber(st.st_rdev)) return {{}, OpenError(kConsole)};
  Claim claim;
  if (S_ISCHR(st.st_mode)) {
    claim.lock_file = TakeLockFile(path);
    if (claim.lock_file.held_by) return {{}, InUse(claim.lock_file.held_by)};
    if (claim.lock_file.held_here) return {{}, InUse(std::nullopt)};
  }
  claim.fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (claim.fd < 0) {
    int err = errno;
    ReleaseLockFile(claim.lock_file);
    return {{}, SystemError(err, path)};
  }
  if (std::string why = RefusalOf(claim.fd); !why.empty()) {
    Abandon(claim);
    return {{}, OpenError(why)};
  }
  if (flock(claim.fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    Abandon(claim);
    return {{}, SystemError(err, path)};
  }
  ioctl(claim.fd, TIOCEXCL);
  return {claim, {}};
}

std::map<std::string, Claim>& Held() {
  static std::map<std::string, Claim> held;
  return held;
}

Opened TakeHeldOrOpen(const std::string& path) {
  auto it = Held().find(path);
  if (it == Held().end()) return OpenExclusive(path);
  Claim claim = it->second;
  Held().erase(it);
  return {claim, {}};
}

int DriverLowLatency(int fd) {
  serial_struct serial{};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return -1;
  return (serial.flags & ASYNC_LOW_LATENCY) ? 1 : 0;
}

bool SetDriverLowLatency(int fd, bool on) {
  serial_struct serial{};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return false;
  serial.flags = on ? (serial.flags | ASYNC_LOW_LATENCY) : (serial.flags & ~ASYNC_LOW_LATENCY);
  return ioctl(fd, TIOCSSERIAL, &serial) == 0;
}

// A terminal device: a serial port, a USB adaptor or a pseudo-terminal.
class DeviceSerial final : public SerialPort {
 public:
  explicit DeviceSerial(LatencyCalls calls) : latency_calls_(calls) {}
  ~DeviceSerial() override { close(); }

  OpenError open(const std::string& path, const LineFormat& format,
                 ReceiveHandler on_byte) override {
    close();
    Opened opened = TakeHeldOrOpen(path);
    if (opened.claim.fd < 0) return opened.error;
    int fd = opened.claim.fd;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
      OpenError why = SystemError(errno, path);
      Release(opened.claim);
      return why;
    }
    if (std::string why = SetRawLine(fd, format); !why.empty()) {
      Release(opened.claim);
      return why;
    }
    // A pseudo-terminal has no modem lines; these fail there, harmlessly.
    int rts = TIOCM_RTS, dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIS, &rts);
    ioctl(fd, TIOCMBIC, &dtr);
    SetLowLatency(fd);
    tcflush(fd, TCIOFLUSH);
    // The link paces itself in 10 ms steps and character times; the default
    // timer slack of 50 us would add up over a transfer.
    prctl(PR_SET_TIMERSLACK, 1UL);
    claim_ = opened.claim;
    fd_ = fd;
    saved_ = saved;
    dead_ = false;
    on_byte_ = on_byte;
    return {};
  }

  void close() override {
    if (fd_ < 0) return;
    int rts = TIOCM_RTS;
    ioctl(fd_, TIOCMBIC, &rts);
    tcsetattr(fd_, TCSANOW, &saved_);
    if (latency_set_here_) latency_calls_.set(fd_, false);
    Release(claim_);
    claim_ = {};
    fd_ = -1;
    latency_ = LowLatency::kNoMode;
    latency_set_here_ = false;
    on_byte_ = nullptr;
  }

  bool disconnected() override { return fd_ >= 0 && dead_; }

  void discard_input() override {
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
  }

  void send(std::uint8_t byte) override {
    while (fd_ >= 0 && !dead_) {
      ssize_t n = ::write(fd_, &byte, 1);
      if (n == 1) return;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        // The kernel's buffer is full; at 9600 baud it drains within
        // milliseconds. A line that takes a second is stuck: drop the byte.
        pollfd p{fd_, POLLOUT, 0};
        int r = poll(&p, 1, 1000);
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) dead_ = true;
        if (r > 0) continue;
        return;
      }
      dead_ = true;
    }
  }

  void wait(std::int64_t until_us, bool wake_on_input) override {
    for (;;) {
      EndIfSignalled();
      std::int64_t left = until_us - now_us();
      if (left <= 0) return;
      timespec span = Span(left);
      if (fd_ < 0) {
        // Nothing to listen to: just let the time pass.
        ppoll(nullptr, 0, &span, nullptr);
        continue;
      }
      if (dead_) return;
      pollfd p{fd_, POLLIN, 0};
      int r = ppoll(&p, 1, &span, nullptr);
      if (r < 0 && errno != EINTR) dead_ = true;
      if (r <= 0) continue;
      bool got = Drain();
      // A hung-up line keeps reporting itself: the adaptor is gone.
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) dead_ = true;
      if (got && wake_on_input) return;
    }
  }

  std::int64_t now_us() override {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  }

  LowLatency low_latency() override { return fd_ < 0 ? LowLatency::kNoMode : latency_; }

 private:
  // A USB adaptor holds received bytes back for its latency timer (16 ms by
  // default) unless told otherwise. The mode is read back: a driver may take
  // the call and keep its timer.
  void SetLowLatency(int fd) {
    int mode = latency_calls_.get(fd);
    latency_set_here_ = false;
    if (mode < 0) {
      latency_ = LowLatency::kNoMode;
    } else if (mode > 0) {
      latency_ = LowLatency::kOn;
    } else {
      latency_set_here_ = latency_calls_.set(fd, true);
      latency_ = latency_set_here_ && latency_calls_.get(fd) > 0 ? LowLatency::kOn : LowLatency::kOff;
    }
  }

  // Moves what the device holds to the receive handler; true if anything came.
  bool Drain() {
    bool got = false;
    std::array<std::uint8_t, 256> buf{};
    for (;;) {
      ssize_t n = ::read(fd_, buf.data(), buf.size());
      if (n > 0) {
        got = true;
        if (on_byte_) {
          for (ssize_t i = 0; i < n; ++i) on_byte_(buf[static_cast<std::size_t>(i)]);
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return got;
      dead_ = true;  // end of file (a hang-up), EIO, ENXIO, ENODEV: the line is gone
      return got;
    }
  }

  LatencyCalls latency_calls_;
  Claim claim_;
  int fd_ = -1;
  bool dead_ = false;
  LowLatency latency_ = LowLatency::kNoMode;
  bool latency_set_here_ = false;  // to be put back at close
  termios saved_{};
  ReceiveHandler on_byte_ = nullptr;
};

std::unique_ptr<SerialPort>& InstalledPort() {
  static std::unique_ptr<SerialPort> port;
  return port;
}

}  // namespace

std::int64_t CharTimeUs(const LineFormat& format) {
  int bits = 1 + format.data_bits + (format.parity == 'N' ? 0 : 1) + format.stop_bits;
  return (bits * 1000000LL + format.baud - 1) / format.baud;
}

SerialPort& Serial() {
  auto& port = InstalledPort();
  if (!port) port = MakeDeviceSerial();
  return *port;
}

void InstallSerial(std::unique_ptr<SerialPort> port) {
  auto& installed = InstalledPort();
  if (installed) installed->close();
  installed = std::move(port);
}

std::unique_ptr<SerialPort> MakeDeviceSerial() { return MakeDeviceSerial(DriverLatencyCalls()); }

LatencyCalls DriverLatencyCalls() { return {DriverLowLatency, SetDriverLowLatency}; }

std::unique_ptr<SerialPort> MakeDeviceSerial(LatencyCalls calls) {
  return std::make_unique<DeviceSerial>(calls);
}

OpenError HoldDevice(const std::string& path) {
  Opened opened = OpenExclusive(path);
  if (opened.claim.fd < 0) return opened.error;
  static bool hooked = false;
  if (!std::exchange(hooked, true)) AddExitHook(ReleaseHeldDevices);
  Held()[path] = opened.claim;
  return {};
}

void ReleaseHeldDevices() {
  for (const auto& [path, claim] : Held()) Release(claim);
  Held().clear();
}

std::string SetRawLine(int fd, const LineFormat& format) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return Reason(errno);
  bool parity = format.parity == 'O' || format.parity == 'E';
  t.c_iflag = IGNBRK | IGNPAR | (parity ? INPCK : 0);
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cflag = CREAD | CLOCAL | SizeOf(format.data_bits) | (format.stop_bits == 2 ? CSTOPB : 0) |
              (parity ? PARENB : 0) | (format.parity == 'O' ? PARODD : 0);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, SpeedOf(format.baud));
  cfsetospeed(&t, SpeedOf(format.baud));
  if (tcsetattr(fd, TCSANOW, &t) != 0) return Reason(errno);
  return {};
}

}  // namespace kb::platform
