/*
 * Reads the start of a text file with a single read call, so at most 256 raw bytes count, however
 * large n is.
 */
#include "platform/config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace kb::platform {

std::optional<std::string> ReadFileHead(const std::string& path, std::size_t n) {
  // O_NONBLOCK keeps a FIFO without a writer from holding up the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::array<char, 256> buf{};
  ssize_t got = ::read(fd, buf.data(), buf.size());
  ::close(fd);
  std::string text;
  for (ssize_t i = 0; i < got && text.size() < n; ++i) {
    char c = buf[static_cast<std::size_t>(i)];
    if (c == 0x1A) break;
    if (c == '\r' && i + 1 < got && buf[static_cast<std::size_t>(i) + 1] == '\n') continue;
    text += c;
  }
  return text;
}

}  // namespace kb::platform
