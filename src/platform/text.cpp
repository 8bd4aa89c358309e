/*
 * Builds the hexadecimal digits from the lowest up, putting each in front of those before it.
 */
#include "platform/text.h"

#include <string_view>

namespace kb::platform {

std::string HexText(unsigned value, int digits) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string out;
  // The body runs at least once, so 0 gives "0" before padding.
  do {
    out.insert(out.begin(), kDigits[value & 0x0F]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(out.size()) < digits) out.insert(0, digits - out.size(), '0');
  return out;
}

}  // namespace kb::platform
