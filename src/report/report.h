// The programming report: the whole set on the printer, and the same bytes
// for whoever wants them without one.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kb {

// File menu, Print all: asks for the customer and printed-by names, then
// prints the report of the current set dated today, and gives the keyboard
// back to the grid.
void PrintAll();

// Every byte Print all sends for the current set with these names and this
// date: the heading, the channel table, the option lines, CR LF line ends and
// the closing form feed. The names are printed as given (Print all's are at
// most 20 characters).
std::string ReportBytes(std::string_view customer, std::string_view printed_by,
                        platform::Date date);

}  // namespace kb
