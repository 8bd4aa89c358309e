#include <algorithm>
#include <string>

#include "editor/edit_screen.h"
#include "files/dos_names.h"
#include "files/drives.h"
#include "files/file_dialogs.h"
#include "files/rpd_file.h"
#include "model/program_data.h"
#include "platform/keycodes.h"
#include "ui/line_editor.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr int kNameLength = 12;
constexpr std::size_t kDirRoom = 52;  // columns 22 to 73

std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// A control character typed into the field (Ctrl and a letter) is no part
// of a file name.
bool HasControl(const std::string& screen) {
  return std::any_of(screen.begin(), screen.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void ShowDirectory(const DosPathParts& cur) {
  std::string dir = cur.dir;
  if (dir.starts_with("\\\\")) dir.erase(0, 1);
  ytOutString(22, 8, ui.dgray, ui.gray, ShortPath(ScreenName(cur.drive + dir), kDirRoom));
}

enum class Attempt { Saved, Refused };

// Enter with the field's text: the name checked, the drive and directory
// typed made current, and the set saved under the name.
Attempt SaveUnder(const std::string& edit, const std::string& shown, const std::string& real) {
  std::string text = WithoutSpaces(edit);
  text = text.empty() ? "UNTITLED.RPD"
                      : FieldToHost(text, WithoutSpaces(shown), WithoutSpaces(real));
  DosPathParts parts = SplitDosPath(text);
  // A name of only an extension would be a hidden file that no list shows.
  if (parts.wildcards || parts.name.empty() || HasControl(edit)) {
    MessageWindow("Can't save this filename !");
    return Attempt::Refused;
  }
  if (!parts.drive.empty()) {
    char letter = parts.drive[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (!SelectDisk(letter - 'A')) {
      MessageWindow(" Please check drive...");
      return Attempt::Refused;
    }
  }
  // The typed directory as DOS takes it: from the drive's current directory,
  // or from its root after a backslash. One that is not there refuses the
  // name, so that nothing is written anywhere else.
  if (!parts.dir.empty()) {
    std::string dir = parts.drive + parts.dir;
    if (parts.dir.size() > 1) dir.pop_back();  // the closing "\", unless it is the root
    if (DosChDir(dir) != 0) {
      WarningSound();
      MessageWindow(" Can't find directory ! ");
      return Attempt::Refused;
    }
  }
  // Only the typed name is turned to upper case: the directory keeps the
  // host's names, so that it is the directory just made current.
  std::string cwd = GetCurDirText();
  data.CurFName = cwd + (cwd.size() > 3 ? "\\" : "") +
                  HostUpper(parts.name + (parts.ext.empty() ? ".RPD" : parts.ext));
  ytCloseWindow();
  SaveFile();
  DisplayFileName(data.CurFName);
  return Attempt::Saved;
}

}  // namespace

void SaveAsFile() {
  static constexpr int kEndKeys[] = {key::Esc, key::Enter, 0};
  ytOpenWindowXy(20, 6, 75, 13, ui.white, ui.gray, 2);
  ytOutString(41, 6, ui.white, ui.gray, " Save File As ");
  ytOutString(22, 7, ui.yellow, ui.gray, "Directory");
  const DosPathParts cur = SplitDosPath(data.CurFName);
  ShowDirectory(cur);
  const std::string real = cur.name + cur.ext;
  const std::string shown = ShortName(ScreenName(real), kNameLength);
  uchar fore = PlainStyle() ? ui.black : ui.white;
  uchar back = ui.VIDEOMODE == '2' ? ui.cyan : ui.VIDEOMODE == '3' ? ui.gray : ui.green;
  for (;;) {
    std::string edit = shown;
    ytOutString(22, 10, ui.white, ui.gray, "File");
    ytClearScreenXy(22, 11, 73, 11, ui.white, ui.blue, ' ');
    ytSetCurShape(ui.ICURSOR);
    if (IPString(23, 11, fore, back, kNameLength, edit, kEndKeys) == key::Esc) {
      ytCloseWindow();
      break;
    }
    if (SaveUnder(edit, shown, real) == Attempt::Saved) break;
  }
}

}  // namespace kb
