#include "sim/memory_file.h"

#include "platform/host_fs.h"
#include "platform/std_streams.h"

namespace kb::sim {

std::string LoadMemoryFile(const std::string& path, RadioBytes& memory) {
  switch (platform::KindOf(path)) {
    case platform::PathKind::Missing:
      return SaveMemoryFile(path, memory);
    case platform::PathKind::File:
      break;
    case platform::PathKind::Directory:
    case platform::PathKind::Other:
      return std::string(kNotAMemoryFile);
  }
  std::string bytes;
  int err = 0;
  bool read = platform::ReadFileBlocks(
      path,
      [&](std::string_view block) {
        bytes.append(block);
        return bytes.size() <= memory.size();
      },
      &err);
  if (!read) return platform::ErrorText(err);
  if (bytes.size() != memory.size()) return std::string(kNotAMemoryFile);
  // One that could not be kept fails now, not unseen when the memory changes.
  if (int cannot = platform::CheckFileWritable(path); cannot != 0) return platform::ErrorText(cannot);
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(bytes[i]);
  return "";
}

std::string SaveMemoryFile(const std::string& path, const RadioBytes& memory) {
  std::string_view bytes(reinterpret_cast<const char*>(memory.data()), memory.size());
  int err = platform::WriteFileAtomic(path, bytes, false);
  return err == 0 ? "" : platform::ErrorText(err);
}

}  // namespace kb::sim
