// Writing a whole buffer to a descriptor, as every writer of the program
// needs it: a write may be interrupted by a signal or take only part.
#pragma once

#include <cstddef>
#include <string_view>

namespace kb::platform {

// A write(2), or a stand-in that behaves as one (-1 with errno set on failure).
using WriteCall = long (*)(int fd, const void* bytes, std::size_t count);
long SystemWrite(int fd, const void* bytes, std::size_t count);

// Writes every byte of bytes to fd, again after EINTR and after each short
// write. 0 when all went, else the errno value of the write that failed
// (EIO for a write that took nothing).
// Async-signal-safe when write is, as the system's is: it allocates
// nothing, takes no lock and sets errno only through the writes, so the
// signal handlers restore the terminal with it too.
int WriteAll(int fd, std::string_view bytes, WriteCall write = SystemWrite);

}  // namespace kb::platform
