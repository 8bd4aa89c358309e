#include "platform/processes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kb::platform {
namespace {

namespace fs = std::filesystem;

// The programs known to open serial ports they were not asked to: a modem
// manager probes every new port, a braille display daemon takes the USB
// serial chips some displays use.
constexpr std::array<const char*, 2> kPortDaemons = {"ModemManager", "brltty"};

int PidOf(const std::string& name) {
  if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), [](char c) {
        return c >= '0' && c <= '9';
      }))
    return 0;
  return std::atoi(name.c_str());
}

// "00:05:1234" (major and minor in hex, the inode in decimal).
bool ParseFile(const std::string& text, FileKey& key) {
  unsigned major_no = 0, minor_no = 0;
  unsigned long long ino = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%x:%x:%llu%c", &major_no, &minor_no, &ino, &end) != 3) return false;
  key = {makedev(major_no, minor_no), static_cast<ino_t>(ino)};
  return true;
}

// /dev/ptmx, where every pseudo-terminal's master side is opened.
bool IsPseudoTerminalMaster(dev_t rdev) { return major(rdev) == 5 && minor(rdev) == 2; }

// The device number of the pseudo-terminal whose master an open file is,
// from its "tty-index:" line in /proc/PID/fdinfo; 0 when it does not say.
dev_t SlaveOf(const fs::path& fdinfo) {
  std::ifstream in(fdinfo);
  for (std::string line; std::getline(in, line);) {
    unsigned index = 0;
    if (std::sscanf(line.c_str(), "tty-index: %u", &index) == 1)
      return makedev(136 + index / 256, index % 256);
  }
  return 0;
}

}  // namespace

std::string ProcessName(int pid) {
  int fd = open(("/proc/" + std::to_string(pid) + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::array<char, 64> buf{};
  ssize_t n = read(fd, buf.data(), buf.size());
  close(fd);
  if (n <= 0) return {};
  std::string name(buf.data(), static_cast<std::size_t>(n));
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  return name;
}

ProcessScan ScanProcesses(const std::set<dev_t>& devices) {
  ProcessScan scan;
  const int self = getpid();
  std::vector<int> pids;
  std::error_code ec;
  for (const auto& proc : fs::directory_iterator("/proc", ec)) {
    int pid = PidOf(proc.path().filename().string());
    if (pid > 0 && pid != self) pids.push_back(pid);
  }
  std::sort(pids.begin(), pids.end());
  for (int pid : pids) {
    std::string name = ProcessName(pid);
    if (std::find(kPortDaemons.begin(), kPortDaemons.end(), name) != kPortDaemons.end())
      scan.daemons.push_back({name, pid});
    if (devices.empty()) continue;
    std::set<dev_t> seen, far_ends;
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    std::error_code fd_ec;
    for (const auto& fd : fs::directory_iterator(proc / "fd", fd_ec)) {
      struct stat st {};
      if (stat(fd.path().c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
      if (IsPseudoTerminalMaster(st.st_rdev)) {
        dev_t slave = SlaveOf(proc / "fdinfo" / fd.path().filename());
        if (devices.count(slave)) far_ends.insert(slave);
      }
      if (devices.count(st.st_rdev)) seen.insert(st.st_rdev);
    }
    // The program at a pseudo-terminal's other end (a simulator that keeps
    // the line open) is the line itself, not another user of it.
    for (dev_t device : seen) {
      if (!far_ends.count(device)) scan.opened[device].push_back({PortHolder::How::kOpen, pid, name, ""});
    }
  }
  return scan;
}

std::multimap<FileKey, PortHolder> LockHolders() {
  std::multimap<FileKey, PortHolder> holders;
  const int self = getpid();
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string id, kind, mode, access, pid_text, where;
    if (!(fields >> id >> kind)) continue;
    if (kind == "->") fields >> kind;  // a lock waited for
    if (!(fields >> mode >> access >> pid_text >> where)) continue;
    int pid = PidOf(pid_text);  // an open file's own lock has pid -1: no process to name
    FileKey key;
    if (pid <= 0 || pid == self || !ParseFile(where, key)) continue;
    holders.insert({key, {PortHolder::How::kLocked, pid, ProcessName(pid), ""}});
  }
  return holders;
}

}  // namespace kb::platform
