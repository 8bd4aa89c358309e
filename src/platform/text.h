// Small text forms that every layer writes alike.
#pragma once

#include <string>

namespace kb::platform {

// value in upper-case hexadecimal, at least digits long with leading zeros
// ("%0*X": 0x1A4 with 4 digits is "01A4", 0x32B with 2 is "32B").
std::string HexText(unsigned value, int digits);

}  // namespace kb::platform
