// The Open dialog's list of drives, directories and files, its painter, and
// the change of drive and directory that browsing makes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kb {

constexpr unsigned char kAttrDrive = 0x40;

// One line of the list.
struct UDIR {
  char flag = 0;
  unsigned char attrib = 0;  // 40h a drive; otherwise as the directory search reports it
  std::string buf;           // "C:\" for a drive, else the host name
};

// The Open dialog's state.
struct FileDialogState {
  std::vector<UDIR> prbuf;
  unsigned COUNT = 0;
  std::string fname;  // the Name field's text, with the host's names
  std::string findname = "*.RPD";
  char menu_index = 1;  // focus: 1 Name field, 2 list, 3 OK, 4 Cancel
};
inline FileDialogState filedlg;

// Rebuilds the list for the current drive and directory and the pattern
// findname: the drives, the plain directories (".." among them, never a
// hidden one), then the matching files, each group in the order found.
void FindFile();
// Paints the list: sbar the selected position (0 to 19) on the page that
// starts at entry cline; mode 1 with the focus, 2 without.
void FileList(int sbar, int cline, char mode);
// Makes the drive (A: to Z:) and directory of chpath current; for a bare
// drive ("C:") fname becomes that drive's current directory. 0 on success.
char ChangeDir(std::string_view chpath);

}  // namespace kb
