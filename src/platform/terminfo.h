// Direct use of the terminal description, kept apart from the screen code:
// term.h defines a macro for every capability name.
#pragma once

#include <string>

namespace kb::platform {

// True when the terminal description of term exists and can address the
// cursor; otherwise false, with the reason in *error.
bool ProbeTerminal(const std::string& term, int fd, std::string* error);

// Capabilities of the current terminal's description. A capability the
// description lacks, cancels or has as another type is nullptr, 0 or false.
const char* TerminfoString(const char* name);
int TerminfoNumber(const char* name);
bool TerminfoFlag(const char* name);

// The bytes a capability string sends (padding worked out); "" for nullptr.
std::string ExpandCapability(const char* cap);

}  // namespace kb::platform
