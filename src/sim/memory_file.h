// The file that keeps a simulated radio's memory between runs (a port named
// sim:FILE, kb300-radiosim --memory FILE): the radio's 1024 bytes and
// nothing else, so that a file of any other kind is never taken for one and
// overwritten. While a radio uses it the file is held for it alone, like a
// serial port, and written back only to itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host_fs.h"
#include "sim/radio_model.h"

namespace kb::sim {

using RadioBytes = std::array<std::uint8_t, kRadioMemory>;

inline constexpr std::string_view kNotAMemoryFile = "not a radio memory file";
inline constexpr std::string_view kMemoryInUse = "in use by another program";

class MemoryFile {
 public:
  // Reads the memory kept at path into memory and holds the file (locked
  // for this program alone). A file that does not exist is made, holding
  // memory as it stands; a symbolic link to nothing is not followed into a
  // new file. "" when done; else why not (a file that is not exactly a radio
  // memory: kNotAMemoryFile, and it is left as it is; one held elsewhere:
  // kMemoryInUse; one that could not be written back: the system's
  // reason), and memory is unchanged.
  std::string Open(const std::string& path, RadioBytes& memory);
  // Replaces the file with memory, as a save replaces a file: whole or not
  // at all, and only the file that was opened. When the path names another
  // file now (or one of another size) that file is left as it is. "" or why
  // not.
  std::string Save(const RadioBytes& memory);
  bool is_open() const { return held_.held(); }

 private:
  std::string path_;
  platform::HeldFile held_;
};

// Several ports at once: the memory file of a port named sim:FILE is opened
// (and held) before the round starts, so that one in use, or named twice
// through a link, is told before any radio starts. "" or why not, as Open
// says it.
std::string HoldMemoryFile(const std::string& path);
// The file HoldMemoryFile holds for path, with the memory it read; false,
// and nothing taken, when it holds none.
bool TakeHeldMemoryFile(const std::string& path, MemoryFile& file, RadioBytes& memory);
// Lets go of the held files that no port took.
void ReleaseHeldMemoryFiles();

}  // namespace kb::sim
