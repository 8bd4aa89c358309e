// The system's monotonic clock, for the waits that sleep in poll on real
// descriptors (the key wait, a child's end, a print job), whatever clock the
// installed services keep.
#pragma once

#include <cstdint>

namespace kb::platform {

std::int64_t MonotonicMs();

}  // namespace kb::platform
