// Who may open a device node, from its owner, group and mode.
#pragma once

#include <sys/stat.h>

#include <string>

namespace kb::platform {

// The group whose members may read and write the node, when it is not
// root's: the one to join after a refusal; "" when there is none.
std::string GroupThatMayOpen(const struct stat& st);

// A device only root may open: root owns it, and neither a group but
// root's nor everyone may read and write it.
bool RootsAlone(const struct stat& st);

// A group's name; its number where the system has no name for it.
std::string GroupName(gid_t gid);

}  // namespace kb::platform
