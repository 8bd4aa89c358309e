/*
 * Puts a layer between the platform's table of write calls and the system's own calls. Once
 * InstallWriteFaults has filled that table, each of the five replacements looks at one shared
 * WriteFaults, then either reports a failure through errno or passes the call on.
 */
#include "support/write_faults.h"

#include <cerrno>
#include <cstddef>

#include "platform/host_fs.h"

namespace kb::test {
namespace {

WriteFaults g_faults;
long g_written = 0;  // bytes written since the last file was made

// Copied from SystemWriteCalls rather than from the installed table, so a replacement never ends
// up calling itself.
platform::FileWriteCalls& System() {
  static platform::FileWriteCalls calls = platform::SystemWriteCalls();
  return calls;
}

int Fail(int err) {
  errno = err;
  return -1;
}

int Create(const char* path) {
  if (g_faults.deny_create) return Fail(EACCES);
  g_written = 0;
  return System().create(path);
}

long Write(int fd, const void* bytes, std::size_t count) {
  if (g_faults.during_write) g_faults.during_write();
  long limit = g_faults.fail_after_bytes;
  if (limit >= 0) {
    if (g_written >= limit) return Fail(ENOSPC);
    // Limit 10 with 8 written: a 5-byte write is cut to 2 and returns short, and the next one
    // fails.
    if (static_cast<long>(count) > limit - g_written) count = static_cast<std::size_t>(limit - g_written);
  }
  long n = System().write(fd, bytes, count);
  if (n > 0) g_written += n;
  return n;
}

int Sync(int fd) { return g_faults.fail_sync ? Fail(EIO) : System().sync(fd); }

int Close(int fd) {
  int rc = System().close(fd);
  return rc == 0 && g_faults.fail_close ? Fail(EIO) : rc;
}

int Rename(const char* from, const char* to) {
  return g_faults.fail_rename ? Fail(EXDEV) : System().rename(from, to);
}

}  // namespace

WriteFaults& Faults() { return g_faults; }

void InstallWriteFaults() {
  g_faults = {};
  platform::WriteCalls() = {Create, Write, Sync, Close, Rename};
}

}  // namespace kb::test
