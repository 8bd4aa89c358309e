#include "platform/identity.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <array>

namespace kb::platform {

std::string UserName(uid_t uid) {
  const passwd* p = getpwuid(uid);
  return p ? p->pw_name : std::to_string(uid);
}

std::string ThisUser() { return UserName(getuid()); }

std::string HostName() {
  std::array<char, HOST_NAME_MAX + 1> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return "";
  return name.data();
}

}  // namespace kb::platform
