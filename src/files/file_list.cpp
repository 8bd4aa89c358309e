/*
 * Fills and paints the list of drives, directories and files in the Open dialog. FindFile rebuilds
 * filedlg.prbuf from the current drive, directory and pattern and sets COUNT. FileList paints one
 * page of that state and changes none of it, so FindFile has to run again after a change of drive,
 * directory or pattern.
 */
#include "files/file_list.h"

#include "files/dos_names.h"
#include "files/drives.h"
#include "ui/screen.h"

namespace kb {
namespace {

constexpr int kPage = 20;
constexpr std::size_t kColumn = 14;  // characters between an entry's column and the next bar

void Add(std::string name, unsigned char attrib, std::uint32_t size) {
  filedlg.prbuf.push_back({0, attrib, size, std::move(name)});
}

std::string DriveText(int d) { return {static_cast<char>('A' + d), ':', '\\'}; }

// A directory or drive in angle brackets; names too long for the column are
// shortened, visibly, on the screen only.
std::string EntryText(const UDIR& e) {
  std::string name = ScreenName(e.buf);
  if (e.attrib != kAttrDirectory && e.attrib != kAttrDrive) return ShortName(name, kColumn);
  std::string text(1, '<');
  // The brackets take two of the 14 characters, so 12 are left for the name.
  text += ShortName(name, kColumn - 2);
  text += '>';
  return text;
}

}  // namespace

void FindFile() {
  filedlg.prbuf.clear();
  if (GetADriveInfo() != 0) Add(DriveText(0), kAttrDrive, 0);
  if (GetBDriveInfo() != 0) Add(DriveText(1), kAttrDrive, 0);
  // Every mapped drive from C: on: a letter left unmapped does not hide the
  // ones after it.
  int remembered = GetDrive();
  // SetDrive leaves the current drive alone when d does not exist, so GetDrive() == d is the test
  // for a mapped drive.
  for (int d = 2; d < kDriveCount; ++d) {
    SetDrive(d);
    if (GetDrive() == d) Add(DriveText(d), kAttrDrive, 0);
  }
  // The loop has moved the current drive; it must be put back before ListCurDir, which lists the
  // current one.
  SetDrive(remembered);

  const auto entries = ListCurDir();
  // The comparison is exact, so a directory with a further bit, such as a hidden one (12h), is
  // left out.
  for (const auto& e : entries)
    if (e.attrib == kAttrDirectory && e.name != ".") Add(e.name, e.attrib, 0);
  // Read-only files pass because 01h is masked off; a hidden or directory bit still excludes the
  // entry.
  for (const auto& e : entries)
    if ((e.attrib & ~kAttrReadOnly) == 0 && PatternMatch(filedlg.findname, e.name))
      Add(e.name, e.attrib, e.size);
  filedlg.COUNT = static_cast<unsigned>(filedlg.prbuf.size());
}

void FileList(int sbar, int cline, char mode) {
  ytClearScreenXy(14, 11, 50, 20, ui.white, ui.cyan, ' ');
  for (int y = 11; y <= 20; ++y) {
    // An entry begins at column 18 and has at most 14 characters, so it ends at column 31, just
    // before this bar.
    ytOutChar(32, y, ui.blue, ui.cyan, '\xDD');
    if (PlainStyle()) {
      ytOutChar(14, y, ui.blue, ui.cyan, '\xDD');
      ytOutChar(50, y, ui.blue, ui.cyan, '\xDD');
    }
  }
  uchar sel_fore, sel_back;
  if (ui.VIDEOMODE == '2') {
    sel_fore = mode == 1 ? ui.black : ui.white;
    sel_back = ui.cyan;
  } else if (ui.VIDEOMODE == '3') {
    sel_fore = mode == 1 ? ui.black : ui.yellow;
    sel_back = mode == 1 ? ui.gray : ui.green;
  } else {
    sel_fore = mode == 1 ? ui.yellow : ui.white;
    sel_back = mode == 1 ? ui.green : ui.cyan;
  }
  const uchar fore = PlainStyle() ? ui.white : ui.black;
  // An empty list or a short last page stops at COUNT; the rows below stay blank from the clearing
  // above.
  for (int k = 0; k < kPage && cline + k < static_cast<int>(filedlg.COUNT); ++k) {
    const UDIR& e = filedlg.prbuf[static_cast<std::size_t>(cline + k)];
    int x = k < 10 ? 18 : 34;
    // Positions 0 to 9 fill rows 11 to 20 on the left; position 10 starts again at row 11 on the
    // right, and 19 ends at row 20.
    int y = k < 10 ? 11 + k : k + 1;
    if (k == sbar) {
      ytOutString(x, y, sel_fore, sel_back, EntryText(e));
    } else {
      ytOutString(x, y, fore, ui.cyan, EntryText(e));
    }
  }
}

}  // namespace kb
