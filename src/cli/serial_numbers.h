// The serial number each radio of a write gets (--serial): the file's, the
// one the radio holds, or one number after another from the first given,
// to the radios written in port order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/radio_job.h"

namespace kb::cli {

constexpr long kLastSerial = 999999;

// "keep" (SerialFrom::Radio), or a number of one to six digits (Numbered,
// first set); nullopt for anything else.
struct SerialOption {
  SerialFrom from = SerialFrom::File;
  long first = 0;
};
std::optional<SerialOption> ParseSerialOption(std::string_view text);

// The six digits of a number: 42 is "000042".
std::string SerialText(long number);

// Six decimal digits, as the serial number dialog takes them.
bool IsSerialNumber(std::string_view text);

// Numbered serials that have all been handed out: no radio can start.
bool SerialsUsedUp(const RadioJob& job, long next);

}  // namespace kb::cli
