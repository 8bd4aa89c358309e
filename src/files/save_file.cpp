/*
 * Writes the set to its current file. ConParaEep comes before the write, which takes its entries
 * from the image, and NoteSetKept follows only a write that succeeded.
 */
#include "files/drives.h"
#include "files/rpd_file.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "model/set_changes.h"
#include "platform/host_fs.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace kb {

bool WriteProgramFile(const std::string& dos_name) {
  auto path = ResolveDosPath(dos_name);
  // Without path parts there is no file to name.
  if (!path || path->is_dir || path->parts.empty()) return false;
  return platform::WriteFileAtomic(path->host, FormatProgramFile(), true) == 0;
}

void SaveFile() {
  ytOutReference(ui.black, ui.gray, " Saving...");
  ConParaEep();
  if (WriteProgramFile(data.CurFName)) {
    NoteSetKept();
  } else {
    MessageWindow(" Unable to save the current file. ");
  }
}

}  // namespace kb
