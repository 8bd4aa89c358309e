// The copy of a radio saved before a write (write --backup DIR): the very
// file read saves for it, named after the radio's serial number and the
// time in UTC, DIR/123456-20261223T214812Z.RPD, and never over a file that
// is there (-2, -3, ... before the extension instead).
#pragma once

#include <string>

#include "link/blocks.h"

namespace kb::cli {

struct Backup {
  std::string path;   // the file written
  std::string error;  // "" when it was, else the file and the reason
};

Backup SaveBackup(const std::string& dir, const RadioMemory& memory);

// The file SaveBackup would save the memory in now, for a write that only
// says what it would do.
std::string BackupName(const std::string& dir, const RadioMemory& memory);

}  // namespace kb::cli
