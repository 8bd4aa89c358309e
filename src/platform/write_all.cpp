/*
 * Sends a buffer through a replaceable write call, dropping from the view what each call took
 * until nothing is left.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace kb::platform {

long SystemWrite(int fd, const void* bytes, std::size_t count) {
  return static_cast<long>(::write(fd, bytes, count));
}

int WriteAll(int fd, std::string_view bytes, WriteCall write) {
  while (!bytes.empty()) {
    long n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a call that takes nothing would be repeated without end.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace kb::platform
