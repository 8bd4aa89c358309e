// What the text exchange commands print: the text on standard output, the
// problems of an imported text as they stand, then the messages.
#pragma once

#include "exchange/commands.h"

namespace kb::cli {

// Prints the outcome; its exit status.
int Finish(const exchange::Outcome& outcome);

}  // namespace kb::cli
