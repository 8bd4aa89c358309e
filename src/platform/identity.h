// Who runs the program and on which machine, for the record of what was
// programmed where.
#pragma once

#include <sys/types.h>

#include <string>

namespace kb::platform {

// A user's name; the number where the system has no name for it.
std::string UserName(uid_t uid);
// The name of the user who runs the program (its real user, as the
// password database has it, not an environment variable).
std::string ThisUser();
// This machine's host name; "" where it has none.
std::string HostName();

}  // namespace kb::platform
