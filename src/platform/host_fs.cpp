#include "platform/host_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/signals.h"
#include "platform/write_all.h"

namespace kb::platform {
namespace {

// Works on the text alone: "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so a relative
// name stays relative to the process directory.
std::string DirName(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A symbolic link is written through, whether its file exists or not: the
// file at the end of the links is the one replaced or created, and the
// links stay. 0, or ELOOP for links that never end.
int WriteTarget(const std::string& path, std::string& target) {
  constexpr int kMostLinks = 40;  // as the kernel follows them
  target = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat st {};
    // lstat looks at the link itself, not at what it names. A failure also ends the walk with
    // success, so a dangling link yields the missing name as the file to create.
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    std::array<char, PATH_MAX> buf{};
    ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
    if (n < 0) return errno;
    // readlink cuts a long name without an error, so a full buffer may hold only part of it.
    if (static_cast<std::size_t>(n) >= buf.size()) return ENAMETOOLONG;
    std::string link(buf.data(), static_cast<std::size_t>(n));
    // A relative link counts from the directory that holds it: "/a/b" linking to "c/d" becomes
    // "/a/c/d".
    target = !link.empty() && link.front() == '/' ? link : DirName(target) + "/" + link;
  }
  return ELOOP;
}

struct TempFile {
  int fd = -1;
  std::string path;
};

// The temporary name is short whatever the target's, so that a name near
// the system's longest still has room for its temporary file.
int CreateTemp(const std::string& target, TempFile& tmp) {
  static unsigned counter = 0;
  std::string stem = DirName(target) + "/.kb300-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
    // Armed before the file exists, so that no moment is left uncovered; the
    // name holds this process's id, so it is nobody else's file.
    ArmTemporaryFileRemoval(name);
    int fd = WriteCalls().create(name.c_str());
    if (fd >= 0) {
      tmp = {fd, name};
      return 0;
    }
    int err = errno;
    DisarmTemporaryFileRemoval();
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

// The new file keeps the mode and owner of the one it replaces.
void CopyOwnership(int fd, const std::string& target) {
  struct stat st {};
  // With nothing to replace, the new file keeps the mode it was created with.
  if (::stat(target.c_str(), &st) != 0) return;
  (void)::fchmod(fd, st.st_mode & 07777);
  if (::geteuid() == 0) (void)::fchown(fd, st.st_uid, st.st_gid);
}

int Sync(int fd) { return WriteCalls().sync(fd) == 0 ? 0 : errno; }

int Close(int fd) { return WriteCalls().close(fd) == 0 ? 0 : errno; }

int Rename(const std::string& from, const std::string& to) {
  return WriteCalls().rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The rename changes the directory, which syncing the file does not cover. Errors are dropped
// because the new file is already in place.
void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// A file that exists must be one that may be written, as opening it for
// writing would require.
int CheckTarget(const std::string& target) {
  switch (KindOf(target)) {
    case PathKind::Missing:
      return 0;
    case PathKind::File:
      return ::access(target.c_str(), W_OK) == 0 ? 0 : errno;
    case PathKind::Directory:
      return EISDIR;
    case PathKind::Other:
      return kNotRegularFile;
  }
  return kNotRegularFile;
}

// Puts bytes in a new file beside target and renames it over target: every
// write checked, flushed first when asked. With lock, the new file is also
// locked on a descriptor of its own, left in *lock (-1 on any failure). On
// any failure the temporary file is removed and target left as it was.
int ReplaceWith(const std::string& target, std::string_view bytes, bool flush, int* lock) {
  if (lock) *lock = -1;
  TempFile tmp;
  if (int rc = CreateTemp(target, tmp)) return rc;
  CopyOwnership(tmp.fd, target);
  int kept = -1;
  int rc = 0;
  if (lock) {
    kept = ::fcntl(tmp.fd, F_DUPFD_CLOEXEC, 0);
    rc = kept < 0 || ::flock(kept, LOCK_EX | LOCK_NB) != 0 ? errno : 0;
  }
  if (rc == 0) rc = WriteAll(tmp.fd, bytes, WriteCalls().write);
  if (rc == 0 && flush) rc = Sync(tmp.fd);
  int close_rc = Close(tmp.fd);
  if (rc == 0) rc = close_rc;
  if (rc == 0) rc = Rename(tmp.path, target);
  if (rc != 0) ::unlink(tmp.path.c_str());
  DisarmTemporaryFileRemoval();
  if (rc != 0) {
    if (kept >= 0) ::close(kept);
    return rc;
  }
  if (lock) *lock = kept;
  if (flush) SyncDirectory(DirName(target));
  return 0;
}

// The directory the temporary file goes into must take a new file.
int CheckDirectory(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return ::access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace

std::string StartDirectory() {
  static const std::string start = [] {
    std::array<char, PATH_MAX> buf{};
    return std::string(::getcwd(buf.data(), buf.size()) ? buf.data() : ".");
  }();
  return start;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
    return pw->pw_dir;
  return "/";
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// stat follows links: a link to a directory is a Directory, and a dangling one is Missing.
PathKind KindOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISDIR(st.st_mode)) return PathKind::Directory;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  return PathKind::Other;
}

int MakeDirectories(const std::string& path, bool& created) {
  created = false;
  // Each prefix that ends before a slash, then the whole path.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && part.back() != '/') {
      if (::mkdir(part.c_str(), 0777) == 0) {
        created = true;
      } else if (errno != EEXIST) {
        return errno;
      } else if (KindOf(part) != PathKind::Directory) {
        return ENOTDIR;
      }
    }
    if (end == std::string::npos) return 0;
  }
}

bool DirectoryUsable(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  ::closedir(dir);
  // Opening proves that names can be read; reaching the entries also needs search permission.
  return ::access(path.c_str(), X_OK) == 0;
}

bool ListDirectory(const std::string& path,
                   const std::function<void(std::string_view name, bool is_dir)>& visit) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  while (const dirent* d = ::readdir(dir)) {
    std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    bool is_dir = d->d_type == DT_DIR;
    if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
      struct stat st {};
      is_dir = ::fstatat(::dirfd(dir), d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    visit(name, is_dir);
  }
  ::closedir(dir);
  return true;
}

std::optional<std::vector<std::string>> ListNames(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

bool ReadFileBlocks(const std::string& path,
                    const std::function<bool(std::string_view)>& sink, int* error) {
  auto fail = [&](int err) {
    if (error) *error = err;
    return false;
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    ::close(fd);
    return fail(err);
  }
  std::array<char, 16384> buf{};
  int err = 0;
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0 || !sink(std::string_view(buf.data(), static_cast<std::size_t>(n)))) break;
  }
  ::close(fd);
  return err == 0 ? true : fail(err);
}

int AppendToFile(const std::string& path, std::string_view bytes, std::string_view first_line) {
  // Not blocking: a FIFO without a reader is refused at once, not waited on.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return errno == ENXIO ? kNotRegularFile : errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNotRegularFile;
  }
  std::string all;
  if (st.st_size == 0) all = first_line;
  all += bytes;
  int rc = WriteAll(fd, all, WriteCalls().write);
  if (::close(fd) != 0 && rc == 0) rc = errno;
  return rc;
}

int CheckFileWritable(const std::string& path) {
  std::string target;
  if (int rc = WriteTarget(path, target)) return rc;
  if (int rc = CheckTarget(target)) return rc;
  return CheckDirectory(DirName(target));
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int WriteFileAtomic(const std::string& path, std::string_view bytes, bool flush) {
  std::string target;
  if (int rc = WriteTarget(path, target)) return rc;
  if (int rc = CheckTarget(target)) return rc;
  return ReplaceWith(target, bytes, flush, nullptr);
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) ::close(fd_);
}

HeldFile::HeldFile(HeldFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

int HoldFile(const std::string& path, HeldFile& held) {
  held = HeldFile{};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st {};
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? kNotRegularFile : 0;
  if (err == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) err = errno == EWOULDBLOCK ? EBUSY : errno;
  if (err != 0) {
    ::close(fd);
    return err;
  }
  held.fd_ = fd;
  return 0;
}

int ReadHeldFile(const HeldFile& held, std::string& bytes, std::size_t most) {
  bytes.clear();
  std::array<char, 4096> buf{};
  while (bytes.size() < most) {
    std::size_t want = std::min(buf.size(), most - bytes.size());
    ssize_t n = ::pread(held.fd_, buf.data(), want, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    bytes.append(buf.data(), static_cast<std::size_t>(n));
  }
  return 0;
}

int ReplaceHeldFile(HeldFile& held, const std::string& path, std::string_view bytes) {
  std::string target;
  if (int rc = WriteTarget(path, target)) return rc;
  struct stat mine {}, now {};
  if (::fstat(held.fd_, &mine) != 0) return errno;
  if (::stat(target.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != mine.st_dev ||
      now.st_ino != mine.st_ino || static_cast<std::size_t>(now.st_size) != bytes.size())
    return kNotTheHeldFile;
  if (int rc = CheckTarget(target)) return rc;
  int lock = -1;
  if (int rc = ReplaceWith(target, bytes, false, &lock)) return rc;
  ::close(held.fd_);
  held.fd_ = lock;
  return 0;
}

int WriteNewFile(const std::string& path, std::string_view bytes) {
  int fd = WriteCalls().create(path.c_str());
  if (fd < 0) return errno;
  // Armed once the file is this call's own, never over a file that was there.
  ArmTemporaryFileRemoval(path);
  int rc = WriteAll(fd, bytes);
  if (rc == 0) rc = Sync(fd);
  int close_rc = Close(fd);
  if (rc == 0) rc = close_rc;
  if (rc != 0) ::unlink(path.c_str());
  DisarmTemporaryFileRemoval();
  if (rc == 0) SyncDirectory(DirName(path));
  return rc;
}

FileWriteCalls SystemWriteCalls() {
  return {
      [](const char* path) {
        return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      },
      SystemWrite,
      [](int fd) { return ::fsync(fd); },
      [](int fd) { return ::close(fd); },
      [](const char* from, const char* to) { return ::rename(from, to); },
  };
}

// Returns a reference, so a call replaced through it stays replaced for the whole process until it
// is put back.
FileWriteCalls& WriteCalls() {
  static FileWriteCalls calls = SystemWriteCalls();
  return calls;
}

}  // namespace kb::platform
