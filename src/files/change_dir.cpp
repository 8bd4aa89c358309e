/*
 * Makes the drive of a DOS path current through SelectDisk and then sets its directory through
 * DosChDir, returning 0 on success and 1 on failure.
 */
#include <algorithm>

#include "files/drives.h"
#include "files/file_list.h"
#include "ui/message.h"

namespace kb {

char ChangeDir(std::string_view chpath) {
  if (chpath.size() < 2 || chpath[1] != ':') return 1;
  char letter = chpath[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  int disk = letter - 'A';
  if (disk < 0 || disk >= kDriveCount) return 1;
  if (!SelectDisk(disk)) {
    MessageWindow(" Please check drive...");
    return 1;
  }
  std::string path(chpath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.find('/') == std::string::npos) {
    filedlg.fname = GetCurDirText();
    return 0;
  }
  // A failure here leaves the newly selected drive current.
  return DosChDir(path) == 0 ? 0 : 1;
}

}  // namespace kb
