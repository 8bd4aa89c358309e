/*
 * Gives the clock in whole milliseconds: 2 s and 345678901 ns make 2345.
 */
#include "platform/wait_clock.h"

#include <time.h>

namespace kb::platform {

std::int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace kb::platform
