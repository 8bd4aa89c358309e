/*
 * Parses, formats and checks six-digit serial numbers, and tells when a numbered run is past its
 * end.
 */
#include "cli/serial_numbers.h"

#include <algorithm>

namespace kb::cli {
namespace {

constexpr std::size_t kSerialDigits = 6;

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<SerialOption> ParseSerialOption(std::string_view text) {
  if (text == "keep") return SerialOption{SerialFrom::Radio, 0};
  // Six digits at most, so number cannot overflow below; "007" gives 7.
  if (text.empty() || text.size() > kSerialDigits || !AllDigits(text)) return std::nullopt;
  long number = 0;
  for (char c : text) number = number * 10 + (c - '0');
  return SerialOption{SerialFrom::Numbered, number};
}

std::string SerialText(long number) {
  std::string digits = std::to_string(number);
  // The min stops the unsigned subtraction from wrapping: 42 gets four zeros, 1234567 none.
  return std::string(kSerialDigits - std::min(kSerialDigits, digits.size()), '0') + digits;
}

bool IsSerialNumber(std::string_view text) {
  return text.size() == kSerialDigits && AllDigits(text);
}

// 999999 itself may still be given; a next of 1000000 is past the end.
bool SerialsUsedUp(const RadioJob& job, long next) {
  return job.serial == SerialFrom::Numbered && next > kLastSerial;
}

}  // namespace kb::cli
