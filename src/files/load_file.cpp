/*
 * Runs the Open dialog as a loop over four focuses. Each focus function reads keys until it either
 * stores the next focus in filedlg.menu_index or sets end, and LoadFile then calls the function
 * for the focus stored. The list and the Name field's text are in the shared filedlg, while the
 * position in the list is in OpenDialog, so whatever rebuilds the list must also reset the
 * position. Choosing a file only records its name; the reading waits until the window is closed.
 */
#include <optional>
#include <string>

#include "files/dos_names.h"
#include "files/drives.h"
#include "files/file_dialogs.h"
#include "files/file_list.h"
#include "files/rpd_file.h"
#include "platform/keycodes.h"
#include "platform/platform.h"
#include "ui/line_editor.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr int kNameLength = 40;
// Must equal the page size in file_list.cpp: with a larger value the bar could move to an entry
// that FileList does not paint.
constexpr int kPage = 20;
constexpr std::string_view kPattern = "*.RPD";

// The values of one run of the dialog.
struct OpenDialog {
  // cline + sbar is the index of the selected entry in filedlg.prbuf; sbar stays within 0 to 19.
  int sbar = 0;   // selected position on the page
  int cline = 0;  // first entry shown
  std::string remembered;  // the Name field's text before the last editing
  bool end = false;
  std::optional<std::string> file;  // the file chosen, read once the window is closed
};

// A directory text with the separator that a name or pattern follows.
std::string DirPrefix() {
  std::string dir = GetCurDirText();
  // A root such as "C:\" is three characters long and already ends in its separator; "C:\RADIO"
  // becomes "C:\RADIO\".
  return dir.size() > 3 ? dir + "\\" : dir;
}

// The Name field's text as the screen shows it: upper case, in the screen's
// characters, shortened from the left to the field.
std::string FieldShown(const std::string& text) {
  return ShortPath(DosUpper(ScreenName(text)), kNameLength);
}

void ShowNameField(const std::string& shown) {
  // Clearing the whole field first keeps the tail of a longer text from showing behind a shorter
  // one.
  ytClearScreenXy(17, 8, 60, 8, ui.white, ui.blue, ' ');
  ytOutString(18, 8, ui.white, ui.green, shown);
}

void ShowFname() { ShowNameField(FieldShown(filedlg.fname)); }

uchar FocusFore() { return PlainStyle() ? ui.black : ui.yellow; }

uchar FocusBack() {
  if (ui.VIDEOMODE == '2') return ui.cyan;
  if (ui.VIDEOMODE == '3') return ui.gray;
  return ui.green;
}

void ShowOk(bool focus) {
  ytOutString(54, 16, focus ? FocusFore() : ui.white, focus ? FocusBack() : ui.green, "  O K  ");
}

void ShowCancel(bool focus) {
  ytOutString(55, 18, focus ? FocusFore() : ui.white, focus ? FocusBack() : ui.green, "Cancel");
}

void DrawDialog() {
  ytOpenWindowXy(10, 5, 70, 22, ui.white, ui.gray, 2);
  ytOutString(34, 5, ui.white, ui.gray, " Open a File ");
  ytOutString(12, 7, ui.yellow, ui.gray, "Name :");
  ytClearScreenXy(17, 8, 60, 8, ui.white, ui.blue, ' ');
  ytOutString(12, 10, ui.yellow, ui.gray, "Files ");
  ytClearScreenXy(14, 11, 50, 20, ui.white, ui.cyan, ' ');
  if (ui.VIDEOMODE == '1') {
    // The half blocks form the buttons' shadows. They are drawn before the labels, which then
    // cover all but the right end of rows 16 and 18.
    for (int y = 16; y <= 19; ++y) {
      char half = y == 16 || y == 18 ? '\xDF' : '\xDC';
      for (int x = 55; x <= 62; ++x) ytOutChar(x, y, ui.gray, ui.black, half);
    }
  }
  ytOutString(54, 16, ui.white, ui.green, "  O K  ");
  ytOutString(54, 18, ui.white, ui.green, " Cancel ");
}

// The list rebuilt and shown with focus from its first entry.
void Rebuild(OpenDialog& d) {
  FindFile();
  // The new list may be shorter than the old one, so the old position could lie past its end.
  d.sbar = 0;
  d.cline = 0;
  FileList(d.sbar, d.cline, 1);
}

void RestoreName(const OpenDialog& d) {
  filedlg.fname = d.remembered;
  ShowFname();
}

// Enter in the Name field: the path and the pattern typed.
void ApplyName(OpenDialog& d, const std::string& edit, const std::string& shown) {
  ShowNameField(DosUpper(edit));
  // The field shows upper-case and possibly shortened text, so edit alone cannot give the host's
  // names; the text shown and the one remembered go along with it.
  std::string text = FieldToHost(edit, shown, d.remembered);
  DosPathParts parts = SplitDosPath(text);
  if (parts.dir.starts_with("\\\\")) parts.dir.erase(0, 1);
  std::string path = parts.drive + parts.dir;
  // The closing separator goes, except from a root: "C:\RADIO\" becomes "C:\RADIO", while "C:\"
  // with its three characters stays.
  if (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  filedlg.findname = parts.name + parts.ext;
  // Set before ChangeDir, which replaces fname itself when only a drive was typed; storing the
  // text afterwards would overwrite that directory.
  filedlg.fname = text;
  if (ChangeDir(path) == 0) {
    Rebuild(d);
    filedlg.menu_index = 2;
  } else {
    // menu_index is still 1 here, so LoadFile's loop comes straight back to the Name field with
    // the earlier text.
    RestoreName(d);
  }
}

// Edits a copy of the shown text, which only Enter applies; Tab and Shift+Tab put the remembered
// text back before the focus moves. Up and Down warn and go on with the same copy.
void NameFieldFocus(OpenDialog& d) {
  static constexpr int kEndKeys[] = {key::Esc, key::Enter, key::Tab, key::ShiftTab,
                                     key::Up,  key::Down,  0};
  d.remembered = filedlg.fname;
  const std::string shown = FieldShown(filedlg.fname);
  std::string edit = shown;
  uchar fore = PlainStyle() ? ui.black : ui.yellow;
  uchar back = ui.VIDEOMODE == '2' ? ui.white : ui.VIDEOMODE == '3' ? ui.gray : ui.green;
  for (;;) {
    ytSetCurShape(ui.HCURSOR);
    int k = IPString(18, 8, fore, back, kNameLength, edit, kEndKeys);
    ytSetCurShape(ui.OFF);
    switch (k) {
      case key::Up:
      case key::Down:
        WarningSound();
        continue;
      case key::Tab:
        RestoreName(d);
        filedlg.menu_index = 2;
        return;
      case key::ShiftTab:
        RestoreName(d);
        filedlg.menu_index = 4;
        return;
      case key::Enter:
        ApplyName(d, edit, shown);
        return;
      default:
        d.end = true;
        return;
    }
  }
}

// The bar moves first and the page scrolls only once the bar is at the top; on the first entry
// nothing changes.
void MoveUp(OpenDialog& d) {
  if (d.sbar > 0) {
    --d.sbar;
  } else if (d.cline > 0) {
    --d.cline;
  }
}

// A list shorter than a page never scrolls, and its last entry gives a warning. A longer one moves
// the bar to position 19 and then scrolls until its last entry is on the page: with 25 entries, 19
// steps move the bar, 5 more bring cline to 5, and as 5 + 20 is 25 further steps change nothing.
void MoveDown(OpenDialog& d) {
  const int n = static_cast<int>(filedlg.COUNT);
  if (n < kPage) {
    if (d.sbar + 1 < n) {
      ++d.sbar;
    } else {
      WarningSound();
    }
  } else if (d.cline + kPage == n || d.sbar < kPage - 1) {
    if (d.sbar < kPage - 1) ++d.sbar;
  } else {
    ++d.cline;
  }
}

// Enter on the selected entry: into a directory, onto a drive, or the file
// chosen.
void OpenEntry(OpenDialog& d) {
  const auto index = static_cast<std::size_t>(d.cline + d.sbar);
  // With an empty list both parts of the position are 0, and there is no entry to open.
  if (index >= filedlg.COUNT) return;
  // A copy, because Rebuild clears prbuf and with it the entry.
  const UDIR e = filedlg.prbuf[index];
  if (e.attrib == kAttrDirectory) {
    // One that vanished or cannot be listed any more is not entered; the
    // list then shows the directory as it is now.
    if (DosChDir(".\\" + e.buf) != 0) WarningSound();
    // Set before Rebuild, which filters the files by it; a pattern typed earlier does not carry
    // over into the new directory.
    filedlg.findname = kPattern;
    Rebuild(d);
    filedlg.fname = DirPrefix();
    ShowFname();
  } else if (e.attrib == kAttrDrive) {
    const std::string remembered = filedlg.fname;
    filedlg.fname = e.buf;
    if (ChangeDir(e.buf) == 0) {
      ShowFname();
      filedlg.findname = kPattern;
      Rebuild(d);
    } else {
      // The text from before selects its drive again.
      filedlg.fname = remembered;
      ChangeDir(remembered);
      ShowFname();
    }
  } else {
    // A plain name is enough, since ReadProgramFile looks in the current directory, the one
    // listed.
    d.file = e.buf;
    d.end = true;
  }
}

// Leaving by Tab or Shift+Tab repaints the list in its unfocused colours but keeps the position,
// which OkFocus uses. After a directory or drive the loop goes on with the new list.
void ListFocus(OpenDialog& d) {
  FileList(d.sbar, d.cline, 1);
  while (!d.end) {
    switch (platform::ReadKey()) {
      case key::Up:
        MoveUp(d);
        FileList(d.sbar, d.cline, 1);
        break;
      case key::Down:
        MoveDown(d);
        FileList(d.sbar, d.cline, 1);
        break;
      case key::Tab:
        FileList(d.sbar, d.cline, 2);
        filedlg.menu_index = 3;
        return;
      case key::ShiftTab:
        FileList(d.sbar, d.cline, 2);
        filedlg.menu_index = 1;
        return;
      case key::Enter:
        OpenEntry(d);
        break;
      case key::Esc:
        d.end = true;
        break;
      default:
        break;
    }
  }
}

// Enter acts on the entry selected in the list. A directory or drive is entered and the focus
// stays on OK, while a file ends the dialog.
void OkFocus(OpenDialog& d) {
  while (!d.end) {
    ShowOk(true);
    switch (platform::ReadKey()) {
      case key::Enter:
        OpenEntry(d);
        break;
      case key::Tab:
        ShowOk(false);
        filedlg.menu_index = 4;
        return;
      case key::ShiftTab:
        ShowOk(false);
        filedlg.menu_index = 2;
        return;
      case key::Esc:
        d.end = true;
        break;
      default:
        break;
    }
  }
}

// Enter and Esc both end the dialog with no file recorded, so LoadFile reads nothing.
void CancelFocus(OpenDialog& d) {
  ShowCancel(true);
  for (;;) {
    switch (platform::ReadKey()) {
      case key::Enter:
      case key::Esc:
        d.end = true;
        return;
      case key::Tab:
        ShowCancel(false);
        filedlg.menu_index = 1;
        return;
      case key::ShiftTab:
        ShowCancel(false);
        filedlg.menu_index = 3;
        return;
      default:
        break;
    }
  }
}

}  // namespace

void LoadFile() {
  OpenDialog d;
  filedlg.menu_index = 1;
  DrawDialog();
  filedlg.fname = DirPrefix() + std::string(kPattern);
  filedlg.findname = kPattern;
  ShowFname();
  FindFile();
  // Painted without focus, as the dialog starts in the Name field.
  FileList(d.sbar, d.cline, 2);
  while (!d.end) {
    switch (filedlg.menu_index) {
      case 1: NameFieldFocus(d); break;
      case 2: ListFocus(d); break;
      case 3: OkFocus(d); break;
      default: CancelFocus(d); break;
    }
  }
  // The window goes before the reading, which puts up its own messages and questions.
  ytCloseWindow();
  filedlg.prbuf = {};
  // COUNT has to follow prbuf, since FileList and OpenEntry use it as the bound for their indexes.
  filedlg.COUNT = 0;
  if (d.file) ReadProgramFile(*d.file);
}

}  // namespace kb
