#include "editor/band_window.h"
#include "editor/edit_screen.h"
#include "files/drives.h"
#include "files/rpd_file.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {
namespace {

constexpr std::string_view kInvalidFile = "  Invalid File !";

// Reads the file into the reader; false when it cannot be opened or read.
bool ReadInto(std::string_view name, ProgramFileReader& reader) {
  // Relative to the current directory whatever the name holds (a listed
  // host name may have a colon second).
  auto path = ResolveDosPath(".\\" + std::string(name));
  if (!path || !path->exists || path->is_dir) return false;
  return ReadProgramFileAt(path->host, reader);
}

}  // namespace

bool ReadProgramFile(std::string_view name) {
  ProgramFileReader reader = ReaderForSet();
  bool read = ReadInto(name, reader);
  if (!read || CheckProgramFile(reader) == FileCheck::BadHeader) {
    MessageWindow(kInvalidFile);
    return false;
  }
  ytOutReference(ui.black, ui.gray, " Reading...");
  if (CheckProgramFile(reader) != FileCheck::Ok) {
    MessageWindow(kInvalidFile);
    return false;
  }
  TakeEntries(reader, data.eepdata);
  ConEepPara(BandQuestion(GetCurDirText()));
  NewFile(data.MaxChNo, GetCurDirText());
  data.oldc = {20, 6};
  ytSetCurShape(ui.OFF);
  std::string dir = GetCurDirText();
  data.CurFName = dir + (dir.size() > 3 ? "\\" : "") + std::string(name);
  DisplayFileName(data.CurFName);
  return true;
}

}  // namespace kb
