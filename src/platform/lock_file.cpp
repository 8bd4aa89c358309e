#include "platform/lock_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/options.h"
#include "platform/processes.h"

namespace kb::platform {
namespace {

namespace fs = std::filesystem;

// A lock file is a pid and a newline; anything longer is not one.
constexpr std::size_t kMostRead = 64;
// A lock file made between the look and the make: look again, this often.
constexpr int kTries = 3;

// The lock files this process made and holds, by path.
std::set<std::string>& Made() {
  static std::set<std::string> made;
  return made;
}

// The pid a lock file holds: ASCII digits, space-padded, a newline after; 0
// for anything else.
int PidIn(const std::string& text) {
  std::size_t start = text.find_first_not_of(' ');
  std::size_t end = text.find_last_not_of(" \n");
  if (start == std::string::npos || end < start) return 0;
  long pid = 0;
  for (std::size_t i = start; i <= end; ++i) {
    char c = text[i];
    if (c < '0' || c > '9' || pid > 99999999) return 0;
    pid = pid * 10 + (c - '0');
  }
  return static_cast<int>(pid);
}

bool Runs(int pid) { return kill(pid, 0) == 0 || errno == EPERM; }

enum class Look { kNone, kStale, kLive, kOurs };

struct Looked {
  Look look = Look::kNone;
  PortHolder holder;
};

// A directory this user may not look into holds no lock for it; a file
// there that it may not read still says that the port is someone's.
Looked LookAt(const std::string& lock_file) {
  PortHolder holder{PortHolder::How::kLockFile, 0, "", lock_file};
  struct stat st {};
  if (lstat(lock_file.c_str(), &st) != 0) return {Look::kNone, holder};
  int fd = open(lock_file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {Look::kLive, holder};
  std::array<char, kMostRead> buf{};
  ssize_t n = S_ISREG(st.st_mode) ? read(fd, buf.data(), buf.size()) : 0;
  close(fd);
  holder.pid = n > 0 ? PidIn(std::string(buf.data(), static_cast<std::size_t>(n))) : 0;
  if (holder.pid == 0) return {Look::kLive, holder};
  if (holder.pid == getpid()) {
    // Ours, or left by an ended process that had our pid.
    return {Made().count(lock_file) ? Look::kOurs : Look::kStale, holder};
  }
  if (!Runs(holder.pid)) return {Look::kStale, holder};
  holder.name = ProcessName(holder.pid);
  return {Look::kLive, holder};
}

// Makes the lock file with this process's pid, unless one exists. Whatever
// else stops it (no directory, no right to write there, a full disk) leaves
// no file and is no lock.
enum class Making { kMade, kExists, kNotHere };
Making Make(const std::string& lock_file) {
  int fd = open(lock_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? Making::kExists : Making::kNotHere;
  std::array<char, 16> text{};
  int len = std::snprintf(text.data(), text.size(), "%10d\n", static_cast<int>(getpid()));
  bool written = write(fd, text.data(), static_cast<std::size_t>(len)) == len;
  if (close(fd) != 0) written = false;
  if (!written) {
    unlink(lock_file.c_str());
    return Making::kNotHere;
  }
  return Making::kMade;
}

}  // namespace

std::string LockDirectory() {
  const std::string& root = Settings().ports_root;
  return root.empty() ? "/run/lock" : root + "/run/lock";
}

std::string LockFileOf(const std::string& device) {
  std::error_code ec;
  fs::path node = fs::canonical(device, ec);
  if (ec) node = device;
  return LockDirectory() + "/LCK.." + node.filename().string();
}

std::optional<PortHolder> LockFileHolder(const std::string& lock_file) {
  Looked looked = LookAt(lock_file);
  if (looked.look != Look::kLive) return std::nullopt;
  return looked.holder;
}

LockFileClaim TakeLockFile(const std::string& device) {
  const std::string lock_file = LockFileOf(device);
  LockFileClaim claim;
  for (int i = 0; i < kTries; ++i) {
    Looked looked = LookAt(lock_file);
    if (looked.look == Look::kLive) {
      claim.held_by = looked.holder;
      return claim;
    }
    if (looked.look == Look::kOurs) {
      claim.held_here = true;
      return claim;
    }
    if (looked.look == Look::kStale && unlink(lock_file.c_str()) != 0 && errno != ENOENT)
      return claim;  // a stale file we may not remove: no lock
    switch (Make(lock_file)) {
      case Making::kMade:
        Made().insert(lock_file);
        claim.path = lock_file;
        claim.owner = getpid();
        return claim;
      case Making::kNotHere:
        return claim;
      case Making::kExists:
        continue;
    }
  }
  return claim;
}

void ReleaseLockFile(const LockFileClaim& claim) {
  if (claim.path.empty() || claim.owner != getpid()) return;
  Made().erase(claim.path);
  Looked looked = LookAt(claim.path);
  if (looked.holder.pid == claim.owner) unlink(claim.path.c_str());
}

}  // namespace kb::platform
