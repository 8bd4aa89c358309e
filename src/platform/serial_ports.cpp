#include "platform/serial_ports.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/device_access.h"
#include "platform/device_numbers.h"
#include "platform/identity.h"
#include "platform/lock_file.h"
#include "platform/options.h"
#include "platform/processes.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;

// How far up from a tty's device the driver and the USB device are looked for.
constexpr int kMaxDepth = 8;
// A sysfs attribute is a line of text; more than this is no attribute.
constexpr std::size_t kMostRead = 4096;

// The first line of a sysfs attribute, without its trailing white space.
// Only a regular file is read, and only its first 4 KiB: a tree under
// KB300_PORTS_ROOT may hold a FIFO or a link to /dev/zero there.
std::string FirstLine(const fs::path& file) {
  int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  std::string text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::array<char, kMostRead> buf{};
    ssize_t n = read(fd, buf.data(), buf.size());
    if (n > 0) text.assign(buf.data(), static_cast<std::size_t>(n));
  }
  close(fd);
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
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

FileKey KeyOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// The links in dir (dev/serial/by-id, by-path), by the name of the node
// each points at (udev's "../../ttyUSB0") and by the file it names.
struct Links {
  std::map<std::string, std::string> by_target;
  std::map<FileKey, std::string> by_file;
};

Links LinksIn(const std::string& dir) {
  Links links;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string path = entry.path().string();
    if (std::string target = LinkName(entry.path()); !target.empty()) links.by_target.emplace(target, path);
    if (auto st = StatOf(path)) links.by_file.emplace(KeyOf(*st), path);
  }
  return links;
}

// The link to a node: the one that points at its name, else one to the same file.
std::string Find(const Links& links, const std::string& node, const struct stat& st) {
  auto named = links.by_target.find(fs::path(node).filename().string());
  if (named != links.by_target.end()) {
    auto target = StatOf(named->second);
    if (target && KeyOf(*target) == KeyOf(st)) return named->second;
  }
  auto it = links.by_file.find(KeyOf(st));
  return it == links.by_file.end() ? "" : it->second;
}

// "ttyUSB10" after "ttyUSB9": a trailing run of digits compares by its
// value, as text (it may be longer than any integer).
bool NaturalLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& name) {
    std::size_t digits = name.find_last_not_of("0123456789") + 1;
    std::string number = name.substr(digits);
    std::size_t lead = number.find_first_not_of('0');
    return std::tuple(name.substr(0, digits), !number.empty(),
                      lead == std::string::npos ? std::string() : number.substr(lead));
  };
  auto [a_head, a_has, a_value] = split(a);
  auto [b_head, b_has, b_value] = split(b);
  if (a_head != b_head) return a_head < b_head;
  if (a_has != b_has) return b_has;
  if (a_value.size() != b_value.size()) return a_value.size() < b_value.size();
  if (a_value != b_value) return a_value < b_value;
  return a < b;  // ttyS01 and ttyS1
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

// Adds a holder, one entry per program (the first way it was seen).
void AddHolder(std::vector<PortHolder>& holders, const PortHolder& holder) {
  bool known = holder.pid != 0 && std::any_of(holders.begin(), holders.end(), [&](const PortHolder& h) {
                 return h.pid == holder.pid;
               });
  if (!known) holders.push_back(holder);
}

// What every process says, gathered once for all the nodes asked about.
struct Holdings {
  std::multimap<FileKey, PortHolder> locks;
  ProcessScan processes;
};

Holdings LookAtProcesses(const std::vector<struct stat>& nodes) {
  std::set<dev_t> devices;
  for (const auto& st : nodes) {
    if (S_ISCHR(st.st_mode)) devices.insert(st.st_rdev);
  }
  return {LockHolders(), ScanProcesses(devices)};
}

std::vector<PortHolder> HoldersOf(const std::string& path, const struct stat& st,
                                  const Holdings& holdings) {
  std::vector<PortHolder> holders;
  if (auto by_lock_file = LockFileHolder(LockFileOf(path))) AddHolder(holders, *by_lock_file);
  auto [first, last] = holdings.locks.equal_range(KeyOf(st));
  for (auto it = first; it != last; ++it) AddHolder(holders, it->second);
  if (S_ISCHR(st.st_mode)) {
    auto opened = holdings.processes.opened.find(st.st_rdev);
    if (opened != holdings.processes.opened.end()) {
      for (const auto& holder : opened->second) AddHolder(holders, holder);
    }
  }
  return holders;
}

void LookAtNode(SerialPortInfo& port, const struct stat& st, const Links& by_id,
                const Links& by_path, const Holdings& holdings) {
  port.present = true;
  port.may_open = access(port.device.c_str(), R_OK | W_OK) == 0;
  port.group = GroupName(st.st_gid);
  port.by_id = Find(by_id, port.device, st);
  port.by_path = Find(by_path, port.device, st);
  port.holders = HoldersOf(port.device, st, holdings);
}

// The serial port a node is, by the file it is or, for a device, its number.
// The port's names under /dev/serial/by-id/ and by-path/ (node: what its
// name was looked up by).
void AddStableNames(SerialPortInfo& port, const struct stat& node) {
  const std::string& root = Settings().ports_root;
  port.by_id = Find(LinksIn(root + "/dev/serial/by-id"), port.device, node);
  port.by_path = Find(LinksIn(root + "/dev/serial/by-path"), port.device, node);
}

std::optional<SerialPortInfo> PortOfNode(const struct stat& node) {
  for (auto& port : FindSerialPorts()) {
    auto st = StatOf(port.device);
    if (!st) continue;
    bool same = KeyOf(*st) == KeyOf(node) ||
                (S_ISCHR(st->st_mode) && S_ISCHR(node.st_mode) && st->st_rdev == node.st_rdev);
    if (same) return port;
  }
  return std::nullopt;
}

// The device numbers of the terminal this program runs in: its standard
// streams' and its controlling terminal's (from /proc, without opening it).
std::set<dev_t> OwnTerminals() {
  std::set<dev_t> own;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st {};
    if (isatty(fd) && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) own.insert(st.st_rdev);
  }
  // Field 7 of /proc/self/stat, after the command name in parentheses.
  std::string stat_line = FirstLine("/proc/self/stat");
  std::size_t after = stat_line.rfind(')');
  char state = 0;
  unsigned long ppid = 0, pgrp = 0, session = 0, tty_nr = 0;
  if (after != std::string::npos &&
      std::sscanf(stat_line.c_str() + after + 1, " %c %lu %lu %lu %lu", &state, &ppid, &pgrp,
                  &session, &tty_nr) == 5 &&
      tty_nr != 0) {
    unsigned maj = (tty_nr >> 8) & 0xfff, min = (tty_nr & 0xff) | ((tty_nr >> 12) & 0xfff00);
    own.insert(makedev(maj, min));
  }
  return own;
}

DeviceKind KindOf(const struct stat& st, bool listed) {
  if (S_ISDIR(st.st_mode)) return DeviceKind::kDirectory;
  if (S_ISREG(st.st_mode)) return DeviceKind::kRegularFile;
  if (S_ISBLK(st.st_mode)) return DeviceKind::kOtherDevice;
  if (!S_ISCHR(st.st_mode)) return DeviceKind::kOther;
  if (IsControllingTerminalNumber(st.st_rdev) || OwnTerminals().count(st.st_rdev))
    return DeviceKind::kOwnTerminal;
  if (IsConsoleNumber(st.st_rdev)) return DeviceKind::kConsole;
  if (listed) return DeviceKind::kSerialPort;
  if (IsPseudoTerminalNumber(st.st_rdev)) return DeviceKind::kPseudoTerminal;
  return DeviceKind::kOtherDevice;
}

}  // namespace

std::string HolderText(const PortHolder& holder) {
  if (holder.pid == 0) return "the lock file " + holder.lock_file;
  return (holder.name.empty() ? "a program" : holder.name) + " (pid " + std::to_string(holder.pid) + ")";
}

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
    return NaturalLess(a.filename().string(), b.filename().string());
  });
  std::vector<SerialPortInfo> ports;
  for (const auto& tty : ttys) ports.push_back(Describe(tty, root));
  return ports;
}

std::vector<SerialPortInfo> ListSerialPorts() {
  const std::string& root = Settings().ports_root;
  std::vector<SerialPortInfo> ports = FindSerialPorts();
  std::vector<std::optional<struct stat>> nodes;
  std::vector<struct stat> present;
  for (const auto& port : ports) {
    nodes.push_back(StatOf(port.device));
    if (nodes.back()) present.push_back(*nodes.back());
  }
  const auto by_id = LinksIn(root + "/dev/serial/by-id");
  const auto by_path = LinksIn(root + "/dev/serial/by-path");
  const Holdings holdings = LookAtProcesses(present);
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (nodes[i]) LookAtNode(ports[i], *nodes[i], by_id, by_path, holdings);
  }
  return ports;
}

std::vector<PortHolder> HoldersOf(const std::string& path) {
  auto st = StatOf(path);
  if (!st) return {};
  return HoldersOf(path, *st, LookAtProcesses({*st}));
}

SerialPortInfo SerialPortOf(const std::string& path) {
  auto st = StatOf(path);
  if (!st) return {};
  std::optional<SerialPortInfo> port = PortOfNode(*st);
  if (!port) return {};
  AddStableNames(*port, *st);
  return *port;
}

bool InGroup(const std::string& name) {
  const group* g = getgrnam(name.c_str());
  if (g == nullptr) return false;
  const gid_t gid = g->gr_gid;
  if (getegid() == gid) return true;
  int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
  count = getgroups(static_cast<int>(groups.size()), groups.data());
  return count > 0 && std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

DeviceFacts LookAtDevice(const std::string& path) {
  DeviceFacts facts;
  facts.path = path;
  auto st = StatOf(path);
  if (!st) {
    facts.error = errno;
    facts.daemons = ScanProcesses({}).daemons;
    return facts;
  }
  std::error_code ec;
  facts.node = fs::canonical(path, ec).string();
  if (ec) facts.node = path;

  std::optional<SerialPortInfo> port = PortOfNode(*st);
  facts.kind = KindOf(*st, port.has_value());
  const Holdings holdings = LookAtProcesses({*st});
  if (port) {
    AddStableNames(*port, *st);
    facts.by_id = port->by_id;
    facts.by_path = port->by_path;
    facts.driver = port->driver;
    facts.usb_id = port->usb_id;
    facts.product = port->product;
  }

  facts.mode = st->st_mode & 07777;
  facts.owner = UserName(st->st_uid);
  facts.group = GroupName(st->st_gid);
  facts.may_open = access(path.c_str(), R_OK | W_OK) == 0;
  facts.group_that_may_open = GroupThatMayOpen(*st);
  facts.root_only = RootsAlone(*st);

  facts.holders = HoldersOf(path, *st, holdings);
  facts.lock_file = LockFileOf(path);
  facts.lock_directory_writable = access(LockDirectory().c_str(), W_OK | X_OK) == 0;
  facts.daemons = holdings.processes.daemons;
  return facts;
}

}  // namespace kb::platform
