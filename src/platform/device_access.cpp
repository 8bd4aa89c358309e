/*
 * Judges who may open a node from its stat fields; RootsAlone relies on GroupThatMayOpen finding
 * no group.
 */
#include "platform/device_access.h"

#include <grp.h>

namespace kb::platform {

std::string GroupName(gid_t gid) {
  // The record may sit in static storage that later calls overwrite, so the name is copied out.
  const group* g = getgrgid(gid);
  return g ? g->gr_name : std::to_string(gid);
}

std::string GroupThatMayOpen(const struct stat& st) {
  constexpr mode_t kGroupRw = S_IRGRP | S_IWGRP;
  // Both bits are needed: for a non-root group, 0640 yields "", 0660 its name.
  if (st.st_gid == 0 || (st.st_mode & kGroupRw) != kGroupRw) return {};
  return GroupName(st.st_gid);
}

bool RootsAlone(const struct stat& st) {
  constexpr mode_t kOthersRw = S_IROTH | S_IWOTH;
  return S_ISCHR(st.st_mode) && st.st_uid == 0 && GroupThatMayOpen(st).empty() &&
         (st.st_mode & kOthersRw) != kOthersRw;
}

}  // namespace kb::platform
