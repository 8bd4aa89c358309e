#include "platform/serial_ports.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/options.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;

// How far up from a tty's device the driver and the USB device are looked for.
constexpr int kMaxDepth = 8;

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

std::string LinkName(const fs::path& link) {
  std::error_code ec;
  fs::path target = fs::read_symlink(link, ec);
  return ec ? "" : target.filename().string();
}

// A tty of an 8250-family driver reports type 0 when no UART answered at
// its address: a built-in port without hardware.
bool WithoutHardware(const fs::path& tty) {
  std::error_code ec;
  return fs::exists(tty / "type", ec) && FirstLine(tty / "type") == "0";
}

// The driver of the device, above the serial core's own port devices.
std::string DriverOf(fs::path device) {
  for (int i = 0; i < kMaxDepth && device.has_relative_path(); ++i, device = device.parent_path()) {
    std::error_code ec;
    if (!fs::is_symlink(device / "driver", ec)) continue;
    if (LinkName(device / "subsystem") == "serial-base") continue;
    return LinkName(device / "driver");
  }
  return {};
}

void FindUsbDevice(fs::path device, SerialPortInfo& port) {
  for (int i = 0; i < kMaxDepth && device.has_relative_path(); ++i, device = device.parent_path()) {
    std::error_code ec;
    if (!fs::exists(device / "idVendor", ec) || !fs::exists(device / "idProduct", ec)) continue;
    port.usb_id = FirstLine(device / "idVendor") + ":" + FirstLine(device / "idProduct");
    port.product = FirstLine(device / "product");
    return;
  }
}

std::optional<struct stat> StatOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string ByIdName(const fs::path& by_id_dir, const struct stat& device) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(by_id_dir, ec)) {
    auto st = StatOf(entry.path().string());
    if (st && SameFile(*st, device)) return entry.path().string();
  }
  return {};
}

std::string ProcessName(const std::string& pid) {
  std::string name = FirstLine(fs::path("/proc") / pid / "comm");
  return (name.empty() ? "a program" : name) + " (pid " + pid + ")";
}

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A process that has the device open, among those this user may look at.
std::string OpenedBy(const struct stat& device) {
  const std::string self = std::to_string(getpid());
  std::error_code ec;
  for (const auto& proc : fs::directory_iterator("/proc", ec)) {
    std::string pid = proc.path().filename().string();
    if (!AllDigits(pid) || pid == self) continue;
    std::error_code fd_ec;
    for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fd_ec)) {
      auto st = StatOf(fd.path().string());
      if (st && S_ISCHR(st->st_mode) && st->st_rdev == device.st_rdev) return ProcessName(pid);
    }
  }
  return {};
}

// A process that holds a lock on the device node, whoever it runs as.
std::string LockedBy(const struct stat& device) {
  std::ifstream locks("/proc/locks");
  std::ostringstream want;
  want << std::hex;
  want.width(2);
  want.fill('0');
  want << major(device.st_dev) << ':';
  want.width(2);
  want << minor(device.st_dev) << ':' << std::dec << device.st_ino;
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string id, kind, mode, access, pid, where;
    if (!(fields >> id >> kind)) continue;
    if (kind == "->") fields >> kind;  // a waiting lock
    if (fields >> mode >> access >> pid >> where && where == want.str()) return ProcessName(pid);
  }
  return {};
}

std::string GroupName(gid_t gid) {
  const group* g = getgrgid(gid);
  return g ? g->gr_name : std::to_string(gid);
}

// "ttyUSB10" as ("ttyUSB", 10), so that it sorts after "ttyUSB9".
std::pair<std::string, long> NaturalKey(const std::string& name) {
  std::size_t digits = name.find_last_not_of("0123456789") + 1;
  long number = digits < name.size() ? std::stol(name.substr(digits)) : -1;
  return {name.substr(0, digits), number};
}

SerialPortInfo Describe(const fs::path& tty, const std::string& root) {
  SerialPortInfo port;
  port.device = root + "/dev/" + tty.filename().string();
  std::error_code ec;
  fs::path device = fs::canonical(tty / "device", ec);
  if (!ec) {
    port.driver = DriverOf(device);
    FindUsbDevice(device, port);
  }
  return port;
}

void LookAtNode(SerialPortInfo& port, const std::string& root) {
  auto st = StatOf(port.device);
  port.present = st.has_value();
  if (!st) return;
  port.may_open = access(port.device.c_str(), R_OK | W_OK) == 0;
  port.group = GroupName(st->st_gid);
  port.by_id = ByIdName(root + "/dev/serial/by-id", *st);
  port.holder = LockedBy(*st);
  if (port.holder.empty()) port.holder = OpenedBy(*st);
}

}  // namespace

std::vector<SerialPortInfo> FindSerialPorts() {
  const std::string root = Settings().ports_root;
  std::vector<fs::path> ttys;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root + "/sys/class/tty", ec)) {
    std::error_code link_ec;
    if (!fs::exists(entry.path() / "device", link_ec) || WithoutHardware(entry.path())) continue;
    ttys.push_back(entry.path());
  }
  std::sort(ttys.begin(), ttys.end(), [](const fs::path& a, const fs::path& b) {
    return NaturalKey(a.filename().string()) < NaturalKey(b.filename().string());
  });
  std::vector<SerialPortInfo> ports;
  for (const auto& tty : ttys) ports.push_back(Describe(tty, root));
  return ports;
}

std::vector<SerialPortInfo> ListSerialPorts() {
  std::vector<SerialPortInfo> ports = FindSerialPorts();
  for (auto& port : ports) LookAtNode(port, Settings().ports_root);
  return ports;
}

}  // namespace kb::platform
